/*
 * Scatters nature around the start area and draws it as instanced batches. The four passes of
 * build() take their numbers from the world's _rng one after another, so an added, dropped or
 * reordered draw shifts what is placed after it. A pass gathers transforms and colours in vectors
 * and hands them to batch(), which makes one node for the lot. Trees go a longer way: their bodies
 * are made first and keep scale and cone turns as metadata, and redraw_trees() derives the batches
 * from those bodies. Bushes, flowers and hills exist in their batches alone and stop nobody.
 */
#include "world/start_nature.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/standard_materials.h"
#include "world/level_builder.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;

constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kDeg = static_cast<float>(eng::kPi / 180.0);
constexpr float kTau = static_cast<float>(eng::kTau);

// Metadata keys through which _tree() passes a tree's looks to redraw_trees(); a body without the
// scale key is left out of the batches.
constexpr const char* SCALE_META = "tree_scale";
constexpr const char* TURNS_META = "cone_turns";

constexpr Color C_TRUNK{0.5f, 0.32f, 0.2f};
// Indexed by cone layer from the lowest up, so the crown lightens towards its tip.
constexpr Color C_CONES[3] = {{0.18f, 0.55f, 0.36f}, {0.25f, 0.63f, 0.38f}, {0.32f, 0.7f, 0.4f}};
constexpr Color C_BUSH{0.3f, 0.62f, 0.3f};
constexpr Color C_BUSH_LIGHT{0.45f, 0.72f, 0.3f};
constexpr Color C_HILL{0.42f, 0.7f, 0.4f};
constexpr Color C_HILL_LIGHT{0.55f, 0.75f, 0.45f};
constexpr Color C_FLOWERS[4] = {{1.0f, 0.95f, 0.4f}, {1.0f, 0.55f, 0.7f}, {0.98f, 0.98f, 1.0f}, {0.6f, 0.6f, 1.0f}};
// The unit cone every cone layer is scaled from: radius 1, 1.7 high.
constexpr float CONE_HEIGHT = 1.7f;

// Height is ignored, so a clearance tested with this is an upright cylinder round the given point.
float horizontal_distance(float x, float z, const Vector3& to) { return std::hypot(x - to.x, z - to.z); }

// One instanced batch in its own material under parent; white instances unless coloured.
eng::MultiMeshInstance3D* batch(eng::Node* parent, const char* name, std::shared_ptr<eng::Mesh> mesh,
                                std::shared_ptr<eng::Material> material, std::vector<Transform3D> at,
                                std::vector<Color> colors, bool shadows) {
  auto mm = eng::MultiMesh::make(std::move(mesh));
  mm->set_instances(std::move(at), std::move(colors));
  auto* node = parent->make_child<eng::MultiMeshInstance3D>(std::move(mm), std::move(material), name);
  node->set_cast_shadow(shadows);
  return node;
}

// Batches with a colour per instance pass white here, which lets the instance colour through
// unchanged; the trunks pass their own colour and no instance colours.
std::shared_ptr<eng::Material> lit(const Color& c) { return Toon::material(c, 0.0f, WorldKit::PROP_RIM); }

// The low ball bushes, rocks and hills are all drawn with.
std::shared_ptr<eng::Mesh> ball() { return WorldKit::faceted(*WorldKit::sphere(1.0f, 8, 5)); }

}  // namespace

void StartNature::build() {
  _trees();
  _bushes_and_rocks();
  _flowers();
  _hills();
}

eng::StaticBody* StartNature::_tree(eng::Node* parent, const Vector3& point, float s) {
  auto* body = WorldKit::static_body(parent, WorldKit::xf(point + kUp * s), LevelBuilder::_cyl_shape(0.3f * s, 2.0f * s));
  body->set_name("Tree");
  Vector3 turns;
  // Degrees, one turn per cone layer; the vector is just a holder for three numbers, not an axis.
  for (int k = 0; k < 3; ++k) turns[k] = _w._rng.randf() * 360.0f;
  body->set_meta(SCALE_META, s);
  body->set_meta(TURNS_META, turns);
  return body;
}

void StartNature::_trees() {
  auto* trees = _w._decor->make_child<eng::Node3D>("Trees");
  const Vector3 axis = LevelBuilder::MOUNTAIN_CENTER;
  int made = 0;
  // A rejected attempt costs two draws and an accepted one six (x, z, scale, three turns), so
  // changing a clearance below also changes the trees that follow.
  for (int attempt = 0; attempt < TREE_ATTEMPTS && made < MAX_TREES; ++attempt) {
    const float x = _w._rng.randf_range(-170.0f, 170.0f);
    const float z = _w._rng.randf_range(-170.0f, 140.0f);
    if (horizontal_distance(x, z, axis) < 60.0f) continue;
    // Keeps the camp and the path clear: a point at x 10, z 5 is dropped, one at x 20, z 5 stays.
    if (std::abs(x) < 18.0f && z > -16.0f && z < 30.0f) continue;
    _tree(trees, Vector3(x, 0.0f, z), _w._rng.randf_range(0.8f, 1.6f));
    ++made;
  }
  // These skip the clearance tests, and some stand inside the cleared rectangle, such as the one
  // at x -16, z 22. Their scale is fixed, but their cone turns still come from the stream.
  for (const Vector3& p : {Vector3(-16.0f, 0.0f, 22.0f), Vector3(-19.0f, 0.0f, 12.0f), Vector3(17.0f, 0.0f, 27.0f),
                           Vector3(21.0f, 0.0f, 14.0f), Vector3(-15.0f, 0.0f, 31.0f)})
    _tree(trees, p, 1.1f);
  redraw_trees(_w);
}

void StartNature::redraw_trees(LevelBuilder& world) {
  eng::Node3D* decor = world._decor.get();
  if (!decor) return;
  // The old batches go first, so a repeated call replaces them instead of drawing the trees twice.
  for (const char* old : {"TreeTrunks", "TreeCones"})
    if (eng::Node* n = decor->get_node(old)) decor->remove_child(n);
  auto* trees = decor->get_node_as<eng::Node3D>("Trees");
  if (!trees) return;
  std::vector<Transform3D> trunks, cones;
  std::vector<Color> cone_colors;
  for (const auto& child : trees->children()) {
    auto* body = dynamic_cast<eng::StaticBody*>(child.get());
    if (!body || !body->has_meta(SCALE_META)) continue;
    const float s = static_cast<float>(body->get_meta(SCALE_META).as_float(1.0));
    const Vector3 turns = body->get_meta(TURNS_META).as_vector3();
    // Undoes the lift by s that _tree() gave the body's centre.
    const Vector3 ground = body->global_position() - kUp * s;
    // The trunk mesh is 1.6 high, so a centre 0.8 s up puts its foot on the ground.
    trunks.emplace_back(Basis::from_scale(Vector3(s)), ground + kUp * (0.8f * s));
    for (int k = 0; k < 3; ++k) {
      // For s = 1 the radii are 1.6, 1.22 and 0.84 and the centres 1.9, 2.95 and 4.0 up. With
      // cones 1.7 high, neighbours overlap by 0.65 and the lowest starts at 1.05, hiding the
      // trunk's top.
      const float r = (1.6f - 0.38f * static_cast<float>(k)) * s;
      cones.emplace_back(Basis(kUp, turns[k] * kDeg).scaled_local(Vector3(r, s, r)),
                         ground + kUp * ((1.9f + 1.05f * static_cast<float>(k)) * s));
      cone_colors.push_back(C_CONES[k]);
    }
  }
  batch(decor, "TreeTrunks", WorldKit::faceted(*WorldKit::cylinder(0.22f, 1.6f, 7)), lit(C_TRUNK), std::move(trunks), {},
        true);
  batch(decor, "TreeCones", WorldKit::faceted(*WorldKit::cylinder(1.0f, CONE_HEIGHT, 8, 0.0f)), lit(Color(1.0f, 1.0f, 1.0f)),
        std::move(cones), std::move(cone_colors), true);
}

void StartNature::_bushes_and_rocks() {
  auto* rocks = _w._decor->make_child<eng::Node3D>("Rocks");
  const Vector3 axis = LevelBuilder::MOUNTAIN_CENTER;
  std::vector<Transform3D> at;
  std::vector<Color> colors;
  for (int attempt = 0; attempt < SCRUB_ATTEMPTS; ++attempt) {
    // Draws go into named locals because C++ leaves the evaluation order of function arguments
    // open; two draws inside one call could swap between compilers.
    const float x = _w._rng.randf_range(-60.0f, 60.0f);
    const float z = _w._rng.randf_range(-12.0f, 60.0f);
    // Since z is drawn from -12 up, this strip along the path stays empty over the whole range.
    if (std::abs(x) < 6.0f && z > -14.0f) continue;
    if (horizontal_distance(x, z, axis) < 54.0f) continue;
    const float c = _w._rng.randf();
    if (c < 0.6f) {
      const float s = _w._rng.randf_range(0.4f, 0.9f);
      const Color color = C_BUSH.lerp(C_BUSH_LIGHT, _w._rng.randf());
      // Half height is 0.8 s and the centre 0.4 s up, so the lower quarter of the bush is sunk in
      // the ground.
      at.emplace_back(Basis::from_scale(Vector3(1.2f, 0.8f, 1.1f) * s), Vector3(x, 0.4f * s, z));
      colors.push_back(color);
    } else {
      const float s = _w._rng.randf_range(0.5f, 1.4f);
      const float tilt = _w._rng.randf() * 30.0f;
      const float turn = _w._rng.randf() * 360.0f;
      const Color color = LevelBuilder::C_STONE.darkened(_w._rng.randf() * 0.15f);
      const Vector3 centre(x, 0.3f * s, z);
      // The collider is a little smaller than the drawn ball of radius s, whose flat facets cut
      // inside that radius.
      auto* rock = WorldKit::static_body(rocks, WorldKit::xf(centre), LevelBuilder::_sphere_shape(0.8f * s));
      rock->set_name("Rock");
      at.emplace_back(Basis::from_euler(Vector3(tilt, turn, 0.0f) * kDeg).scaled_local(Vector3(s)), centre);
      colors.push_back(color);
    }
  }
  batch(_w._decor.get(), "BushesAndRocks", ball(), lit(Color(1.0f, 1.0f, 1.0f)), std::move(at), std::move(colors), true);
}

void StartNature::_flowers() {
  std::vector<Transform3D> at;
  std::vector<Color> colors;
  at.reserve(FLOWERS);
  colors.reserve(FLOWERS);
  for (int i = 0; i < FLOWERS; ++i) {
    float x = _w._rng.randf_range(-45.0f, 45.0f);
    const float z = _w._rng.randf_range(-8.0f, 55.0f);
    // Shifting instead of rejecting keeps the count at FLOWERS and the draws at two per flower; x
    // = -2 becomes 4, so displaced flowers land on the +x side.
    if (std::abs(x) < 3.0f && z > -12.0f) x += 6.0f;  // off the path
    at.emplace_back(Basis(), Vector3(x, 0.08f, z));
    colors.push_back(C_FLOWERS[i % 4]);
  }
  batch(_w._decor.get(), "Flowers", WorldKit::sphere(0.06f, 6, 3), eng::StandardMaterials::unshaded(Color(1.0f, 1.0f, 1.0f)),
        std::move(at), std::move(colors), false);
}

void StartNature::_hills() {
  std::vector<Transform3D> at;
  std::vector<Color> colors;
  const Vector3 axis = LevelBuilder::MOUNTAIN_CENTER;
  for (int k = 0; k < HILLS; ++k) {
    // Hills are spaced 22.5 degrees apart and the jitter adds at most 0.2 rad, about 11.5 degrees,
    // so neighbours keep their order round the ring.
    const float a = static_cast<float>(k) * kTau / static_cast<float>(HILLS) + _w._rng.randf() * 0.2f;
    const float distance = _w._rng.randf_range(230.0f, 300.0f);
    const float r = _w._rng.randf_range(40.0f, 80.0f);
    const Color color = C_HILL.lerp(C_HILL_LIGHT, _w._rng.randf());
    // With the centre 0.15 r below the axis point and a half height of 0.55 r, a hill rises 0.4 r
    // above it: 32 m for r = 80.
    const Vector3 centre = axis + Vector3(distance * std::sin(a), -0.15f * r, distance * std::cos(a));
    at.emplace_back(Basis::from_scale(Vector3(1.4f, 0.55f, 1.2f) * r), centre);
    colors.push_back(color);
  }
  // Hills are large: a rounder ball, so their facets read as slopes rather than as plates.
  batch(_w._decor.get(), "Hills", WorldKit::faceted(*WorldKit::sphere(1.0f, 14, 7)), lit(Color(1.0f, 1.0f, 1.0f)), std::move(at), std::move(colors), false);
}

}  // namespace tez
