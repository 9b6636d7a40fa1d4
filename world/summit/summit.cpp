/*
 * Builds an observatory on a summit from simple shapes, with collision bodies, walkways, a viewing
 * platform and a mast, and then lets the wind and a blinking beacon animate it. build runs the
 * parts once in a fixed order, and several of them draw from one seeded random generator, so the
 * order decides how the place looks. The parts leave handles to the flag, cups, smoke and beacon
 * in members. After the last part the still meshes are merged, with the moving pieces spared, and
 * _process works through those handles from frame to frame.
 */
#include "world/summit/summit.h"

#include <cmath>
#include <utility>

#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "world/env/wind_zone.h"
#include "world/flicker_light.h"
#include "world/level_builder.h"
#include "world/summit/binoculars.h"
#include "world/summit/flag_material.h"
#include "world/summit/prop_baker.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector2;
using eng::Vector3;

constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kDeg = float(eng::kPi / 180.0);
// One outline width for the whole building, so that it draws in few passes.
constexpr float kOutline = WorldKit::OUTLINE_HOLD;

constexpr Color kBrick{0.62f, 0.33f, 0.27f};
constexpr Color kShutter{0.3f, 0.48f, 0.74f};
constexpr Color kMat{0.7f, 0.16f, 0.14f};
constexpr Color kPole{0.9f, 0.9f, 0.94f};
constexpr Color kCup{0.86f, 0.18f, 0.16f};
constexpr Color kBeacon{1.0f, 0.2f, 0.15f};
constexpr Color kLens{0.7f, 0.9f, 1.0f};
constexpr Color kRope{0.86f, 0.78f, 0.6f};
constexpr float kWarmEnergy = 1.4f;

// A piece yawed by a points its local +z along (sin a, 0, cos a), the same direction that around
// uses for its angles, so passing one angle to both makes it face outwards.
Transform3D at(const Vector3& p, float yaw_rad = 0.0f) { return Transform3D(Basis(kUp, yaw_rad), p); }

// A basis with its y axis along n and its x axis along side (made perpendicular to n).
Basis frame_y(const Vector3& n, const Vector3& side) {
  // side must not be parallel to n: taking away the part along n would leave nothing to normalise.
  const Vector3 y = glm::normalize(n);
  const Vector3 x = glm::normalize(side - y * glm::dot(side, y));
  return Basis(x, y, glm::cross(x, y));
}

eng::MeshInstance3D* glow(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Transform3D& t,
                          const Color& c = Summit::C_WARM, float energy = kWarmEnergy) {
  auto* m = parent->make_child<eng::MeshInstance3D>(std::move(mesh), Toon::glow(c, energy), "Glow");
  m->set_transform(t);
  m->set_cast_shadow(false);
  return m;
}

Color shaded(const Color& c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }

// A still piece with the props' outline, casting a shadow.
eng::MeshInstance3D* solid(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Transform3D& t, const Color& c) {
  return WorldKit::add_mesh(parent, std::move(mesh), t, c, kOutline);
}
// Decoration: no outline and no shadow.
eng::MeshInstance3D* deco(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Transform3D& t, const Color& c) {
  return WorldKit::add_mesh(parent, std::move(mesh), t, c, 0.0f, false);
}
eng::MeshInstance3D* deco_stick(eng::Node* parent, const Vector3& a, const Vector3& b, float radius, const Color& c,
                                int sides = 8) {
  eng::MeshInstance3D* m = WorldKit::stick(parent, a, b, radius, c, 0.0f, sides);
  m->set_cast_shadow(false);
  return m;
}

}  // namespace

Summit::Summit(std::string name) : eng::Node3D(std::move(name)) {}
Summit::~Summit() = default;

// Angle 0 is the door's side, +z, and a quarter turn leads to +x: 90° with radius 2 gives TOWER_C
// + (2, height, 0). Height counts from TOWER_C.
Vector3 Summit::around(float angle, float height, float radius) {
  return TOWER_C + Vector3(std::sin(angle) * radius, height, std::cos(angle) * radius);
}

// The wall narrows evenly by 4 % from foot to top, so at half height the radius is 0.98 of
// TOWER_R. Heights outside the tower get the radius of the nearer end.
float Summit::wall_radius(float height) {
  const float top = TOWER_R * 0.96f;
  return TOWER_R + (top - TOWER_R) * eng::clamp01(height / TOWER_H);
}

// Meant to run once, since another call would add a second set of nodes. Seeding first gives the
// same stones, planks and drifts each time; a new random draw in one part shifts the results of
// the parts after it.
void Summit::build() {
  _rng.seed(SEED);
  _tower();
  _dome();
  _door();
  _windows();
  _chimney();
  _walkways();
  _platform();
  _mast();
  _cozy_corner();
  _snow();
  // The still pieces draw as a few merged meshes; the moving ones stay on their own.
  PropBaker::bake(this, {_flag_pivot.get(), _anemometer.get(), binoculars.get(), _beacon.get()}, WorldKit::PROP_RIM);
  // The pivot's world yaw starts as the node's own, so the flag swings round from there.
  if (eng::Node3D* p = _flag_pivot.get()) _flag_yaw = p->global_transform().basis.get_euler().y;
  // Turned on last, when the handles and the starting yaw that _process reads are in place.
  set_process(true);
}

// --- tower ---------------------------------------------------------------------------------

void Summit::_tower() {
  auto* tower = make_child<eng::Node3D>("Tower");
  const float top_r = wall_radius(TOWER_H);
  solid(tower, WorldKit::faceted(*WorldKit::cylinder(2.44f, 0.4f, 12)), at(TOWER_C + Vector3(0, 0.2f, 0)), C_STONE_DARK);
  solid(tower, WorldKit::faceted(*WorldKit::cylinder(TOWER_R, TOWER_H, 12, top_r)), at(TOWER_C + Vector3(0, TOWER_H * 0.5f, 0)), C_STONE);
  for (float h : {0.95f, 1.9f, 2.85f})
    deco(tower, WorldKit::faceted(*WorldKit::cylinder(wall_radius(h) + 0.025f, 0.06f, 12)), at(TOWER_C + Vector3(0, h, 0)), C_STONE_DARK);
  solid(tower, WorldKit::faceted(*WorldKit::cylinder(2.48f, 0.22f, 12)), at(TOWER_C + Vector3(0, TOWER_H - 0.05f, 0)), C_STONE_DARK);
  // Stone plates on the wall, away from the door.
  for (int i = 0; i < 26; ++i) {
    const float a = _rng.randf_range(0.0f, float(eng::kTau));
    const float h = _rng.randf_range(0.5f, 3.1f);
    // Leaves 0.45 rad, about 26°, free on both sides of the door: an angle of 6.0 wraps to -0.28
    // and is dropped, so fewer than 26 plates can result. A dropped plate draws no size or shade,
    // which shifts the random numbers of those after it.
    if (std::abs(eng::wrap_angle(a)) < 0.45f) continue;
    const float w = _rng.randf_range(0.3f, 0.62f);
    const float ph = _rng.randf_range(0.16f, 0.32f);
    const float shade = _rng.randf_range(0.88f, 1.06f);
    deco(tower, WorldKit::box(Vector3(w, ph, 0.05f)), at(around(a, h, wall_radius(h) + 0.01f), a), shaded(C_STONE, shade));
  }
  // The tower cannot be entered: its collision also covers the dome's lower part.
  auto* body = WorldKit::static_body(this, at(TOWER_C + Vector3(0, 2.3f, 0)), eng::Shape::cylinder(2.35f, 4.6f));
  body->set_name("ObservatoryTower");
}

// --- dome ----------------------------------------------------------------------------------

void Summit::_dome() {
  auto* dome = make_child<eng::Node3D>("Dome");
  // The sphere's centre; ribs and slit panels are placed from it by polar angle, 0 at the zenith
  // and 90° at the rim.
  const Vector3 c = TOWER_C + Vector3(0, 3.46f, 0);
  solid(dome, eng::PrimitiveMesh::hemisphere(DOME_R, 24, 8), at(c), C_DOME);
  deco(dome, eng::PrimitiveMesh::torus(DOME_R - 0.02f, 2.33f, 24, 6), at(c + Vector3(0, 0.03f, 0)), C_DOME_RIB);
  // Eight brass ribs from near the zenith down to the rim, each a chain of short sticks.
  for (int k = 0; k < 8; ++k) {
    const float az = 0.2f + float(k) * 45.0f * kDeg;
    const Vector3 out(std::sin(az), 0.0f, std::cos(az));
    Vector3 prev;
    for (int s = 0; s <= 5; ++s) {
      // 8°, 24°, 40°, 56°, 72° and 88°: the ribs stay apart at the zenith and end just above the
      // rim.
      const float polar = (8.0f + 16.0f * float(s)) * kDeg;
      const Vector3 p = c + (out * std::sin(polar) + kUp * std::cos(polar)) * (DOME_R + 0.02f);
      if (s > 0) deco_stick(dome, prev, p, 0.035f, C_DOME_RIB, 6);
      prev = p;
    }
  }
  // The slit: six dark panels from the zenith down along the slit's direction.
  const Vector3 slit = glm::normalize(SLIT_DIR);
  // Needs a slit direction that is not vertical, otherwise the cross product is zero. The panels
  // below also count on it being horizontal, since only then does n have unit length and put them
  // on the sphere.
  const Vector3 side = glm::cross(kUp, slit);
  for (int i = 0; i < 6; ++i) {
    // Panels at 6°, 19° and so on to 71°, tangent to the sphere because their thin y axis follows
    // the normal.
    const float polar = (6.0f + 13.0f * float(i)) * kDeg;
    const Vector3 n = slit * std::sin(polar) + kUp * std::cos(polar);
    deco(dome, WorldKit::box(Vector3(0.62f, 0.05f, 0.5f)), Transform3D(frame_y(n, side), c + n * (DOME_R + 0.005f)), C_IRON);
  }
  // Snow on the crown.
  deco(dome, WorldKit::sphere(1.0f, 12, 6), Transform3D(Basis::from_scale(Vector3(1.05f, 0.22f, 1.0f)), c + Vector3(0, DOME_R - 0.12f, 0)), C_SNOW);
  // Fourteen icicles under the cornice.
  const auto spike = [](float len) { return eng::PrimitiveMesh::cylinder(0.0f, 0.055f, len, 6); };
  for (int k = 0; k < 14; ++k) {
    // Steps are 0.449 rad and the jitter is at most 0.12, so neighbours stay at least 0.209 rad
    // apart, about half a metre at radius 2.42.
    const float a = float(k) * float(eng::kTau) / 14.0f + _rng.randf_range(-0.12f, 0.12f);
    const float len = _rng.randf_range(0.25f, 0.6f);
    deco(dome, spike(len), at(around(a, TOWER_H - 0.16f - len * 0.5f, 2.42f)), C_ICE);
  }
  // The telescope through the slit, 52° from the vertical.
  const float tilt = 52.0f * kDeg;
  const Vector3 axis = kUp * std::cos(tilt) + slit * std::sin(tilt);
  const Vector3 base = c + kUp * 0.5f;
  // The tube is 2.3 m long, so a centre 1.05 m out leaves its rear end 0.1 m behind base.
  const Vector3 mid = base + axis * 1.05f;
  const Basis along = WorldKit::basis_y_to(axis);
  solid(dome, WorldKit::cylinder(0.21f, 2.3f, 14, 0.24f), Transform3D(along, mid), C_BRASS);
  for (float d : {-0.7f, 0.15f, 1.0f})
    deco(dome, WorldKit::cylinder(0.255f, 0.09f, 14), Transform3D(along, mid + axis * d), C_IRON);
  glow(dome, WorldKit::cylinder(0.2f, 0.03f, 14), Transform3D(along, mid + axis * 1.16f), kLens);
}

// --- door ----------------------------------------------------------------------------------

void Summit::_door() {
  auto* door = make_child<eng::Node3D>("Entrance");
  const float z = 1.6f;
  // The stone frame: two jambs and a semicircular arch of five stones.
  for (float s : {-1.0f, 1.0f})
    solid(door, WorldKit::box(Vector3(0.21f, 1.81f, 0.3f)), at(Vector3(s * 0.645f, 0.905f, z)), C_STONE_DARK);
  for (int i = 0; i < 5; ++i) {
    // Stone angles are 18°, 54°, 90°, 126° and 162°. The middle one lands at height 1.81 + 0.54 =
    // 2.35 and, with the quarter turn taken off, lies level; the others tilt to follow the arch.
    const float a = float(eng::kPi) * (float(i) + 0.5f) / 5.0f;
    const Vector3 p(std::cos(a) * 0.64f, 1.81f + std::sin(a) * 0.54f, z);
    solid(door, WorldKit::box(Vector3(0.3f, 0.2f, 0.3f)), Transform3D(Basis(Vector3(0, 0, 1), a - float(eng::kPi) * 0.5f), p), C_STONE_DARK);
  }
  // The lit doorway and the leaf ajar in front of it, hinged on its left edge.
  glow(door, WorldKit::box(Vector3(1.08f, 2.04f, 0.04f)), at(Vector3(0, 1.02f, z - 0.02f)));
  auto* leaf = door->make_child<eng::Node3D>("Door");
  // The node's origin is the hinge, so the leaf's meshes are shifted towards +x by half their
  // width. A yaw of -14° swings the free edge towards +z, about 0.25 m out of the doorway.
  leaf->set_transform(at(Vector3(-0.53f, 0.0f, z + 0.06f), -14.0f * kDeg));
  solid(leaf, WorldKit::box(Vector3(1.04f, 2.0f, 0.07f)), at(Vector3(0.52f, 1.0f, 0.0f)), LevelBuilder::C_WOOD_DARK);
  for (float y : {0.4f, 1.6f})
    deco(leaf, WorldKit::box(Vector3(0.9f, 0.08f, 0.02f)), at(Vector3(0.5f, y, 0.045f)), C_IRON);
  deco(leaf, WorldKit::sphere(0.045f, 8, 4), at(Vector3(0.9f, 1.0f, 0.07f)), C_BRASS);
  // The sign over the door.
  solid(door, WorldKit::box(Vector3(2.5f, 0.52f, 0.06f)), at(Vector3(0, 2.95f, z + 0.06f)), LevelBuilder::C_PLANK_A);
  // The board's face ends at z + 0.09, so the text floats 0.01 m before it and the two surfaces do
  // not fight over depth.
  auto* label = WorldKit::label(door, TITLE, at(Vector3(0, 2.95f, z + 0.1f)), 40.0f);
  label->set_scale(Vector3(0.86f));
  // The lantern on its arm, right of the door, and its flickering light.
  deco_stick(door, Vector3(0.95f, 2.14f, z - 0.08f), Vector3(0.95f, 2.14f, z + 0.42f), 0.025f, C_IRON, 6);
  deco(door, WorldKit::box(Vector3(0.2f, 0.05f, 0.2f)), at(Vector3(0.95f, 2.08f, z + 0.38f)), C_IRON);
  glow(door, WorldKit::box(Vector3(0.15f, 0.22f, 0.15f)), at(Vector3(0.95f, 1.94f, z + 0.38f)));
  auto* light = make_child<FlickerLight>("Lantern");
  light->set_position(Vector3(0.6f, 2.0f, 2.5f));
  light->color = Color(1.0f, 0.7f, 0.4f);
  light->range = 7.0f;
  light->base_energy = 1.5f;
  light->amount = 0.12f;
  // The doormat on the boardwalk.
  deco(door, WorldKit::box(Vector3(1.0f, 0.02f, 0.55f)), at(Vector3(0, WALK_Y + 0.01f, 2.05f)), kMat);
}

// --- windows -------------------------------------------------------------------------------

void Summit::_windows() {
  auto* windows = make_child<eng::Node3D>("Windows");
  const float h = 1.95f;
  for (float deg : {62.0f, 128.0f, 180.0f, 232.0f, 298.0f}) {
    const float a = deg * kDeg;
    auto* w = windows->make_child<eng::Node3D>("Window");
    // Local +z points away from the wall, and the small z offsets below stack the layers outwards:
    // the frame's front is at 0.04, the glass at 0.055 and the bars at 0.075.
    w->set_transform(at(around(a, h, wall_radius(h)), a));
    solid(w, WorldKit::box(Vector3(0.88f, 1.1f, 0.06f)), at(Vector3(0, 0, 0.01f)), C_STONE_DARK);
    glow(w, WorldKit::box(Vector3(0.74f, 0.96f, 0.02f)), at(Vector3(0, 0, 0.045f)));
    deco(w, WorldKit::box(Vector3(0.74f, 0.05f, 0.03f)), at(Vector3(0, 0.05f, 0.06f)), LevelBuilder::C_WOOD_DARK);
    deco(w, WorldKit::box(Vector3(0.05f, 0.96f, 0.03f)), at(Vector3(0, 0, 0.06f)), LevelBuilder::C_WOOD_DARK);
    solid(w, WorldKit::box(Vector3(0.96f, 0.08f, 0.22f)), at(Vector3(0, -0.55f, 0.1f)), C_STONE);
    deco(w, WorldKit::box(Vector3(0.9f, 0.05f, 0.18f)), at(Vector3(0, -0.49f, 0.11f)), C_SNOW);
    // Shutters, hinged at the frame's sides and opened outwards.
    for (float s : {-1.0f, 1.0f}) {
      const Vector3 hinge(s * 0.44f, 0.0f, 0.05f);
      const Basis turn(kUp, -s * 0.5f);
      // The offset to the shutter's middle is turned together with it, which keeps the inner edge
      // on the hinge. With s = 1 the yaw is -0.5 rad and the outer edge stands 0.37 * sin 0.5,
      // about 0.18 m, in front; s = -1 mirrors this.
      solid(w, WorldKit::box(Vector3(0.37f, 0.96f, 0.04f)), Transform3D(turn, hinge + turn.xform(Vector3(s * 0.185f, 0, 0))), kShutter);
    }
  }
  // The round window over the door.
  glow(windows, WorldKit::cylinder(0.2f, 0.04f, 16), Transform3D(Basis(Vector3(1, 0, 0), float(eng::kPi) * 0.5f),
                                                                   Vector3(0, 3.32f, 1.54f)));
}

// --- chimney -------------------------------------------------------------------------------

void Summit::_chimney() {
  const float a = -128.0f * kDeg;
  const Vector3 foot = around(a, 0.0f, 2.22f);
  auto* chimney = make_child<eng::Node3D>("Chimney");
  chimney->set_transform(at(foot, a));
  // Spans 2.6 to 4.9 m. The stack shares its angle with the 232° window, whose frame ends at 2.5
  // m, so lowering its foot would run it across the window.
  solid(chimney, WorldKit::box(Vector3(0.56f, 2.3f, 0.5f)), at(Vector3(0, 4.9f - 1.15f, 0)), kBrick);
  solid(chimney, WorldKit::box(Vector3(0.68f, 0.1f, 0.62f)), at(Vector3(0, 4.9f, 0)), C_STONE_DARK);
  deco(chimney, WorldKit::box(Vector3(0.6f, 0.06f, 0.54f)), at(Vector3(0, 4.98f, 0)), C_SNOW);

  auto smoke = std::make_unique<eng::CpuParticles3D>("Smoke");
  smoke->set_position(foot + Vector3(0, 5.05f, 0));
  auto material = eng::StandardMaterials::unshaded(Color(0.92f, 0.93f, 0.96f, 1.0f));
  material->blend = eng::Material::Blend::ALPHA;
  material->depth_write = false;
  smoke->set_mesh(WorldKit::sphere(0.25f, 8, 4));
  smoke->set_material(material);
  smoke->set_amount(26);
  smoke->lifetime = 4.0f;
  smoke->preprocess = 4.0f;
  smoke->world_space = true;
  smoke->direction = kUp;
  smoke->spread_degrees = 12.0f;
  smoke->initial_velocity_min = 0.5f;
  smoke->initial_velocity_max = 0.8f;
  // A starting value: _process replaces it each frame and repeats the same 0.35 lift, so a change
  // belongs in both places.
  smoke->gravity = Vector3(0.0f, 0.35f, 0.0f);
  smoke->damping_min = 0.2f;
  smoke->damping_max = 0.4f;
  smoke->scale_min = 0.7f;
  smoke->scale_max = 1.1f;
  smoke->scale_curve = eng::Curve::line(0.5f, 2.6f);
  smoke->color_ramp = eng::ColorRamp({{0.0f, Color(1.0f, 1.0f, 1.0f, 0.65f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}});
  smoke->set_seed(SEED);
  _smoke = add_child(std::move(smoke));
}

// --- walkways ------------------------------------------------------------------------------

void Summit::_walkways() {
  _walk("Boardwalk", Vector3(0, 0, 5.85f), Vector3(0, 0, 1.65f), 1.5f);
  _walk("BoardwalkView", Vector3(0.55f, 0, 3.3f), Vector3(3.15f, 0, -0.1f), 1.2f);
  _rope_posts();
  // Two lamp posts with their lamps on arms towards the boardwalk's middle.
  for (const Vector3& p : {Vector3(-0.95f, 0, 4.5f), Vector3(0.98f, 0, 2.3f)}) {
    auto* body = WorldKit::static_body(this, at(p + Vector3(0, 1.0f, 0)), eng::Shape::cylinder(0.09f, 2.0f));
    body->set_name("LampPost");
    // Points the arm at x = 0: the post at -0.95 gets 1 and its lamp hangs at -0.57, the one at
    // 0.98 gets -1 and its lamp hangs at 0.60.
    const float toward = p.x < 0.0f ? 1.0f : -1.0f;
    // Positions count from the body's centre 1 m up; the 2.1 m pole is raised by 0.05 so that its
    // foot stays at height 0.
    solid(body, WorldKit::cylinder(0.06f, 2.1f, 8, 0.045f), at(Vector3(0, 0.05f, 0)), C_IRON);
    deco_stick(body, Vector3(0, 0.95f, 0), Vector3(toward * 0.38f, 0.95f, 0), 0.022f, C_IRON, 6);
    glow(body, WorldKit::sphere(0.11f, 10, 5), at(Vector3(toward * 0.38f, 0.8f, 0)));
  }
}

void Summit::_walk(const char* name, const Vector3& from, const Vector3& to, float width) {
  // Both ends are expected at height 0: a height would enter the length but not the body's
  // position.
  const Vector3 d = to - from;
  const float len = glm::length(d);
  const float yaw = std::atan2(d.x, d.z);  // local +z runs along the walk
  const Vector3 mid = (from + to) * 0.5f;
  auto* body = WorldKit::static_body(this, at(Vector3(mid.x, WALK_Y * 0.5f, mid.z), yaw),
                                     eng::Shape::box(Vector3(width, WALK_Y, len)));
  body->set_name(name);
  body->set_meta("hint", std::string(WALK_HINT));
  // One loose plank per whole 0.3 m, with a little play, over two dark beams.
  const int planks = int(std::floor(len / 0.3f + 1e-4f));
  // The remainder is shared out: a 4.28 m walk gets 14 planks at 0.306 m instead of a gap at the
  // end.
  const float pitch = len / float(planks);
  for (int i = 0; i < planks; ++i) {
    const float wf = _rng.randf_range(0.94f, 1.0f);
    const float turn = _rng.randf_range(-0.03f, 0.03f);
    const float off = _rng.randf_range(-0.04f, 0.04f);
    const float z = -len * 0.5f + pitch * (float(i) + 0.5f);
    deco(body, WorldKit::box(Vector3(width * wf, 0.045f, pitch * 0.88f)), at(Vector3(off, 0.0075f, z), turn), i % 2 == 0 ? LevelBuilder::C_PLANK_A : LevelBuilder::C_PLANK_B);
  }
  for (float s : {-1.0f, 1.0f})
    deco(body, WorldKit::box(Vector3(0.1f, 0.06f, len)), at(Vector3(s * (width * 0.5f - 0.06f), -0.02f, 0)), LevelBuilder::C_WOOD_DARK);
}

void Summit::_rope_posts() {
  auto* posts = make_child<eng::Node3D>("RopePosts");
  const float zs[] = {5.5f, 4.42f, 3.33f, 2.25f};
  for (float x : {-0.86f, 0.86f}) {
    std::vector<Vector3> row;
    for (float z : zs) {
      // An exact comparison works because z comes from the same literal; change one 3.33f and the
      // other must follow, or a post stands in the branch.
      if (x > 0.0f && z == 3.33f) continue;  // the side boardwalk branches off here
      row.emplace_back(x, 0.0f, z);
    }
    for (const Vector3& p : row) {
      solid(posts, WorldKit::cylinder(0.05f, 0.9f, 8), at(p + Vector3(0, 0.45f, 0)), LevelBuilder::C_WOOD_DARK);
      deco(posts, WorldKit::sphere(0.07f, 8, 4), Transform3D(Basis::from_scale(Vector3(1, 0.5f, 1)), p + Vector3(0, 0.91f, 0)), C_SNOW);
    }
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      const Vector3 a = row[i] + Vector3(0, 0.82f, 0), b = row[i + 1] + Vector3(0, 0.82f, 0);
      // Posts are about 1.1 m apart, but leaving one out on the right makes 4.42 to 2.25, a gap of
      // 2.17 m; the limit keeps a rope from closing the branch.
      if (glm::length(b - a) >= 1.8f) continue;
      const Vector3 sag = (a + b) * 0.5f - Vector3(0, 0.12f, 0);
      deco_stick(posts, a, sag, 0.018f, kRope, 5);
      deco_stick(posts, sag, b, 0.018f, kRope, 5);
    }
  }
}

// --- platform ------------------------------------------------------------------------------

void Summit::_platform() {
  const float w = PLATFORM_SIZE.x, d = PLATFORM_SIZE.y;
  auto* deck = WorldKit::static_body(this, at(PLATFORM_C + Vector3(0, DECK_Y * 0.5f, 0)),
                                     eng::Shape::box(Vector3(w, DECK_Y, d)));
  deck->set_name("ViewPlatform");
  deck->set_meta("hint", std::string(PLATFORM_HINT));
  deco(deck, WorldKit::box(Vector3(w - 0.1f, 0.05f, d - 0.1f)), at(Vector3(0, -0.02f, 0)), LevelBuilder::C_WOOD_DARK);
  for (int i = 0; i < 8; ++i)
    deco(deck, WorldKit::box(Vector3(w / 8.0f * 0.9f, 0.04f, d)), at(Vector3(-w * 0.5f + w / 8.0f * (float(i) + 0.5f), 0.025f, 0)), i % 2 == 0 ? LevelBuilder::C_PLANK_A : LevelBuilder::C_PLANK_B);

  // The three rails: the tower side and the first 0.6 m of the front stay open.
  struct Rail {
    Vector3 a, b;
  };
  const Rail rails[] = {
      {Vector3(5.05f, 0, -2.1f), Vector3(5.05f, 0, 0.3f)},   // outer
      {Vector3(3.15f, 0, -2.1f), Vector3(5.05f, 0, -2.1f)},  // back
      {Vector3(3.65f, 0, 0.3f), Vector3(5.05f, 0, 0.3f)},    // front
  };
  const float rail_h = 1.1f;
  for (const Rail& r : rails) {
    const Vector3 dir = r.b - r.a;
    const float len = glm::length(dir);
    const float yaw = std::atan2(dir.x, dir.z);
    const Vector3 mid = (r.a + r.b) * 0.5f;
    auto* body = WorldKit::static_body(this, at(Vector3(mid.x, DECK_Y + rail_h * 0.5f, mid.z), yaw),
                                       eng::Shape::box(Vector3(0.12f, rail_h, len)));
    body->set_name("Rail");
    const float base = -rail_h * 0.5f;
    // Whole fields of at least 0.6 m: the 2.4 m outer rail gets 4, the 1.9 m back 3 and the 1.4 m
    // front 2. A rail has to be at least 0.6 m long, or the count is 0 and the division below has
    // no valid result.
    const int posts = int(std::floor(len / 0.6f + 1e-4f));
    // Runs to posts inclusive so that both ends get a post; at the two outer corners the posts of
    // adjoining rails coincide.
    for (int i = 0; i <= posts; ++i) {
      const float z = -len * 0.5f + len * float(i) / float(posts);
      solid(body, WorldKit::box(Vector3(0.08f, 1.0f, 0.08f)), at(Vector3(0, base + 0.5f, z)), LevelBuilder::C_WOOD_DARK);
    }
    solid(body, WorldKit::box(Vector3(0.1f, 0.08f, len + 0.08f)), at(Vector3(0, base + 1.0f, 0)), LevelBuilder::C_WOOD);
    deco(body, WorldKit::box(Vector3(0.07f, 0.06f, len)), at(Vector3(0, base + 0.55f, 0)), LevelBuilder::C_WOOD);
    deco(body, WorldKit::box(Vector3(0.11f, 0.04f, len + 0.06f)), at(Vector3(0, base + 1.06f, 0)), C_SNOW);
  }

  auto bino = std::make_unique<Binoculars>();
  bino->set_position(BINOCULARS_P);
  binoculars = add_child(std::move(bino));

  eng::Node3D* sign = WorldKit::sign_post(this, Vector3(3.8f, DECK_Y, -1.75f), 0.0f, PLATFORM_SIGN, Vector2(1.3f, 0.55f));
  sign->set_scale(Vector3(0.8f));
}

// --- mast ----------------------------------------------------------------------------------

void Summit::_mast() {
  auto* block = WorldKit::solid_box(this, Vector3(0.6f, 0.45f, 0.6f), at(MAST_P + Vector3(0, 0.225f, 0)), C_STONE_DARK,
                                    kOutline);
  block->set_name("MastBase");
  auto* mast = WorldKit::static_body(this, at(MAST_P + Vector3(0, MAST_H * 0.5f, 0)), eng::Shape::cylinder(0.1f, MAST_H));
  mast->set_name("Mast");
  solid(mast, WorldKit::cylinder(0.075f, MAST_H, 10, 0.05f), Transform3D(), kPole);
  deco(mast, WorldKit::sphere(0.1f, 10, 5), at(Vector3(0, MAST_H * 0.5f, 0)), C_BRASS);
  // Guy wires from 0.62 of the height to anchors 1.3 m away.
  const Vector3 wire_top = MAST_P + Vector3(0, MAST_H * 0.62f, 0);
  for (int k = 0; k < 3; ++k) {
    const float a = 0.4f + float(k) * float(eng::kTau) / 3.0f;
    const Vector3 anchor = MAST_P + Vector3(std::sin(a), 0.0f, std::cos(a)) * 1.3f;
    deco_stick(this, wire_top, anchor + Vector3(0, 0.05f, 0), 0.01f, C_IRON, 4);
    deco(this, WorldKit::box(Vector3(0.12f, 0.1f, 0.12f)), at(anchor + Vector3(0, 0.05f, 0)), C_IRON);
  }

  // The flag under its pivot, streaming along the pivot's +x.
  auto* pivot = make_child<eng::Node3D>("FlagPivot");
  pivot->set_position(MAST_P + Vector3(0, 5.9f, 0));
  // Needed before build merges meshes: the pivot's subtree is left out of that, and _process turns
  // it.
  _flag_pivot = pivot;
  const Vector2 size(1.7f, 1.05f);
  // The cloth length given to the material equals the plane's width, 1.7 m; both come from size so
  // that they change together.
  flag_mat = FlagMaterial::make(size.x);
  auto flag = std::make_unique<eng::MeshInstance3D>(eng::PrimitiveMesh::plane(size, 18, 8), flag_mat, "Flag");
  // The plane faces +y: turned upright to face +z, its near edge 0.06 m off the pole, top at the pivot.
  flag->set_transform(Transform3D(Basis(Vector3(1, 0, 0), float(eng::kPi) * 0.5f),
                                  Vector3(0.06f + size.x * 0.5f, -size.y * 0.5f, 0.0f)));
  flag->set_cast_shadow(false);
  _flag = pivot->add_child(std::move(flag));

  // The anemometer: three red cups on arms, one mesh turning as one.
  auto cups = std::make_unique<Spinner>("Anemometer");
  cups->set_position(MAST_P + Vector3(0, 6.65f, 0));
  cups->speed_deg = 120.0f;
  eng::MeshArrays parts;
  const auto add_part = [&parts](eng::MeshArrays part, const Transform3D& t, const Color& c) {
    // Each part carries its colour in the vertices, so iron arms and red cups fit in one mesh
    // under a white material.
    part.colors.assign(part.positions.size(), c);
    parts.append(part, t);
  };
  add_part(eng::PrimitiveMesh::cylinder_arrays(0.03f, 0.03f, 0.28f, 8), at(Vector3(0, -0.12f, 0)), C_IRON);
  add_part(eng::PrimitiveMesh::sphere_arrays(0.05f, 8, 4), Transform3D(), C_IRON);
  for (int k = 0; k < 3; ++k) {
    const float a = float(k) * float(eng::kTau) / 3.0f;
    const Vector3 out(std::sin(a), 0.0f, std::cos(a));
    // Perpendicular to the arm in the plane of rotation: for k = 0 the arm points to +z and the
    // cup's rounded side to +x.
    const Vector3 tangent(std::cos(a), 0.0f, -std::sin(a));
    add_part(eng::PrimitiveMesh::cylinder_arrays(0.012f, 0.012f, 0.34f, 6),
             Transform3D(WorldKit::basis_y_to(out), out * 0.17f), C_IRON);
    add_part(eng::PrimitiveMesh::hemisphere_arrays(0.075f, 10, 4),
             Transform3D(WorldKit::basis_y_to(tangent), out * 0.34f), kCup);
  }
  deco(cups.get(), eng::Mesh::make(std::move(parts)), Transform3D(), Color(1, 1, 1));
  _anemometer = add_child(std::move(cups));
  deco_stick(this, MAST_P + Vector3(0, MAST_H, 0), MAST_P + Vector3(0, 6.62f, 0), 0.02f, C_IRON, 6);

  // The beacon on top, blinking red.
  const Vector3 top = MAST_P + Vector3(0, 6.88f, 0);
  // Kept apart from other glowing pieces: _process rewrites its emission each frame, and the
  // unique mark also makes the baker refuse it.
  _beacon_mat = eng::StandardMaterials::glow(kBeacon, 0.8f);
  _beacon_mat->set_unique(true);
  auto* beacon = make_child<eng::MeshInstance3D>(WorldKit::sphere(0.11f, 10, 5), _beacon_mat, "Beacon");
  beacon->set_position(top);
  beacon->set_cast_shadow(false);
  _beacon = beacon;
  auto* light = make_child<eng::OmniLight3D>("BeaconLight");
  light->set_position(top);
  light->color = kBeacon;
  light->range = 5.0f;
  // The low end of the blink in _process, as is the 0.8 of the beacon's material.
  light->energy = 0.3f;
  _beacon_light = light;
}

// --- cozy corner ---------------------------------------------------------------------------

void Summit::_cozy_corner() {
  // The bench, with snow on its seat and a red mug.
  auto* bench = WorldKit::static_body(this, at(Vector3(1.75f, 0.25f, 2.05f), -20.0f * kDeg),
                                      eng::Shape::box(Vector3(1.25f, 0.5f, 0.45f)));
  bench->set_name("Bench");
  solid(bench, WorldKit::box(Vector3(1.25f, 0.06f, 0.45f)), at(Vector3(0, 0.18f, 0)), LevelBuilder::C_WOOD);
  for (float x : {-0.5f, 0.5f})
    solid(bench, WorldKit::box(Vector3(0.08f, 0.43f, 0.38f)), at(Vector3(x, -0.035f, 0)), LevelBuilder::C_WOOD_DARK);
  deco(bench, WorldKit::box(Vector3(0.7f, 0.04f, 0.34f)), at(Vector3(-0.2f, 0.23f, 0)), C_SNOW);
  solid(bench, WorldKit::cylinder(0.045f, 0.1f, 10), at(Vector3(0.4f, 0.26f, 0.05f)), kMat);

  // The woodpile against the tower, nine logs in rows of 4, 3 and 2.
  const float a = -36.0f * kDeg;
  auto* pile = WorldKit::static_body(this, at(around(a, 0.325f, 2.62f), a), eng::Shape::box(Vector3(1.0f, 0.65f, 0.62f)));
  pile->set_name("Woodpile");
  // One mesh serves all nine logs; their shades come from the colour passed to solid.
  const auto log = WorldKit::cylinder(0.11f, 0.62f, 8);
  const Basis lying(Vector3(1, 0, 0), float(eng::kPi) * 0.5f);
  const int rows[] = {4, 3, 2};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < rows[r]; ++i) {
      const float shade = _rng.randf_range(0.85f, 1.1f);
      // Centres each row: four logs start at -0.345, three at -0.23 and two at -0.115, so the
      // upper rows sit over the gaps of the one below.
      const float x = (float(i) - float(rows[r] - 1) * 0.5f) * 0.23f;
      solid(pile, log, Transform3D(lying, Vector3(x, -0.215f + float(r) * 0.2f, 0)), shaded(LevelBuilder::C_WOOD, shade));
    }
  }
  deco(pile, WorldKit::sphere(0.3f, 10, 5), Transform3D(Basis::from_scale(Vector3(1.1f, 0.25f, 1.0f)), Vector3(0, 0.3f, 0)), C_SNOW);

  // The barrel, with an iron hoop and snow on its lid.
  auto* barrel = WorldKit::static_body(this, at(Vector3(-2.55f, 0.4f, 0.95f)), eng::Shape::cylinder(0.3f, 0.8f));
  barrel->set_name("Barrel");
  solid(barrel, WorldKit::cylinder(0.3f, 0.8f, 12), Transform3D(), LevelBuilder::C_WOOD_DARK);
  deco(barrel, WorldKit::cylinder(0.315f, 0.06f, 12), at(Vector3(0, 0.15f, 0)), C_IRON);
  deco(barrel, WorldKit::cylinder(0.27f, 0.06f, 12), at(Vector3(0, 0.42f, 0)), C_SNOW);
}

// --- snow ----------------------------------------------------------------------------------

void Summit::_snow() {
  auto* snow = make_child<eng::Node3D>("Snow");
  const float keep_clear = 65.0f * kDeg;
  for (int k = 0; k < 12; ++k) {
    const float a = float(k) * 30.0f * kDeg + _rng.randf_range(-0.12f, 0.12f);
    if (std::abs(eng::wrap_angle(a)) < 0.6f) continue;  // the door
    // Removes the drift aimed at 60° whatever its jitter, which moves it by less than 7°; the one
    // at 90° goes only when it lands below about 85°.
    if (std::abs(eng::angle_difference(keep_clear, a)) < 0.35f) continue;
    const float r = _rng.randf_range(0.35f, 0.6f);
    // The scale acts before the turn, so 1.8 stretches the drift along the wall and 0.9 sets its
    // depth across it; centred at height 0, its lower half lies below that level.
    deco(snow, WorldKit::sphere(r, 12, 6), Transform3D(Basis(kUp, a) * Basis::from_scale(Vector3(1.8f, 0.5f, 0.9f)), around(a, 0.0f, 2.45f)), C_SNOW);
  }
}

// --- frames --------------------------------------------------------------------------------

void Summit::_process(double dt) {
  _time += dt;
  const float fdt = float(dt);
  eng::Node3D* pivot = _flag_pivot.get();
  const WindZone* zone = wind.get();
  // Without a wind zone the site still moves: a fixed level and a wind along +x take its place.
  const float level = zone ? zone->level : NO_ZONE_LEVEL;
  Vector3 d(1.0f, 0.0f, 0.0f);
  if (zone && pivot) d = zone->dir_at(pivot->global_position());

  // A zero or purely vertical direction has no heading; atan2 would then answer 0 and pull the
  // flag towards +x.
  if (pivot && (d.x != 0.0f || d.z != 0.0f)) {
    // The yaw that turns the pivot's +x downwind, approached the short way round.
    const float target = std::atan2(-d.z, d.x);
    // At 60 frames a second this covers 2.5 % of the remaining angle per frame, and the clamp
    // keeps a step longer than 0.67 s from overshooting. For wind along +z the target is -90°.
    _flag_yaw = eng::lerp_angle(_flag_yaw, target, eng::clamp01(1.5f * fdt));
    // Sets the world basis from the yaw alone, so the flag stays upright however the summit node
    // is turned; the position is read back unchanged.
    pivot->set_global_transform(Transform3D(Basis(kUp, _flag_yaw), pivot->global_position()));
  }
  // The parameter stays within 0 to 1 in the strongest wind, while the cups' speed below has no
  // such limit.
  if (flag_mat) flag_mat->set_param("wind", eng::clamp01(FLAG_WIND_MIN + FLAG_WIND_SPAN * level));
  if (Spinner* cups = _anemometer.get()) cups->speed_deg = CUPS_DEG_MIN + CUPS_DEG_SPAN * level;
  // For a direction of length 1 the sideways pull grows from 0.25 at level 0 to 2.45 at level 1
  // against a constant lift of 0.35, so strong wind lays the plume flat. The direction is the one
  // at the flag, not at the chimney.
  if (eng::CpuParticles3D* smoke = _smoke.get()) smoke->gravity = Vector3(0.0f, 0.35f, 0.0f) + d * (0.25f + 2.2f * level);

  // Swings between 0 and 1 in about 1.96 s; the light then runs from 0.3 to 1.7 and the bulb's
  // glow from 0.8 to 3.8.
  const float blink = 0.5f + 0.5f * std::sin(3.2f * float(_time));
  if (eng::OmniLight3D* light = _beacon_light.get()) light->energy = 0.3f + 1.4f * blink;
  if (_beacon_mat) _beacon_mat->set_param("emission_energy", 0.8f + 3.0f * blink);
}

}  // namespace tez
