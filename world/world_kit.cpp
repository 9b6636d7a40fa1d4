/*
 * Turns points, sizes and colours into nodes under a given parent, which then owns them; the
 * returned pointers are only for further setup. Plain bodies are made in static_body and holds as
 * Hold nodes, while meshes go through add_mesh, which picks the material. A body's mesh is its
 * child at the identity transform, so the two move together. Segments get their frame from
 * basis_y_to and wall pieces from hold_basis. merge_meshes and fix_meshes work on finished parts,
 * in that order, because merging passes over meshes already marked static.
 */
#include "world/world_kit.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <numbers>
#include <utility>
#include <vector>

#include "core/toon.h"
#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "engine/physics/collision_shape.h"
#include "engine/render/primitive_mesh.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;

constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
// A vector no longer than this has no usable direction; dividing by its length would give huge or
// NaN components.
constexpr float kTiny = 1e-6f;

// The hold-shape table: collision shape and mesh, default width, depth on the wall.
struct HoldShape {
  enum class Form { BOX, KNOB, SLOPER };
  Form form;
  float height;         // box: along the wall's up
  float thickness;      // box: out of the wall (also its depth)
  float default_width;  // box width; sloper radius; unused for the knob
};

constexpr HoldShape kJugShape{HoldShape::Form::BOX, 0.16f, 0.24f, 0.55f};
constexpr HoldShape kCrimpShape{HoldShape::Form::BOX, 0.1f, 0.14f, 0.4f};
constexpr HoldShape kKnobShape{HoldShape::Form::KNOB, 0.0f, 0.0f, 0.0f};
constexpr HoldShape kSloperShape{HoldShape::Form::SLOPER, 0.0f, 0.0f, 0.3f};
// Used by hold() for both BEAM and LIP. WorldKit::beam does not read it: it builds a cylinder of
// its own.
constexpr HoldShape kBeamShape{HoldShape::Form::BOX, 0.15f, 0.2f, 0.6f};

constexpr float kKnobRadius = 0.16f;       // collision sphere
constexpr float kKnobMeshRadius = 0.17f;   // faceted mesh, 7 sides, 4 rings
constexpr float kKnobDepth = 0.2f;         // centre 0.1 out: sunk 0.06 into the wall
// At the default radius 0.3 the centre lies 0.105 behind the wall, so the dome stands 0.195 out of
// it.
constexpr float kSloperSink = 0.35f;       // centre this many radii behind the surface

// The reference is to one of the constants above, so it stays valid. A value outside the enum
// falls through to the jug.
const HoldShape& shape_of(Hold::Kind kind) {
  switch (kind) {
    case Hold::Kind::JUG: return kJugShape;
    case Hold::Kind::CRIMP: return kCrimpShape;
    case Hold::Kind::KNOB: return kKnobShape;
    case Hold::Kind::SLOPER: return kSloperShape;
    case Hold::Kind::BEAM:
    case Hold::Kind::LIP: return kBeamShape;
  }
  return kJugShape;
}

// The segment a..b as a transform whose y axis runs along it, centred on its middle.
Transform3D along(const Vector3& a, const Vector3& b) { return Transform3D(WorldKit::basis_y_to(b - a), (a + b) * 0.5f); }

eng::CollisionShape* add_shape(eng::Node* body, const eng::Shape& shape) {
  return body->make_child<eng::CollisionShape>("CollisionShape", shape);
}

}  // namespace

Transform3D WorldKit::xf(const Vector3& position, const Vector3& rotation_deg) {
  const float to_rad = std::numbers::pi_v<float> / 180.0f;
  return Transform3D(Basis::from_euler(rotation_deg * to_rad), position);
}

Basis WorldKit::basis_y_to(const Vector3& dir) {
  const float len = glm::length(dir);
  // Written as a negated comparison so that a NaN length also ends here.
  if (!(len > kTiny)) return Basis();
  const Vector3 y = dir / len;
  // Within about 18 degrees of vertical the cross product with up shrinks towards zero, so world x
  // takes its place. For dir (0, 2, 0) this gives x = (0, 0, -1) and z = (1, 0, 0): a vertical
  // piece comes out turned a quarter about its own axis.
  const Vector3 ref = std::abs(glm::dot(y, kUp)) < 0.95f ? kUp : Vector3(1.0f, 0.0f, 0.0f);
  const Vector3 x = glm::normalize(glm::cross(y, ref));
  const Vector3 z = glm::normalize(glm::cross(x, y));
  return Basis(x, y, z);
}

std::shared_ptr<eng::Mesh> WorldKit::box(const Vector3& size) { return eng::PrimitiveMesh::box(size); }

std::shared_ptr<eng::Mesh> WorldKit::cylinder(float radius, float height, int sides, float top_radius) {
  return eng::PrimitiveMesh::cylinder(radius, top_radius < 0.0f ? radius : top_radius, height, sides, 0);
}

std::shared_ptr<eng::Mesh> WorldKit::sphere(float radius, int sides, int rings) {
  return eng::PrimitiveMesh::sphere(radius, sides, rings);
}

std::shared_ptr<eng::Mesh> WorldKit::faceted(const eng::Mesh& mesh) {
  const eng::MeshArrays src = mesh.arrays();
  // Lines and other primitives have no faces to shade, so they are copied as they are.
  if (src.primitive != eng::MeshArrays::Primitive::TRIANGLES) return eng::Mesh::make(src);
  const bool indexed = !src.indices.empty();
  const std::size_t corners = indexed ? src.indices.size() : src.positions.size();
  const bool has_normals = src.normals.size() == src.positions.size();
  eng::MeshArrays out;
  out.positions.reserve(corners);
  out.normals.reserve(corners);
  // Each triangle gets three vertices of its own, since a vertex shared between faces could hold
  // only one normal. The result has no indices, and only positions and normals are carried over.
  // Corners left over after the last full triangle are ignored.
  for (std::size_t t = 0; t + 2 < corners; t += 3) {
    std::size_t i[3];
    for (int k = 0; k < 3; ++k) i[k] = indexed ? src.indices[t + std::size_t(k)] : t + std::size_t(k);
    const Vector3 &a = src.positions[i[0]], &b = src.positions[i[1]], &c = src.positions[i[2]];
    Vector3 n = glm::cross(b - a, c - a);
    // The cross product's length is twice the triangle's area, so this drops areas below about
    // 5e-7, whose normal would be unreliable.
    if (glm::dot(n, n) < 1e-12f) continue;
    n = glm::normalize(n);
    // The source normals decide which side is outside; without them the corner order does. Only
    // the normal is flipped, the corners keep their order.
    if (has_normals && glm::dot(n, src.normals[i[0]] + src.normals[i[1]] + src.normals[i[2]]) < 0.0f) n = -n;
    for (int k = 0; k < 3; ++k) {
      out.positions.push_back(src.positions[i[k]]);
      out.normals.push_back(n);
    }
  }
  return eng::Mesh::make(std::move(out));
}

eng::Shape WorldKit::convex_shape(const eng::Mesh& mesh) { return eng::Shape::convex_hull(mesh.arrays().positions); }

// A 4 m cube has a diagonal of 6.93 and gets ENV_RIM; a 3 m cube, at 5.2, gets PROP_RIM.
float WorldKit::rim_for(const eng::AABB& bounds) { return bounds.diagonal() > RIM_DIAGONAL ? ENV_RIM : PROP_RIM; }

eng::MeshInstance3D* WorldKit::add_mesh(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh,
                                        const Transform3D& transform, const Color& color, float outline,
                                        bool shadows) {
  // Read before the mesh is moved into its node below. The bounds are the mesh's own, so a scale
  // in transform does not count; mesh must not be null.
  const float rim = rim_for(mesh->aabb());
  auto node = std::make_unique<eng::MeshInstance3D>(std::move(mesh), Toon::material(color, outline, rim, 0.0f), "Mesh");
  node->set_transform(transform);
  node->set_cast_shadow(shadows);
  return parent->add_child(std::move(node));
}

eng::StaticBody* WorldKit::static_body(eng::Node* parent, const Transform3D& transform, const eng::Shape& shape,
                                       std::uint32_t layer) {
  auto body = std::make_unique<eng::StaticBody>("StaticBody");
  body->set_collision_layer(layer);
  body->set_collision_mask(0);
  body->set_transform(transform);
  // The shape goes in before the body enters the parent, the reverse of the order used for holds.
  add_shape(body.get(), shape);
  return parent->add_child(std::move(body));
}

eng::StaticBody* WorldKit::solid_box(eng::Node* parent, const Vector3& size, const Transform3D& transform,
                                     const Color& color, float outline) {
  eng::StaticBody* body = static_body(parent, transform, eng::Shape::box(size));
  add_mesh(body, box(size), Transform3D(), color, outline);
  return body;
}

eng::StaticBody* WorldKit::collider_box(eng::Node* parent, const Vector3& size, const Transform3D& transform) {
  return static_body(parent, transform, eng::Shape::box(size));
}

eng::StaticBody* WorldKit::ramp(eng::Node* parent, const Vector3& from, const Vector3& to, float width,
                                float thickness, const Color& color) {
  const Vector3 d = to - from;
  const float length = glm::length(d);
  Vector3 forward(0.0f, 0.0f, -1.0f);
  if (length > kTiny) forward = d / length;
  else eng::Log::warning("WorldKit: a ramp needs two different points; made flat along -z");
  // The side is level, so the slab never tilts sideways. It vanishes when the ramp is vertical,
  // and normalising it then would fill the basis with NaN.
  Vector3 side = glm::cross(forward, kUp);
  if (glm::length(side) > kTiny) {
    side = glm::normalize(side);
  } else {
    eng::Log::warning("WorldKit: a ramp cannot run straight up; its side taken along +x");
    side = Vector3(1.0f, 0.0f, 0.0f);
  }
  const Vector3 its_up = glm::normalize(glm::cross(side, forward));
  // The box's length lies along its z, and z points backwards to keep the basis right-handed.
  const Basis basis(side, its_up, -forward);
  // Lowered by half the thickness along the slab's own up, so that the top face, not the middle,
  // passes through both points. From (0, 0, 0) to (0, 3, -4) with thickness 0.2, its up is (0,
  // 0.8, 0.6) and the centre is (0, 1.42, -2.06).
  const Vector3 centre = (from + to) * 0.5f - its_up * (thickness * 0.5f);
  return solid_box(parent, Vector3(width, thickness, length), Transform3D(basis, centre), color, 0.0f);
}

// Both branches place a y-aligned cylinder with along(), so shape and mesh cover the same segment.
// `solid` matters only when grabbable. Unlike hold(), this draws nothing from a generator, so
// adding a beam does not shift the seeded layout.
eng::StaticBody* WorldKit::beam(eng::Node* parent, const Vector3& a, const Vector3& b, float radius,
                                const Color& color, bool grabbable, float outline, bool solid) {
  const float length = glm::length(b - a);
  if (!(length > kTiny)) eng::Log::warning("WorldKit: a beam needs two different points");
  const eng::Shape shape = eng::Shape::cylinder(radius, length);
  eng::StaticBody* body = nullptr;
  if (grabbable) {
    auto h = std::make_unique<Hold>();
    h->kind = Hold::Kind::BEAM;
    h->grip_multiplier = Hold::default_multiplier(Hold::Kind::BEAM);
    h->solid = solid;
    h->set_transform(along(a, b));
    // In the scene first, its shape afterwards: the hold finds the shape when it needs it.
    Hold* added = parent->add_child(std::move(h));
    add_shape(added, shape);
    body = added;
  } else {
    body = static_body(parent, along(a, b), shape);
  }
  add_mesh(body, cylinder(radius, length, 10), Transform3D(), color, outline);
  return body;
}

Basis WorldKit::hold_basis(const Vector3& normal) {
  const float len = glm::length(normal);
  const Vector3 n = len > kTiny ? normal / len : Vector3(0.0f, 0.0f, 1.0f);
  // On floors, ceilings and slopes with |n.y| of 0.7 or more, up is too close to the normal, so -z
  // stands in. A wall facing +z gets right = +x and up = +y; a floor gets right = +x and up = -z.
  // A zero normal is treated as facing +z.
  const Vector3 ref = std::abs(n.y) < 0.7f ? kUp : Vector3(0.0f, 0.0f, -1.0f);
  const Vector3 right = glm::normalize(glm::cross(ref, n));
  const Vector3 up = glm::normalize(glm::cross(n, right));
  return Basis(right, up, n);
}

Hold* WorldKit::hold(eng::Node* parent, Hold::Kind kind, const Vector3& point, const Vector3& normal,
                     const Color& color, eng::Pcg32& rng, float width) {
  // The one seeded draw of this hold, whatever follows.
  const float roll = rng.randf_range(-HOLD_ROLL, HOLD_ROLL);
  // Multiplying on the right turns the hold about its own z, the normal, so the roll never tilts
  // it off the wall.
  const Basis basis = hold_basis(normal) * Basis(Vector3(0.0f, 0.0f, 1.0f), roll);
  const Vector3 n = basis.z();

  const HoldShape& hs = shape_of(kind);
  // The width is the box's width or the sloper's radius; a knob ignores it.
  const float w = width > 0.0f ? width : hs.default_width;
  eng::Shape shape;
  std::shared_ptr<eng::Mesh> mesh;
  // How far the hold's centre stands out of the wall.
  float out = 0.0f;
  switch (hs.form) {
    case HoldShape::Form::BOX: {
      const Vector3 size(w, hs.height, hs.thickness);
      shape = eng::Shape::box(size);
      mesh = box(size);
      // Half the thickness puts the back face on the surface: a jug 0.24 thick has its centre 0.12
      // out.
      out = hs.thickness * 0.5f;
      break;
    }
    case HoldShape::Form::KNOB:
      shape = eng::Shape::sphere(kKnobRadius);
      mesh = faceted(*sphere(kKnobMeshRadius, 7, 4));
      out = kKnobDepth * 0.5f;
      break;
    case HoldShape::Form::SLOPER:
      // A sloper's dome: its centre behind the surface.
      shape = eng::Shape::sphere(w);
      mesh = sphere(w, 18, 9);
      out = -kSloperSink * w;
      break;
  }

  auto h = std::make_unique<Hold>();
  h->kind = kind;
  h->grip_multiplier = Hold::default_multiplier(kind);
  // Slopers alone set the surface here; other kinds keep the value a new Hold starts with.
  if (kind == Hold::Kind::SLOPER) h->surface = Hold::Surface::SLOPER;
  h->set_transform(Transform3D(basis, point + n * out));
  Hold* added = parent->add_child(std::move(h));
  // The shape after the hold entered its parent: the hold finds it lazily.
  add_shape(added, shape);
  add_mesh(added, std::move(mesh), Transform3D(), color, OUTLINE_HOLD);
  return added;
}

ControlLabel* WorldKit::label(eng::Node* parent, const std::string& text, const Transform3D& transform,
                              float font_size, const Color& color) {
  auto l = std::make_unique<ControlLabel>();
  l->text = TouchMode::text(text);
  // The unaltered text is kept beside the shown one, because the touch wording cannot be turned
  // back into it on a later switch.
  l->set_meta(std::string(TouchMode::PC_TEXT_META), text);
  l->add_to_group(TouchMode::CONTROL_TEXT_GROUP);
  l->font_size = font_size;
  l->pixel_size = LABEL_PIXEL_SIZE;
  l->color = color;
  l->outline_size = 0.0f;
  l->horizontal_alignment = eng::TextAlign::CENTER;
  l->set_transform(transform);
  return parent->add_child(std::move(l));
}

eng::Node3D* WorldKit::sign_post(eng::Node* parent, const Vector3& position, float yaw_deg, const std::string& text,
                                 const eng::Vector2& board_size) {
  static constexpr Color kPostColor{0.5f, 0.32f, 0.18f, 1.0f};
  static constexpr Color kBoardColor{0.86f, 0.66f, 0.42f, 1.0f};
  static constexpr float kBoardHeight = 1.45f;  // of the board's centre
  const float bw = board_size.x, bh = board_size.y;
  // The posts reach the board's top edge: 1.45 + 0.4 = 1.85 for the default board.
  const float ph = kBoardHeight + bh * 0.5f;
  const float outline = OUTLINE_PROP * 0.6f;

  auto root_node = std::make_unique<eng::Node3D>("SignPost");
  root_node->set_transform(xf(position, Vector3(0.0f, yaw_deg, 0.0f)));
  eng::Node3D* root = parent->add_child(std::move(root_node));
  const auto post = cylinder(0.05f, ph, 8);
  for (float side : {-1.0f, 1.0f})
    add_mesh(root, post, xf(Vector3(side * (bw * 0.5f - 0.14f), ph * 0.5f, -0.09f)), kPostColor, outline);
  add_mesh(root, box(Vector3(bw, bh, 0.06f)), xf(Vector3(0.0f, kBoardHeight, 0.0f)), kBoardColor, outline);
  // One box from the ground to the top edge, so the gap below the board is closed too. In depth it
  // runs from -0.15 to 0.05, which takes in posts, board and label.
  collider_box(root, Vector3(bw, ph, 0.2f), xf(Vector3(0.0f, ph * 0.5f, -0.05f)));
  // The board's front face is at z 0.03; the label floats 0.01 before it so that the two do not
  // flicker through each other.
  label(root, text, xf(Vector3(0.0f, kBoardHeight, 0.04f)), 40.0f);
  return root;
}

// The rim is taken as given, not worked out with rim_for, so a mesh with a diagonal over 6 m needs
// ENV_RIM passed to keep its look. Meshes deeper than direct children are left alone.
void WorldKit::recolor(eng::Node* node, const Color& color, float outline, float gloss, float rim) {
  if (!node) return;
  for (const auto& child : node->children())
    if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(child.get()))
      mesh->set_material(Toon::material(color, outline, rim, gloss));
}

eng::MeshInstance3D* WorldKit::stick(eng::Node* parent, const Vector3& a, const Vector3& b, float radius,
                                     const Color& color, float outline, int sides) {
  const float length = glm::length(b - a);
  if (!(length > kTiny)) eng::Log::warning("WorldKit: a stick needs two different points");
  return add_mesh(parent, cylinder(radius, length, sides), along(a, b), color, outline);
}

int WorldKit::merge_meshes(eng::Node* node) {
  struct Look {
    eng::MeshInstance3D* first;
    std::vector<eng::MeshInstance3D*> members;
  };
  if (!node) return 0;
  // Looks are kept in the order they first appear, not sorted by address, so the same input gives
  // the same node order on every run.
  std::vector<Look> looks;
  int left = 0;
  for (const auto& child : node->children()) {
    auto* mi = dynamic_cast<eng::MeshInstance3D*>(child.get());
    if (!mi) continue;
    ++left;
    const std::shared_ptr<eng::Mesh>& mesh = mi->mesh();
    // Joining would lose what these carry: a subclass's behaviour, child nodes, or a mesh that
    // changes later. They stay as they are but still count in the result.
    if (typeid(*mi) != typeid(eng::MeshInstance3D) || !child->children().empty() || mi->is_static() ||
        mi->is_occluder() || !mi->is_visible() || !mesh || mesh->is_empty() || mesh->is_dynamic() ||
        mesh->arrays().primitive != eng::MeshArrays::Primitive::TRIANGLES)
      continue;
    auto same = [&](const Look& l) {
      return l.first->material() == mi->material() && l.first->cast_shadow() == mi->cast_shadow() &&
             l.first->instance_color() == mi->instance_color();
    };
    auto it = std::find_if(looks.begin(), looks.end(), same);
    if (it == looks.end()) looks.push_back({mi, {mi}});
    else it->members.push_back(mi);
  }
  // Children are replaced only after the scan above has ended, since changing the list while
  // walking it would break the loop.
  for (const Look& look : looks) {
    if (look.members.size() < 2) continue;
    eng::MeshArrays arrays;
    // Each piece's own transform is baked into its vertices, so the merged node needs none and
    // stays at the identity.
    for (eng::MeshInstance3D* m : look.members) arrays.append(m->mesh()->arrays(), m->transform());
    auto merged = std::make_unique<eng::MeshInstance3D>(eng::Mesh::make(std::move(arrays)), look.first->material(),
                                                        look.first->name());
    merged->set_cast_shadow(look.first->cast_shadow());
    merged->set_instance_color(look.first->instance_color());
    // look.first is among the members removed here, so its material, name, shadow flag and colour
    // have to be read before this.
    for (eng::MeshInstance3D* m : look.members) node->remove_child(m);
    node->add_child(std::move(merged));
    // A group of n becomes one mesh: with five meshes of which three look alike, 5 - 2 = 3 are
    // left.
    left -= int(look.members.size()) - 1;
  }
  return left;
}

void WorldKit::fix_meshes(eng::Node* node, std::initializer_list<const eng::Node*> moving) {
  if (!node) return;
  for (const auto& child : node->children()) {
    auto* mi = dynamic_cast<eng::MeshInstance3D*>(child.get());
    if (mi && std::find(moving.begin(), moving.end(), mi) == moving.end()) mi->set_static(true);
    // Holds are static bodies too, so their meshes are reached. A plain Node3D is not entered: the
    // meshes under a sign post's root need a call on that root.
    if (dynamic_cast<eng::StaticBody*>(child.get())) fix_meshes(child.get());
  }
}

}  // namespace tez
