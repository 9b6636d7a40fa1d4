/*
 * Builds the whole level once, in sixteen timed steps, from the sky and ground up to the second
 * mountain. Two seeded random streams shape the layout, so the order and number of draws are part
 * of the result: one draw more or less moves everything drawn after it from the same stream. Steps
 * also depend on each other's results. The mountain only notes its rocks and drips, the route
 * generator then publishes its keep-out zones, and the decoration places what stays clear of them;
 * the caches look up the route's camps and waypoints. The fixture builders at the end hang holds,
 * planks, water and rock bands on walls, mostly through the frame that _wall_basis makes from a
 * wall normal.
 */
#include "world/level_builder.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string_view>

#include "core/gear_catalog.h"
#include "core/toon.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "world/belay_ring.h"
#include "world/biome_decor.h"
#include "world/biome_director.h"
#include "world/campfire.h"
#include "world/checkpoint.h"
#include "world/first_spiral.h"
#include "world/loot_cache.h"
#include "world/spinner.h"
#include "world/spiral_route.h"
#include "world/start_area.h"
#include "world/start_nature.h"
#include "world/vorn2.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;

constexpr float kPi = static_cast<float>(eng::kPi);
constexpr float kTau = static_cast<float>(eng::kTau);
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);

// --- sky and light ---------------------------------------------------------------------------
constexpr Color SKY_TOP{0.3f, 0.55f, 0.93f};
constexpr Color SKY_HORIZON{0.74f, 0.87f, 0.99f};
constexpr Color SKY_GROUND_BOTTOM{0.36f, 0.55f, 0.42f};
constexpr Color FOG{0.76f, 0.87f, 0.98f};
constexpr Color SUN_COLOR{1.0f, 0.95f, 0.86f};
// Pitched 48 degrees down and turned 28 degrees: it lights the front faces seen from the camp.
constexpr Vector3 SUN_DIRECTION{-0.314f, -0.743f, -0.591f};

// --- ground ----------------------------------------------------------------------------------
constexpr int GRASS_PATCHES = 26;
constexpr Color GRASS_LIGHT{0.62f, 0.84f, 0.4f};
constexpr int BANK_STONES = 40;
constexpr float STREAM_Z = 1.6f;
constexpr float PATCH_THICKNESS = 0.01f;
constexpr int PATH_PATCHES = 9;
constexpr float PATH_RADIUS = 1.1f;
// Above the highest grass patch, whose top lies at 0.012 + 25 * 0.0004 = 0.022 m.
constexpr float PATH_TOP = 0.03f;
constexpr Color C_PATH{0.86f, 0.72f, 0.5f};
constexpr Color C_STREAM_BED{0.36f, 0.6f, 0.62f};
constexpr Color C_STREAM_WATER{0.35f, 0.75f, 0.95f, 0.75f};
constexpr float STONE_OUTLINE = 0.012f;

// --- mountain --------------------------------------------------------------------------------
constexpr float CAP_OVERHANG = 0.06f;
constexpr float CAP_THICKNESS = 0.34f;
// Half the thickness is 0.17, so the cap's top stands 0.01 m above the rock's top face and the two
// do not share a plane.
constexpr float CAP_DROP = 0.16f;  // the cap's centre below the tier top
constexpr int FIRST_SNOW_TIER = 4;
constexpr float SNOW_DRIP_DROP = 0.45f;
// The faces of tiers 0 and 1 that look at the start area stay free of rocks.
constexpr float TIER0_CLEAR = 0.55f;
// Both limits are angles in radians to either side of +z: 0.55 is about 31.5 degrees, 0.38 about
// 21.8.
constexpr float TIER1_CLEAR = 0.38f;

// --- ledge decoration ------------------------------------------------------------------------
// The top tier has no next tier: its rocks keep this far from the axis, clear of the summit.
constexpr float TOP_LEDGE_INNER = 4.2f;
// A rock takes at most this share of its ledge's width, and one smaller than MIN_ROCK is left
// out.
constexpr float ROCK_SHARE = 0.32f;
constexpr float MIN_ROCK = 0.3f;
// Beside the route's pieces: the extra reach and the height band of the keep-out test.
constexpr float ROCK_CLEAR = 0.4f;
constexpr float ROCK_CLEAR_DY = 4.0f;
constexpr float DRIP_CLEAR = 0.5f;
constexpr float DRIP_CLEAR_DY = 3.0f;
// A drip is a sphere squashed to a lobe along the face, then turned to it.
constexpr Vector3 DRIP_SCALE{1.6f, 0.55f, 0.5f};

// --- caches ----------------------------------------------------------------------------------
// The search ring of each anchor form (inner, outer; m).
constexpr float POINT_RING[2] = {0.0f, 2.4f};
constexpr float CAMP_RING[2] = {0.0f, 1.6f};
constexpr float WAYPOINT_RING[2] = {1.2f, 2.6f};
// A waypoint cache faces the point this far ahead along the waypoint's yaw.
constexpr float WAYPOINT_AHEAD = 3.0f;
constexpr std::string_view CAMP_PREFIX = "camp:";
constexpr std::string_view WAYPOINT_PREFIX = "wp:";

// --- clouds ----------------------------------------------------------------------------------
constexpr int CLOUDS = 16;
constexpr float CLOUD_TURN_DEG = 0.6f;
constexpr float PUFF_FLATTEN = 0.65f;

// --- fixture builders ------------------------------------------------------------------------
constexpr float TIER1_APOTHEM = 46.0f * 0.95949297f;  // 46 cos(pi / 11)
constexpr Color C_IRON{0.36f, 0.36f, 0.42f};
// The widest pitch allowed: _planks narrows it until a whole number of planks fills the span.
constexpr float PLANK_PITCH = 0.42f;
constexpr float PLANK_GAP = 0.03f;

// A mesh that only decorates and never moves: no outline, no shadow.
eng::MeshInstance3D* decor_mesh(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Transform3D& t,
                                const Color& color) {
  eng::MeshInstance3D* m = WorldKit::add_mesh(parent, std::move(mesh), t, color, 0.0f, false);
  m->set_static(true);
  return m;
}

eng::MeshInstance3D* water_mesh(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Transform3D& t,
                                const Color& color) {
  auto* node = parent->make_child<eng::MeshInstance3D>(std::move(mesh), Toon::water(color), "Water");
  node->set_transform(t);
  node->set_cast_shadow(false);
  node->set_static(true);
  return node;
}

// Appends a mesh in one colour to a vertex-coloured mesh.
void append_colored(eng::MeshArrays& into, eng::MeshArrays part, const Transform3D& t, const Color& color) {
  // One colour per vertex lets parts of different shades share a single mesh and material.
  part.colors.assign(part.positions.size(), color);
  into.append(part, t);
}

void add_shape(eng::Node* body, const eng::Shape& shape, const Transform3D& t = Transform3D()) {
  auto* cs = body->make_child<eng::CollisionShape>("CollisionShape", shape);
  cs->set_transform(t);
}

}  // namespace

LevelBuilder::LevelBuilder(std::string name) : eng::Node3D(std::move(name)) {}

// Defined where SpiralRoute and Vorn2 are complete types, which the owning pointers need to delete
// them.
LevelBuilder::~LevelBuilder() = default;

float LevelBuilder::tier_top_radius(int i) {
  // The index is not checked, so i must name an existing tier. Tier 0 has upright faces and keeps
  // its radius; the others change by the factor TAPER toward the top.
  const Tier& t = TIERS[static_cast<std::size_t>(i)];
  return i == 0 ? t.radius : t.radius * TAPER;
}

eng::Vector3 LevelBuilder::center_near(const Vector3& point) {
  return Vorn2::is_near(point) ? Vorn2::CENTER : MOUNTAIN_CENTER;
}

bool LevelBuilder::_blocked(const Vector3& p, float extent, float dy) const {
  // Without a route nothing is blocked, so a test made before the generator exists lets everything
  // through.
  if (!spiral) return false;
  for (const SpiralRoute::Keepout& k : spiral->keepouts) {
    // Height is a band, not part of the distance: with dy 4 a zone 5 m below p is ignored even
    // when it lies straight underneath. The distance after this is level only.
    if (std::abs(k.point.y - p.y) > dy) continue;
    const float dx = k.point.x - p.x;
    const float dz = k.point.z - p.z;
    if (std::sqrt(dx * dx + dz * dz) < k.radius + extent) return true;
  }
  return false;
}

void LevelBuilder::_ready() {
  // A second _ready, for instance after the node is taken out and put back, must not build the
  // level twice.
  if (_built) return;
  _built = true;
  _build();
}

void LevelBuilder::_build() {
  auto clock = std::chrono::steady_clock::now();
  // Closes a step: its time goes to step_seconds.
  auto done = [&](int step) {
    const auto now = std::chrono::steady_clock::now();
    // Steps are numbered from 1, so step 1 lands in element 0. The clock restarts after each step,
    // so a step is charged only with the time since the previous done.
    step_seconds[static_cast<std::size_t>(step - 1)] += std::chrono::duration<double>(now - clock).count();
    clock = now;
  };
  _rng.seed(SEED);
  done(1);
  // The distance from the axis to the middle of a flat side, not to a corner. It gives the front
  // cliff because tier 0 is turned so that one side faces +z.
  cliff_z = MOUNTAIN_CENTER.z + TIERS[0].radius * std::cos(kPi / static_cast<float>(TIERS[0].sides));
  done(2);
  _env = eng::Handle<eng::Node3D>(_group("Environment"));
  _route = eng::Handle<eng::Node3D>(_group("Route_FirstAscent"));
  _decor = eng::Handle<eng::Node3D>(_group("Decor"));
  done(3);
  _build_sky();
  done(4);
  _build_ground();
  done(5);
  _build_mountain();
  done(6);
  // The start area, builder by builder.
  StartArea start(*this);
  start.boulder();
  start.bars();
  start.deck();
  start.cliff_and_roof();
  start.first_shelf();
  start.training_bars();
  start.base_camp();
  start.mine_and_scaffold();
  StartNature(*this).build();
  done(7);
  _build_clouds();
  done(8);
  // The holds, wet drops and planks of FirstSpiral draw from this stream, so it has to be seeded
  // before them for the layout to repeat. The pillar's strata there still go on with _rng.
  _rng2.seed(SEED2);
  done(9);
  // Uses the same StartArea as step 7, so start has to live until practice has run.
  start.cliff_ring();
  FirstSpiral(*this).build();
  start.practice();
  done(10);
  // The route generator, kept in `spiral`.
  spiral = std::make_unique<SpiralRoute>(*this);
  // From here on the keep-out zones, camps and waypoints can be looked up; the next two steps rely
  // on them.
  spiral->build();
  done(11);
  // Placed only now, because the rocks and drips noted by _build_mountain have to be tested
  // against the route's keep-out zones.
  _build_ledge_decor();
  done(12);
  _build_caches();
  done(13);
  // Biome decoration; its counts stay in decor_stats.
  {
    BiomeDecor decor(*this);
    decor.build();
    // The counts are moved out because decor ends with this block.
    decor_stats = std::move(decor.placed);
  }
  done(14);
  // The height-zone director "BiomeDirector", kept in `biome`.
  {
    auto director = std::make_unique<BiomeDirector>();
    // The environment and the sun come from _build_sky. Both are handed over before the director
    // joins the scene, so they are already set when it starts.
    director->world_env = world_env;
    director->sun = sun_light;
    biome = eng::Handle<BiomeDirector>(add_child(std::move(director)));
  }
  done(15);
  // The second mountain, kept in `vorn2`.
  vorn2 = std::make_unique<Vorn2>(*this);
  vorn2->build();
  done(16);
}

// --- sky, light and ground -------------------------------------------------------------------

void LevelBuilder::_build_sky() {
  auto* env = _env->make_child<eng::WorldEnvironment>("WorldEnvironment");
  eng::Environment& e = env->environment;
  e.background = eng::Environment::Background::SKY;
  e.sky.top_color = SKY_TOP;
  e.sky.horizon_color = SKY_HORIZON;
  e.sky.curve = 0.13f;
  e.sky.ground_bottom_color = SKY_GROUND_BOTTOM;
  e.sky.ground_horizon_color = SKY_HORIZON;
  e.sky.sun_angle_max_degrees = 25.0f;
  e.ambient_from_sky = true;
  e.ambient_energy = 0.75f;
  e.tonemap = eng::Environment::Tonemap::FILMIC;
  e.exposure = 1.05f;
  e.glow_enabled = true;
  e.glow_intensity = 0.35f;
  e.glow_bloom = 0.04f;
  e.fog_enabled = true;
  e.fog_color = FOG;
  e.fog_density = 0.0018f;
  e.fog_sky_affect = 0.25f;
  e.fog_aerial_perspective = 0.35f;
  e.adjustment_enabled = true;
  e.saturation = 1.15f;
  // Kept, like the sun below, for the biome director, which is given both handles in step 15.
  world_env = eng::Handle<eng::WorldEnvironment>(env);

  auto* sun = _env->make_child<eng::DirectionalLight3D>("Sun");
  sun->color = SUN_COLOR;
  sun->energy = 1.4f;
  sun->shadow_enabled = true;
  sun->shadow_max_distance = 120.0f;
  sun->shadow_blend_splits = true;
  // The light is not moved from its parent's origin, so the direction vector itself can serve as
  // the point to look at.
  sun->look_at(SUN_DIRECTION);
  sun_light = eng::Handle<eng::DirectionalLight3D>(sun);
}

void LevelBuilder::_build_ground() {
  // A box 2 m thick centred at -1 has its top at y = 0. The disc is a child of this body, so its
  // 0.9 counts from there: -1 + 0.9 + 0.1 = 0.
  auto* ground = WorldKit::static_body(_env.get(), WorldKit::xf(Vector3(0.0f, -1.0f, 0.0f)),
                                       eng::Shape::box(Vector3(900.0f, 2.0f, 900.0f)));
  ground->set_name("Ground");
  // The grass disc's top lies at y = 0.
  auto* disc = WorldKit::add_mesh(ground, WorldKit::cylinder(380.0f, 0.2f, 48), WorldKit::xf(Vector3(0.0f, 0.9f, 0.0f)),
                                  C_GRASS);
  disc->set_static(true);

  // Ground patches lie a fraction of a millimetre apart: rather than leave their order to the
  // depth buffer, which cannot tell them apart from a few tens of metres on, they make one
  // mesh drawn after the ground without writing depth, each patch over the ones before it.
  eng::MeshArrays patches;
  for (int i = 0; i < GRASS_PATCHES; ++i) {
    const float x = _rng.randf_range(-90.0f, 90.0f);
    const float z = _rng.randf_range(-20.0f, 90.0f);
    const float radius = _rng.randf_range(4.0f, 14.0f);
    const float c = _rng.randf();
    // The blend is drawn only when c is above 0.4, so a light patch takes five draws and a dark
    // one four. Drawing it in both cases would shift everything that follows in the stream.
    const Color color = c > 0.4f ? C_GRASS.lerp(GRASS_LIGHT, _rng.randf()) : C_GRASS.darkened(0.12f);
    // Each patch lies 0.4 mm above the one before, in the same order as they are drawn.
    const float top = 0.012f + 0.0004f * static_cast<float>(i);
    append_colored(patches, eng::PrimitiveMesh::cylinder_arrays(radius, radius, PATCH_THICKNESS, 14),
                   WorldKit::xf(Vector3(x, top - PATCH_THICKNESS * 0.5f, z)), color);
  }
  // The path runs from z = 19 to 19 - 1.25 * 8 = 9 and sways up to 1.2 m to either side.
  // Neighbouring centres are at most about 1.5 m apart, less than the 2.2 m diameter, so the
  // patches overlap without a gap.
  for (int i = 0; i < PATH_PATCHES; ++i) {
    const float f = static_cast<float>(i);
    append_colored(patches, eng::PrimitiveMesh::cylinder_arrays(PATH_RADIUS, PATH_RADIUS, PATCH_THICKNESS, 14),
                   WorldKit::xf(Vector3(1.2f * std::sin(0.7f * f), PATH_TOP - PATCH_THICKNESS * 0.5f, 19.0f - 1.25f * f)),
                   C_PATH);
  }
  // The depth and priority settings go on a copy, so they cannot reach other meshes that may use
  // the same material.
  auto patch_material = Toon::material(Color(1.0f, 1.0f, 1.0f), 0.0f, WorldKit::ENV_RIM)->duplicate();
  patch_material->depth_write = false;
  patch_material->render_priority = 1;
  auto* patch_node = _decor->make_child<eng::MeshInstance3D>(eng::Mesh::make(std::move(patches)), patch_material,
                                                             "GroundPatches");
  patch_node->set_cast_shadow(false);
  patch_node->set_static(true);

  // The stream: scenery only, it does nothing to climbers.
  auto* bed = decor_mesh(_decor.get(), WorldKit::box(Vector3(140.0f, 0.02f, 7.5f)), WorldKit::xf(Vector3(0.0f, 0.04f, STREAM_Z)),
                         C_STREAM_BED);
  bed->set_name("StreamBed");
  // The bed's top lies at 0.05 m and the water's underside at 0.06 m, so they do not share a
  // plane. The bed is half a metre wider on each side and shows as a rim.
  auto* water = water_mesh(_decor.get(), WorldKit::box(Vector3(140.0f, 0.02f, 6.5f)),
                           WorldKit::xf(Vector3(0.0f, 0.07f, STREAM_Z)), C_STREAM_WATER);
  water->set_name("Stream");

  // Bank stones on both sides of the stream; the ones on the camp's path are dropped. One
  // vertex-coloured mesh, as each stone has its own shade.
  eng::MeshArrays stones;
  for (int i = 0; i < BANK_STONES; ++i) {
    const float x = _rng.randf_range(-40.0f, 40.0f);
    const float d = _rng.randf_range(3.2f, 4.0f);
    const float z = i % 2 == 0 ? STREAM_Z - d : STREAM_Z + d;
    // On the camp side z is 1.6 + d, so within 6 m of the middle a stone goes when d is above 3.4.
    // It is dropped before its size, turn and shade are drawn, so it uses two draws instead of
    // five.
    if (std::abs(x) < 6.0f && z > 5.0f) continue;
    const float size = _rng.randf_range(0.2f, 0.5f);
    const float turn = _rng.randf() * 360.0f;
    const float dark = _rng.randf() * 0.2f;
    append_colored(stones, WorldKit::faceted(*WorldKit::sphere(size, 6, 3))->arrays(),
                   WorldKit::xf(Vector3(x, 0.05f, z), Vector3(0.0f, turn, 0.0f)), C_STONE.darkened(dark));
  }
  stones.generate_smooth_normals();
  auto* stone_node = _decor->make_child<eng::MeshInstance3D>(eng::Mesh::make(std::move(stones)),
                                                             Toon::material(Color(1.0f, 1.0f, 1.0f), STONE_OUTLINE,
                                                                            WorldKit::PROP_RIM),
                                                             "BankStones");
  stone_node->set_cast_shadow(false);
  stone_node->set_static(true);
}

// --- the main mountain -----------------------------------------------------------------------

void LevelBuilder::_build_mountain() {
  // Tier bodies become children of this node, so their positions count from the mountain's centre.
  // Rocks and drips are only written to lists here; _build_ledge_decor turns them into bodies once
  // the route is known.
  auto* mountain = _group("Mountain");
  mountain->set_position(MOUNTAIN_CENTER);
  _mountain = eng::Handle<eng::Node3D>(mountain);
  tier_yaw.clear();
  tier_base.clear();
  _ledge_rocks.clear();
  _snow_drips.clear();

  float y = 0.0f;
  for (int i = 0; i < TIER_COUNT; ++i) {
    const Tier& tier = TIERS[static_cast<std::size_t>(i)];
    const float top = tier_top_radius(i);
    const float sides = static_cast<float>(tier.sides);
    float yaw = -kPi / sides;
    if (i >= 1) {
      // Tier 1 makes this draw too but keeps its fixed yaw. Its front side must face +z, as
      // _tier1_face_z assumes, while skipping the draw would change every later tier and rock.
      const float drawn = _rng.randf() * kTau;
      if (i >= 2) yaw = drawn;
    }
    tier_yaw.push_back(yaw);
    tier_base.push_back(y);

    _tier_body(mountain, i, tier, top, yaw, y);

    if (i >= FIRST_SNOW_TIER) {
      // The distance from the axis to the middle of a side at the tier's top, where the drips
      // hang.
      const float f = top * std::cos(kPi / sides);
      for (int k = 0; k < tier.sides; ++k) {
        const float size = _rng.randf_range(1.2f, 2.2f);
        // Corners lie at whole steps from yaw, so the half step gives the middle of a side. With 8
        // sides and yaw 0 the first drips are at 22.5 and 67.5 degrees.
        const float a = yaw + (static_cast<float>(k) + 0.5f) * kTau / sides;
        _snow_drips.push_back({i, a, size,
                               Vector3(f * std::sin(a), y + tier.height - SNOW_DRIP_DROP, f * std::cos(a)), tier.cap});
      }
    }

    const Color rock_color = tier.rock.darkened(0.08f);
    for (int r = 0; r < 6 + i; ++r) {
      const float a = _rng.randf() * kTau;
      // This test comes before the other draws and the one for tier 1 after them: a rock rejected
      // on tier 0 costs one draw, on tier 1 four. Moving either test changes the layout of all
      // that follows.
      if (i == 0 && std::abs(eng::wrap_angle(a)) < TIER0_CLEAR) continue;
      // Rocks shrink by 6% of the drawn size per tier: on tier 5 the factor is 1 - 0.3 = 0.7.
      const float s = _rng.randf_range(1.0f, 2.6f) * (1.0f - 0.06f * static_cast<float>(i));
      const float tilt = _rng.randf() * 40.0f;
      const float turn = _rng.randf() * 360.0f;
      if (i == 1 && std::abs(eng::wrap_angle(a)) < TIER1_CLEAR) continue;
      _ledge_rocks.push_back({i, a, s, Vector3(tilt, turn, 0.0f), rock_color});
    }
    y += tier.height;
  }
}

eng::StaticBody* LevelBuilder::_tier_body(eng::Node* parent, int index, const Tier& tier, float top_radius, float yaw,
                                          float y) {
  auto body = std::make_unique<eng::StaticBody>("Tier" + std::to_string(index));
  body->set_collision_layer(PhysLayers::ENVIRONMENT);
  body->set_collision_mask(0);
  // The prism is centred on its own origin, so the body stands half a height above the tier's
  // base: a tier 14 m high that starts at 12 m has its centre at 19 m.
  body->set_transform(Transform3D(Basis(kUp, yaw), Vector3(0.0f, y + tier.height * 0.5f, 0.0f)));
  eng::StaticBody* b = parent->add_child(std::move(body));
  // The plain prism gives the collider and a faceted copy of it the picture, so what is touched
  // matches what is seen.
  const auto prism = WorldKit::cylinder(tier.radius, tier.height, tier.sides, top_radius);
  add_shape(b, WorldKit::convex_shape(*prism));
  auto* rock = WorldKit::add_mesh(b, WorldKit::faceted(*prism), Transform3D(), tier.rock);
  rock->set_name("Rock");
  const auto cap = WorldKit::cylinder(top_radius + CAP_OVERHANG, CAP_THICKNESS, tier.sides);
  const Transform3D cap_at = WorldKit::xf(Vector3(0.0f, tier.height * 0.5f - CAP_DROP, 0.0f));
  // The cap needs its own shape because it juts out 0.06 m beyond the rock's rim.
  add_shape(b, WorldKit::convex_shape(*cap), cap_at);
  auto* cap_mesh = WorldKit::add_mesh(b, WorldKit::faceted(*cap), cap_at, tier.cap);
  cap_mesh->set_name("Cap");
  for (eng::MeshInstance3D* m : {rock, cap_mesh}) {
    m->set_static(true);
    m->set_occluder(true);
  }
  return b;
}

// --- clouds ----------------------------------------------------------------------------------

void LevelBuilder::_build_clouds() {
  // The node sits on the mountain's axis and the puffs are placed relative to it, so turning this
  // one node carries all the clouds around the peak.
  auto* clouds = _decor->make_child<Spinner>("Clouds");
  clouds->speed_deg = CLOUD_TURN_DEG;
  clouds->set_position(MOUNTAIN_CENTER);
  std::vector<Transform3D> puffs;
  for (int k = 0; k < CLOUDS; ++k) {
    // Each cloud has a sector of tau / 16, about 0.39 rad, and moves at most 0.3 rad into it, so
    // the clouds keep their order around the mountain.
    const float a = static_cast<float>(k) * kTau / static_cast<float>(CLOUDS) + _rng.randf() * 0.3f;
    const float distance = _rng.randf_range(70.0f, 150.0f);
    const float height = _rng.randf_range(45.0f, 140.0f);
    const float turn = _rng.randf() * kTau;
    // Gives 4 to 7 puffs.
    const int count = 4 + static_cast<int>(_rng.next_u32() % 4u);
    const Transform3D cloud(Basis(kUp, turn), Vector3(distance * std::sin(a), height, distance * std::cos(a)));
    for (int j = 0; j < count; ++j) {
      const float r = _rng.randf_range(4.0f, 8.0f);
      const float up = _rng.randf_range(-1.0f, 2.0f);
      const float across = _rng.randf_range(-2.0f, 2.0f);
      // count / 2 is a whole-number division: five puffs get steps -2 to 2, four get -2 to 1. The
      // step is scaled by the puff's own radius, so large puffs lie further out.
      const Vector3 at(static_cast<float>(j - count / 2) * 0.9f * r, up, across);
      puffs.push_back(cloud * Transform3D(Basis::from_scale(Vector3(r, r * PUFF_FLATTEN, r)), at));
    }
  }
  // The sphere has radius 1, so the scale in each transform is the puff's radius in metres. One
  // multimesh draws them all.
  auto multimesh = eng::MultiMesh::make(WorldKit::sphere(1.0f, 12, 6));
  multimesh->set_instances(std::move(puffs));
  auto* node = clouds->make_child<eng::MultiMeshInstance3D>(multimesh, Toon::material(Color(1.0f, 1.0f, 1.0f), 0.0f,
                                                                                      WorldKit::ENV_RIM),
                                                            "Puffs");
  node->set_cast_shadow(false);
}

// --- ledge decoration ------------------------------------------------------------------------

void LevelBuilder::_build_ledge_decor() {
  // The route decides the ledge widths and the keep-out zones, so without it no rock or drip is
  // placed.
  if (!spiral || !_decor) return;
  const SpiralRoute& route = *spiral;
  const int top = static_cast<int>(route.tiers.size()) - 1;
  for (const LedgeRock& rock : _ledge_rocks) {
    if (rock.tier < 0 || rock.tier > top) continue;
    SpiralRoute::LedgeRadii ledge = route.ledge_radii(rock.tier, rock.a);
    if (rock.tier == top) ledge.inner = TOP_LEDGE_INNER;
    // A 2 m rock on a ledge 4 m wide is cut to 0.32 * 4 = 1.28 m. On a ledge 0.9 m wide the limit
    // is 0.288 m, below MIN_ROCK, and the rock is left out.
    const float s = std::min(rock.s, ROCK_SHARE * (ledge.outer - ledge.inner));
    if (s < MIN_ROCK) continue;
    // Against the next tier's foot; on the top tier near the rim.
    const float r = rock.tier < top ? ledge.inner + 0.45f * s : ledge.outer - 1.3f * s;
    // With its centre 0.3 s above the ledge the rock is sunk by 0.7 of its radius, so it looks
    // grown in rather than set down.
    const Vector3 centre =
        MOUNTAIN_CENTER + Vector3(r * std::sin(rock.a), route.top_y(rock.tier) + 0.3f * s, r * std::cos(rock.a));
    if (_blocked(centre, s + ROCK_CLEAR, ROCK_CLEAR_DY)) continue;
    // One coarse sphere serves as both collider and mesh source, so the hull a climber touches
    // follows the facets.
    const auto sphere = WorldKit::sphere(s, 6, 4);
    auto* body = WorldKit::static_body(_decor.get(), WorldKit::xf(centre, rock.rot_deg), WorldKit::convex_shape(*sphere));
    body->set_name("LedgeRock");
    WorldKit::add_mesh(body, WorldKit::faceted(*sphere), Transform3D(), rock.color)->set_static(true);
  }
  for (const SnowDrip& drip : _snow_drips) {
    const Vector3 centre = MOUNTAIN_CENTER + drip.pos;
    // DRIP_SCALE.x is the largest of the three factors, so the keep-out test uses the lobe's full
    // half width along the face.
    if (_blocked(centre, DRIP_SCALE.x * drip.size + DRIP_CLEAR, DRIP_CLEAR_DY)) continue;
    // The scale applies first, in the drip's own axes, and the turn after it. The other way round
    // would squash the lobe along world axes.
    const Basis frame = Basis(kUp, drip.a) * Basis::from_scale(DRIP_SCALE);
    const auto sphere = WorldKit::sphere(drip.size, 6, 3);
    std::vector<Vector3> hull;
    hull.reserve(sphere->arrays().positions.size());
    // The scale and turn are worked into the hull's points, so the body itself keeps a plain,
    // unscaled transform. The mesh below gets the same frame to match.
    for (const Vector3& v : sphere->arrays().positions) hull.push_back(frame.xform(v));
    auto* body = WorldKit::static_body(_decor.get(), Transform3D(Basis(), centre), eng::Shape::convex_hull(std::move(hull)));
    body->set_name("SnowDrip");
    decor_mesh(body, WorldKit::faceted(*sphere), Transform3D(frame, Vector3(0.0f)), drip.color);
  }
}

// --- caches ----------------------------------------------------------------------------------

std::optional<LevelBuilder::CacheSpot> LevelBuilder::_cache_spot(const GearCache& row, const SpiralRoute* route) {
  // An anchor has one of three forms: a position, "camp:" with a tier number, or "wp:" with a
  // waypoint name. An empty result makes _build_caches leave the cache out.
  if (row.anchor_is_position)
    return CacheSpot{row.anchor_position, CACHE_FACE_TO, POINT_RING[0], POINT_RING[1]};
  const std::string_view text = row.anchor_text;
  if (text.starts_with(CAMP_PREFIX)) {
    const std::string_view number = text.substr(CAMP_PREFIX.size());
    int tier = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), tier);
    // The whole rest of the text has to be a number: "camp:3a" stops at the a and is refused, and
    // so is "camp:" with nothing after it.
    if (error != std::errc() || end != number.data() + number.size()) {
      eng::Log::warning("Тайник %s: непонятная привязка «%s»", row.id, text);
      return std::nullopt;
    }
    const SpiralRoute::CampRecord* camp = route ? route->camp_record(tier) : nullptr;
    // A tier without a camp, or no route at all, leaves the cache out without a warning; a badly
    // written number was reported above.
    if (!camp) return std::nullopt;
    return CacheSpot{camp->chest, camp->face, CAMP_RING[0], CAMP_RING[1]};
  }
  if (text.starts_with(WAYPOINT_PREFIX)) {
    const std::string_view name = text.substr(WAYPOINT_PREFIX.size());
    const SpiralRoute::Waypoint* wp = route ? route->find_waypoint(name) : nullptr;
    if (!wp) {
      eng::Log::warning("Тайник %s: нет точки маршрута «%s»", row.id, name);
      return std::nullopt;
    }
    const Vector3 anchor = wp->pos - Vector3(0.0f, WAYPOINT_LIFT, 0.0f);
    // Yaw 0 looks along -z, so the cache then faces the point 3 m from its anchor toward -z. At
    // yaw pi / 2 it looks along -x.
    const Vector3 ahead(-std::sin(wp->yaw), 0.0f, -std::cos(wp->yaw));
    // The ring starts at 1.2 m, so the search leaves the spot of the waypoint itself free.
    return CacheSpot{anchor, anchor + WAYPOINT_AHEAD * ahead, WAYPOINT_RING[0], WAYPOINT_RING[1]};
  }
  eng::Log::warning("Тайник %s: непонятная привязка «%s»", row.id, text);
  return std::nullopt;
}

void LevelBuilder::_build_caches() {
  eng::Node3D* finds = _group("Finds");
  _finds = eng::Handle<eng::Node3D>(finds);
  for (const GearCache& row : GearCatalog::CACHES) {
    const std::optional<CacheSpot> spot = _cache_spot(row, spiral.get());
    if (!spot) continue;
    auto cache = std::make_unique<LootCache>(std::string(row.id));
    cache->cache_id = row.id;
    cache->item_id = row.item;
    cache->kind = row.kind;
    cache->where = row.where;
    cache->anchor = spot->anchor;
    cache->face_to = spot->face_to;
    cache->search_min = spot->search_min;
    cache->search_max = spot->search_max;
    // The cache starts at its anchor. All its fields are filled before add_child, since joining
    // the scene may already make it read them.
    cache->set_position(spot->anchor);
    finds->add_child(std::move(cache));
  }
}

// --- fixture builders ------------------------------------------------------------------------

eng::Node3D* LevelBuilder::_group(const std::string& name) { return make_child<eng::Node3D>(name); }

BelayRing* LevelBuilder::_ring(eng::Node* parent, const std::string& title, const Vector3& point,
                               const Vector3& normal, const Vector3& spawn, float yaw) {
  auto ring = std::make_unique<BelayRing>("BelayRing");
  ring->ring_name = title;
  ring->spawn_point = spawn;
  ring->spawn_yaw = yaw;
  // The ring's local z points out of the wall. The normal may have any length, as _wall_basis
  // brings it to 1.
  ring->set_transform(Transform3D(_wall_basis(normal), point));
  return parent->add_child(std::move(ring));
}

Checkpoint* LevelBuilder::_checkpoint(const std::string& title, const Vector3& position, const Vector3& size) {
  eng::Node3D* parent = _route.get();
  // Before the route group exists, or once it is gone, the checkpoint and its flag go under the
  // level itself.
  if (!parent) parent = this;
  auto made = std::make_unique<Checkpoint>("Checkpoint");
  made->checkpoint_name = title;
  made->size = size;
  made->set_position(position);
  Checkpoint* cp = parent->add_child(std::move(made));
  // The flag on its pole stands just inside the box's +x edge, its tip pointing away along +x.
  auto* flag = parent->make_child<eng::Node3D>("Flag");
  flag->set_position(position + Vector3(0.5f * size.x - 0.3f, 0.0f, 0.0f));
  WorldKit::add_mesh(flag, WorldKit::cylinder(0.04f, 2.2f, 8), Transform3D(Vector3(0.0f, 1.1f, 0.0f)),
                     Color(0.85f, 0.85f, 0.88f), 0.01f);
  // The prism's tip points up; a turn of -90 degrees about z lays it along +x. Its 0.7 m then run
  // from 0.01 to 0.71, so the cloth starts inside the pole, whose radius is 0.04.
  auto* cloth = WorldKit::add_mesh(flag, eng::PrimitiveMesh::prism(Vector3(0.5f, 0.7f, 0.03f)),
                                   Transform3D(Basis(Vector3(0.0f, 0.0f, 1.0f), -0.5f * kPi), Vector3(0.36f, 1.9f, 0.0f)),
                                   Color(0.7f, 0.7f, 0.72f), Checkpoint::FLAG_OUTLINE);
  cp->flag_mesh = eng::Handle<eng::MeshInstance3D>(cloth);
  return cp;
}

eng::Basis LevelBuilder::_wall_basis(const Vector3& normal) {
  const float len = glm::length(normal);
  // A normal of no length is taken as +z rather than divided by zero.
  const Vector3 z = len > 1e-6f ? normal / len : Vector3(0.0f, 0.0f, 1.0f);
  Vector3 x = glm::cross(kUp, z);
  // A floor or ceiling has no level direction: world x serves.
  x = glm::dot(x, x) < 1e-6f ? Vector3(1.0f, 0.0f, 0.0f) : glm::normalize(x);
  // The axes are x level along the wall, y up the wall and z out of it. Normal (0, 0, 1) gives the
  // world axes; a floor's normal (0, 1, 0) gives x = (1, 0, 0) and y = (0, 0, -1).
  const Vector3 y = glm::cross(z, x);
  return Basis(x, y, z);
}

eng::MeshInstance3D* LevelBuilder::_glow(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh,
                                         const Transform3D& transform, const Color& color, float energy) {
  auto* node = parent->make_child<eng::MeshInstance3D>(std::move(mesh), Toon::glow(color, energy), "Glow");
  node->set_transform(transform);
  // The light comes from the object itself, so it should not darken the ground around it.
  node->set_cast_shadow(false);
  return node;
}

eng::Shape LevelBuilder::_cyl_shape(float radius, float height) { return eng::Shape::cylinder(radius, height); }

eng::Shape LevelBuilder::_sphere_shape(float radius) { return eng::Shape::sphere(radius); }

float LevelBuilder::_tier1_face_z(float y) {
  // t is 0 at the first shelf and 1 at the second; at 19 m it is 0.5. These heights and the
  // apothem are written out here, not read from TIERS, so a change to tier 1 has to be repeated in
  // this function and in _tier1_normal.
  const float t = (y - 12.0f) / 14.0f;
  return MOUNTAIN_CENTER.z + eng::lerp(TIER1_APOTHEM, TAPER * TIER1_APOTHEM, t);
}

eng::Vector3 LevelBuilder::_tier1_normal() {
  // The face moves in by TIER1_APOTHEM * (1 - TAPER) while it rises 14 m. Swapping these two
  // amounts gives a vector square to the slope, pointing out and slightly up.
  return glm::normalize(Vector3(0.0f, TIER1_APOTHEM * (1.0f - TAPER), 14.0f));
}

eng::Vector3 LevelBuilder::_f1(float x, float y) { return Vector3(x, y, _tier1_face_z(y)); }

Hold* LevelBuilder::_sloper(eng::Node* parent, const Vector3& point, const Vector3& normal, float radius) {
  // The hold's roll comes from _rng2, so adding or reordering slopers changes the holds and planks
  // built after them.
  Hold* hold = WorldKit::hold(parent, Hold::Kind::SLOPER, point, normal, C_SLOPER, _rng2, radius);
  WorldKit::recolor(hold, C_SLOPER, WorldKit::OUTLINE_HOLD, 0.35f, 0.3f);
  return hold;
}

Hold* LevelBuilder::_bracket(eng::Node* parent, const Vector3& a, const Vector3& b, const Vector3& normal) {
  const Vector3 n = glm::normalize(normal);
  // The bar's axis is 0.12 m off the wall and its radius 0.055, which leaves 0.065 m behind it for
  // the fingers. The cast is unchecked, so beam has to return a Hold for these arguments.
  auto* hold = static_cast<Hold*>(WorldKit::beam(parent, a + 0.12f * n, b + 0.12f * n, 0.055f, C_WOOD, true,
                                                 WorldKit::OUTLINE_HOLD, false));
  const Basis wall = _wall_basis(n);
  const Vector3 down = -wall.column(1);
  auto block = WorldKit::box(Vector3(0.07f, 0.16f, 0.15f));
  auto bolt = WorldKit::sphere(0.025f, 6, 3);
  for (const Vector3& end : {a, b}) {
    // The block is 0.15 m deep and centred 0.07 m out, so its back sinks 5 mm into the wall and no
    // gap shows.
    decor_mesh(parent, block, Transform3D(wall, end + 0.07f * n + 0.06f * down), C_WOOD_DARK);
    decor_mesh(parent, bolt, Transform3D(wall, end + 0.15f * n + 0.1f * down), C_IRON);
  }
  return hold;
}

Hold* LevelBuilder::_wet_stone(eng::Node* parent, const Vector3& point, const Vector3& normal) {
  const Vector3 n = glm::normalize(normal);
  Hold* hold = WorldKit::hold(parent, Hold::Kind::KNOB, point, n, C_WET, _rng2);
  // slide_speed is not set here, so a grip slides at the rate of the SLIPPERY row, 0.075 m/s.
  hold->surface = Hold::Surface::SLIPPERY;
  WorldKit::recolor(hold, C_WET, WorldKit::OUTLINE_HOLD, 0.9f, 0.35f);
  const Basis wall = _wall_basis(n);
  const Vector3 right = wall.column(0);
  const Vector3 down = -wall.column(1);
  // The dark stain is centred 6 mm out and 4 mm thick, so its back clears the wall by 4 mm. It
  // reaches from 0.07 to 0.57 m below the stone.
  decor_mesh(parent, WorldKit::box(Vector3(0.36f, 0.5f, 0.004f)), Transform3D(wall, point + 0.32f * down + 0.006f * n),
             C_WET_ROCK);
  auto drop = WorldKit::sphere(0.028f, 6, 3);
  for (float below : {0.2f, 0.36f}) {
    // Two draws per stone on top of those of the hold. They shift later holds and planks too,
    // although the drops are only decoration.
    const float side = _rng2.randf_range(-0.08f, 0.08f);
    water_mesh(parent, drop, Transform3D(wall, point + below * down + side * right + 0.03f * n),
               C_WATER.lightened(0.2f));
  }
  return hold;
}

Hold* LevelBuilder::_wet_log(eng::Node* parent, const Vector3& a, const Vector3& b, const Vector3& normal, float slide) {
  const Vector3 n = glm::normalize(normal);
  // With a radius of 0.1 m the log hangs 0.07 m clear of the wall. The points a and b lie on the
  // wall itself and are used again for the pins.
  const Vector3 la = a + 0.17f * n;
  const Vector3 lb = b + 0.17f * n;
  auto* hold = static_cast<Hold*>(WorldKit::beam(parent, la, lb, 0.1f, C_WET_LOG, true, WorldKit::OUTLINE_HOLD, false));
  hold->surface = Hold::Surface::SLIPPERY;
  // Replaces the 0.075 m/s of the SLIPPERY row; a negative slide would bring the row's rate back.
  hold->slide_speed = slide;
  WorldKit::recolor(hold, C_WET_LOG, WorldKit::OUTLINE_HOLD, 0.85f, 0.3f);

  const Vector3 along = lb - la;
  const Basis log_basis = WorldKit::basis_y_to(along);
  // Light end caps: the cut wood shows at both ends.
  auto cap = WorldKit::cylinder(0.095f, 0.02f, 10);
  for (const Vector3& end : {la, lb}) {
    // Points away from the log's middle at either end, so each cap stands out beyond its own end.
    // The ends must differ, or there is no direction to normalise.
    const Vector3 out = glm::normalize(end - (la + lb) * 0.5f);
    decor_mesh(parent, cap, Transform3D(log_basis, end + 0.005f * out), C_WET_LOG.lightened(0.35f));
  }
  // Moss on top, iron pins into the wall, drops hanging underneath.
  auto moss = WorldKit::sphere(1.0f, 6, 3);
  for (float t : {0.22f, 0.5f, 0.78f}) {
    // The moss is centred inside the log, 0.085 m above its axis, and half its height is 0.035, so
    // about 2 cm of it shows above the wood.
    const Vector3 at = la + along * t + kUp * 0.085f;
    decor_mesh(parent, moss, Transform3D(Basis::from_scale(Vector3(0.1f, 0.035f, 0.1f)), at), C_MOSS);
  }
  for (float t : {0.15f, 0.85f}) {
    // The same share t on the wall line and on the log makes each pin run straight out of the
    // wall.
    const Vector3 wall_point = a + (b - a) * t;
    WorldKit::stick(parent, wall_point, la + along * t, 0.018f, C_IRON, 0.0f, 6)->set_cast_shadow(false);
  }
  // A drop of radius 0.025 m hung 0.13 m below the axis leaves 5 mm between it and the log.
  auto drop = WorldKit::sphere(0.025f, 6, 3);
  for (float t : {0.2f, 0.4f, 0.6f, 0.8f})
    water_mesh(parent, drop, Transform3D(Basis(), la + along * t - kUp * 0.13f), C_WATER.lightened(0.2f));
  return hold;
}

void LevelBuilder::_water_trickle(eng::Node* parent, float x, float top_y, float bottom_y, const Vector3& normal,
                                  float width) {
  const Vector3 n = glm::normalize(normal);
  const Vector3 top = _f1(x, top_y);
  const Vector3 bottom = _f1(x, bottom_y);
  const float length = glm::length(top - bottom);
  // Equal heights give no direction to run along. Written this way round, the test also stops a
  // length that is not a number.
  if (!(length > 1e-4f)) return;
  const Vector3 up = (top - bottom) / length;
  const Vector3 right = glm::normalize(glm::cross(up, n));
  // n need not be square to the face's slope, so the outward axis is worked out again from the
  // other two. That keeps the three axes at right angles and the strips undistorted.
  const Vector3 out = glm::cross(right, up);
  const Basis basis(right, up, out);
  const Vector3 middle = (top + bottom) * 0.5f;
  // The wet band is four times as wide as the water and lies 8 mm behind it, so the two do not
  // flicker against each other.
  decor_mesh(parent, WorldKit::box(Vector3(4.0f * width, length, 0.002f)), Transform3D(basis, middle + 0.004f * out),
             C_WET_ROCK);
  water_mesh(parent, WorldKit::box(Vector3(width, length, 0.002f)), Transform3D(basis, middle + 0.012f * out), C_WATER);
}

eng::StaticBody* LevelBuilder::_planks(eng::Node* parent, float x0, float x1, float front_z, float back_z, float base_y,
                                       float thickness) {
  if (x1 < x0) std::swap(x0, x1);
  const float span = x1 - x0;
  // Rounding up keeps the pitch at or below PLANK_PITCH: a span of 3 m gives ceil(7.14) = 8
  // planks, a pitch of 0.375 m and planks 0.345 m wide.
  const int n = static_cast<int>(std::ceil(span / PLANK_PITCH));
  // A span of zero has no floor to build, so the caller gets null and has to allow for it.
  if (n <= 0) return nullptr;
  const float pitch = span / static_cast<float>(n);
  const float depth = std::abs(front_z - back_z);
  const float mid_z = (front_z + back_z) * 0.5f;
  auto plank = WorldKit::box(Vector3(pitch - PLANK_GAP, thickness, depth));
  for (int i = 0; i < n; ++i) {
    // One draw per plank from _rng2, so a longer floor shifts the holds made after it. The
    // unevenness is only seen: the collider stays flat.
    const float lift = _rng2.randf_range(-0.008f, 0.008f);
    const float x = x0 + (static_cast<float>(i) + 0.5f) * pitch;
    auto* m = WorldKit::add_mesh(parent, plank, WorldKit::xf(Vector3(x, base_y + thickness * 0.5f + lift, mid_z)),
                                 i % 2 == 0 ? C_PLANK_A : C_PLANK_B);
    m->set_static(true);
  }
  // One box under all the planks, so feet and bodies do not catch in the gaps between them.
  return WorldKit::collider_box(parent, Vector3(span, thickness, depth),
                                WorldKit::xf(Vector3((x0 + x1) * 0.5f, base_y + thickness * 0.5f, mid_z)));
}

void LevelBuilder::_strata(eng::Node* parent, const Vector3& center, float width, float height, const Vector3& normal,
                           const Color& color) {
  const Basis wall = _wall_basis(normal);
  const Vector3 right = wall.column(0);
  const Vector3 up = wall.column(1);
  const Vector3 out = wall.column(2);
  // A wall lower than half a metre still gets one row.
  const int rows = std::max(static_cast<int>(std::floor(height / 0.5f)), 1);
  for (int r = 0; r < rows; ++r) {
    // Rows start from the middle of equal slices: height 1 gives two, at -0.25 and 0.25, before
    // the shift of up to 0.08 m. With the three draws for each of the two bands a row takes seven
    // draws from _rng, so ten rows take 70.
    const float row_y = -height * 0.5f + (static_cast<float>(r) + 0.5f) * height / static_cast<float>(rows) +
                        _rng.randf_range(-0.08f, 0.08f);
    for (int band = 0; band < 2; ++band) {
      const float length = _rng.randf_range(0.15f * width, 0.4f * width);
      // The limits leave half a band's length at each side, so no band sticks out past the wall:
      // at width 2 and length 0.8 the centre stays within 0.6 m of the middle.
      const float across = _rng.randf_range(-width * 0.5f + length * 0.5f, width * 0.5f - length * 0.5f);
      const float thick = _rng.randf_range(0.035f, 0.07f);
      // The band is 0.03 m deep and centred 0.012 m out, so its back lies 3 mm inside the rock and
      // 27 mm stand out.
      decor_mesh(parent, WorldKit::box(Vector3(length, thick, 0.03f)),
                 Transform3D(wall, center + across * right + row_y * up + 0.012f * out), color);
    }
  }
}

}  // namespace tez
