// The observatory on the summit: its bodies and what they let through (the door, the
// platform's rails and gaps), the binoculars' standing spot, the pieces the wind drives and
// how they follow the wind, and the seeded build.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "core/phys_layers.h"
#include "engine/core/math_funcs.h"
#include "engine/core/stable_hash.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"
#include "world/control_label.h"
#include "world/env/wind_zone.h"
#include "world/flicker_light.h"
#include "world/summit/binoculars.h"
#include "world/summit/flag_material.h"
#include "world/summit/summit.h"

namespace tez {
namespace {

using eng::Vector3;

// Builds the observatory summit in a small physics scene and probes it with tree walks, sphere
// casts, rays and a walking climber, then runs frames and reads back what wind and time have
// changed. The fixture's build() comes first in the tests that use it, since it sets the raw
// summit pointer the helpers read. Wind arrives through the summit's wind pointer, set before
// build(), and shows once a frame has run. The wind-level test makes a new scene for each row
// instead, and the material test needs no scene. Two builds are compared by a recursive hash over
// their nodes.
constexpr float kDt = 1.0f / 60.0f;

class SummitTest : public ::testing::Test {
 protected:
  // The summit at the world's origin, unturned unless yaw is given, on a floor.
  Summit* build(float yaw = 0.0f, WindZone* zone = nullptr) {
    // Each call adds another floor and overwrites the summit pointer, so a test that builds twice
    // has to remove the earlier summit itself.
    test::HoldWall::rock(scene.root(), Vector3(0, -0.5f, 0), Vector3(30, 1, 30));
    auto s = std::make_unique<Summit>();
    s->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), yaw), Vector3(0, 0.01f, 0)));
    if (zone) s->wind = zone;
    // The tree takes ownership and hands back a raw pointer. Transform and wind are already set by
    // now, so build() on the next line runs on a node that is placed and in the tree.
    summit = scene.root()->add_child(std::move(s));
    summit->build();
    return summit;
  }

  // The zone reaches 50 m from its centre along each axis, so a summit at the origin lies well
  // inside it. Pass the result to build(), because adding the zone to the tree does not set the
  // summit's wind pointer.
  WindZone* wind_zone(const Vector3& dir) {
    auto z = std::make_unique<WindZone>("SummitWind");
    z->half = Vector3(50.0f);
    z->dir = dir;
    return scene.root()->add_child(std::move(z));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) scene.tree.frame(kDt);
  }

  // The flag's world streaming direction (the pivot's +x).
  Vector3 flag_dir() const { return summit->flag_pivot()->global_transform().basis.x(); }

  // Owns the nodes the helpers add. Their raw pointers last only as long as the node stays in this
  // tree.
  test::PhysicsScene scene;
  Summit* summit = nullptr;
};

// Walks the whole subtree and counts bodies by name. A body whose name has no row still gets the
// layer and hold checks, but a new kind of body needs a row here before its count and hint are
// pinned.
TEST_F(SummitTest, EveryBodyIsStaticEnvironmentWithItsNameAndHint) {
  build();
  struct Expect {
    const char* name;
    int count;
    const char* hint;
  };
  const Expect table[] = {
      {"ObservatoryTower", 1, nullptr}, {"Boardwalk", 1, Summit::WALK_HINT}, {"BoardwalkView", 1, Summit::WALK_HINT},
      {"LampPost", 2, nullptr},        {"ViewPlatform", 1, Summit::PLATFORM_HINT},
      {"Rail", 3, nullptr},            {"MastBase", 1, nullptr},
      {"Mast", 1, nullptr},            {"Bench", 1, nullptr},
      {"Woodpile", 1, nullptr},        {"Barrel", 1, nullptr},
  };
  std::map<std::string, int> seen;
  // A std::function rather than auto, because the lambda calls itself through the captured
  // reference.
  std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
    if (auto* body = dynamic_cast<eng::StaticBody*>(n)) {
      // Trailing digits are cut so that numbered siblings share one row: "Rail", "Rail2" and
      // "Rail3" would all count as "Rail". The cast to unsigned char is needed because
      // std::isdigit is undefined for negative values.
      std::string base = body->name();
      while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
      ++seen[base];
      EXPECT_EQ(body->collision_layer(), PhysLayers::ENVIRONMENT) << body->name();
      EXPECT_EQ(dynamic_cast<Hold*>(n), nullptr) << body->name() << " must not be a hold";
      for (const Expect& e : table)
        if (base == e.name) {
          // A row with a hint demands that exact text; a row with nullptr demands that the body
          // carries no hint entry at all.
          if (e.hint) EXPECT_EQ(body->get_meta("hint").as_string(), e.hint) << body->name();
          else EXPECT_FALSE(body->has_meta("hint")) << body->name();
        }
    }
    for (const auto& c : n->children()) walk(c.get());
  };
  walk(summit);
  // Indexing the map inserts 0 for a name that never came up, so an absent body fails as a wrong
  // count instead of throwing.
  for (const Expect& e : table) EXPECT_EQ(seen[e.name], e.count) << e.name;
  // The platform's sign post and the binoculars' post bring their own bodies.
  EXPECT_EQ(seen["StaticBody"], 1);
  EXPECT_EQ(seen["Post"], 1);
}

TEST_F(SummitTest, AClimberWalkingUpTheBoardwalkIsStoppedAtTheDoor) {
  build();
  auto c = std::make_unique<Climber>();
  c->set_position(Vector3(0, 0.7f, 4.4f));  // the summit checkpoint
  Climber* climber = scene.root()->add_child(std::move(c));
  ClimbInputFrame f;
  // The stick and the world direction describe the same push: forward, towards -z, where the tower
  // stands.
  f.move = eng::Vector2(0, 1);
  f.move_world = Vector3(0, 0, -1);
  f.look_dir = Vector3(0, 0, -1);
  // Horizontal distance from the tower's axis, with height left out. The smallest value of the
  // whole walk is kept, so slipping through the wall and out again would still show.
  const auto from_axis = [&] {
    const Vector3 p = climber->global_position();
    return std::hypot(p.x - Summit::TOWER_C.x, p.z - Summit::TOWER_C.z);
  };
  float closest = 100.0f;
  for (int i = 0; i < 240; ++i) {
    climber->push_input(f);
    scene.ticks(1);
    closest = std::min(closest, from_axis());
  }
  const Vector3 p = climber->global_position();
  // The bounds work together. Starting from z = 4.4, ending below 2.4 proves that the climber
  // walked at least 2 m and was not stuck at the start, while a closest distance above 2.35 proves
  // that it never got inside.
  EXPECT_LT(p.z, 2.4f) << "it walked up to the door";
  EXPECT_GT(closest, 2.35f) << "the tower's wall and door stop it";
  EXPECT_LT(std::abs(p.x), 0.75f) << "in front of the door";
  EXPECT_TRUE(climber->grounded);

  auto* door = dynamic_cast<eng::Node3D*>(summit->find_descendant("Door"));
  ASSERT_NE(door, nullptr);
  // The local yaw is in radians, so -14° is about -0.244. The door stands open by that much and
  // the walk above must still be stopped.
  EXPECT_NEAR(door->rotation().y, eng::deg_to_rad(-14.0f), 1e-4f) << "ajar";
}

TEST_F(SummitTest, ThePlatformOpensOnlyOnTheTowerSideAndTheFrontGap) {
  build();
  auto* space = scene.tree.service<eng::PhysicsWorld>();
  const float y = Summit::DECK_Y + 0.6f;
  struct Case {
    const char* side;
    Vector3 from;  // outside, at the height of a body
    Vector3 to;    // just inside the deck
    bool open;
  };
  // Each row sweeps from outside the deck's edge to just inside it. The two front rows bracket the
  // gap: at x = 3.35 the sphere passes over 3.15 to 3.55 freely, at x = 4.3 it covers 4.1 to 4.5
  // and must hit something.
  const Case cases[] = {
      {"tower side", Vector3(2.4f, y, -0.9f), Vector3(3.6f, y, -0.9f), true},
      {"tower side, near the front", Vector3(2.4f, y, -0.1f), Vector3(3.6f, y, -0.1f), true},
      {"tower side, by the back", Vector3(2.4f, y, -1.4f), Vector3(3.6f, y, -1.4f), true},
      {"front gap", Vector3(3.35f, y, 1.0f), Vector3(3.35f, y, -0.3f), true},
      {"front beyond the gap", Vector3(4.3f, y, 1.0f), Vector3(4.3f, y, -0.3f), false},
      {"outer side", Vector3(5.8f, y, -0.9f), Vector3(4.6f, y, -0.9f), false},
      {"back side", Vector3(4.0f, y, -2.9f), Vector3(4.0f, y, -1.6f), false},
  };
  eng::QueryParams solid{.mask = PhysLayers::ENVIRONMENT};
  for (const Case& c : cases) {
    // With a radius of 0.2 m around a centre 0.6 m up, the sphere covers 0.4 to 0.8 m above the
    // deck: too high to touch the floor, low enough to meet a rail.
    const bool blocked = space->cast_sphere(c.from, c.to, 0.2f, solid).has_value();
    EXPECT_EQ(!blocked, c.open) << c.side;
  }
  // The rails stand 1.1 m above the deck: a ray over the outer rail just clears it.
  EXPECT_TRUE(space->intersect_ray(Vector3(5.8f, Summit::DECK_Y + 1.05f, -0.9f),
                                   Vector3(4.8f, Summit::DECK_Y + 1.05f, -0.9f), solid));
  // A hit at 1.05 m and none at 1.15 m pin the rail's top to within 5 cm of 1.1 m.
  EXPECT_FALSE(space->intersect_ray(Vector3(5.8f, Summit::DECK_Y + 1.15f, -0.9f),
                                    Vector3(4.8f, Summit::DECK_Y + 1.15f, -0.9f), solid));
}

TEST_F(SummitTest, TheViewSpotStandsOnTheDeckBehindTheBinoculars) {
  // The second yaw shows that the spot turns with the summit; at yaw 0 alone, a local position
  // mistaken for a world one would differ only by the summit's small offset.
  for (float yaw : {0.0f, 2.2f}) {
    build(yaw);
    const Vector3 spot = summit->world(Summit::view_spot());
    const Binoculars* b = summit->binoculars.get();
    ASSERT_NE(b, nullptr);
    // The basis alone turns the direction, leaving out the summit's position.
    const Vector3 toward_tower = summit->global_transform().basis.xform(Vector3(-1, 0, 0));
    EXPECT_VEC_NEAR(spot, b->global_position() + toward_tower * 0.75f, 1e-4f);
    // The ray runs from 1 m above the spot to 1 m below it. The first body it meets must be the
    // deck itself, at the spot's own height to within 1 mm.
    const auto hit = scene.tree.service<eng::PhysicsWorld>()->intersect_ray(spot + Vector3(0, 1, 0), spot - Vector3(0, 1, 0),
                                                                            {.mask = PhysLayers::ENVIRONMENT});
    ASSERT_TRUE(hit) << "yaw " << yaw;
    EXPECT_EQ(hit->body->name(), "ViewPlatform");
    EXPECT_NEAR(hit->position.y, spot.y, 1e-3f);
    // The old summit has to be gone before the next build, or its platform would still be there
    // for the next ray to hit. Until build() sets it again, the summit pointer must not be used.
    summit->get_node_as<eng::Node>("..")->remove_child(summit);
    scene.tree.flush_frees();
  }
}

TEST_F(SummitTest, FlagCupsAndSmokeFollowTheWindLevel) {
  struct Case {
    const char* what;
    bool zone;
    float level;
    float flag_wind;
    float cups_deg;
  };
  // The expected values are linear in the level: flag 0.32 + 0.68 · level, cups 80 + 520 · level.
  // At 0.06 that gives 0.3608 and 111.2. The row without a zone matches a level of 0.3: 0.524 and
  // 236.
  const Case cases[] = {
      {"no zone", false, 0.0f, 0.524f, 236.0f},
      {"calm", true, 0.0f, 0.32f, 80.0f},
      {"breeze", true, 0.06f, 0.3608f, 111.2f},
      {"full gust", true, 1.0f, 1.0f, 600.0f},
  };
  for (const Case& c : cases) {
    // A scene of its own for each row, so that no zone or summit from an earlier row takes part.
    test::PhysicsScene fresh;
    auto s = std::make_unique<Summit>();
    Summit* sm = fresh.root()->add_child(std::move(s));
    WindZone* zone = nullptr;
    if (c.zone) {
      auto z = std::make_unique<WindZone>();
      z->half = Vector3(50.0f);
      zone = fresh.root()->add_child(std::move(z));
      sm->wind = zone;
    }
    sm->build();
    // Set right before the only frame, so flag, cups and smoke must take on the new level at once,
    // with no easing.
    if (zone) zone->level = c.level;
    fresh.tree.frame(kDt);
    EXPECT_NEAR(sm->flag_mat->param_float("wind"), c.flag_wind, 1e-4f) << c.what;
    EXPECT_NEAR(sm->anemometer()->speed_deg, c.cups_deg, 1e-3f) << c.what;
    // Only the sideways part depends on the level: 0.25 when calm, 2.45 in a full gust. The upward
    // pull stays 0.35.
    const float lean = 0.25f + 2.2f * (c.zone ? c.level : Summit::NO_ZONE_LEVEL);
    SCOPED_TRACE(c.what);
    EXPECT_VEC_NEAR(sm->smoke()->gravity, Vector3(lean, 0.35f, 0.0f), 1e-4f);
  }
}

TEST_F(SummitTest, TheFlagTurnsDownwindTheShortWayAndStaysUpright) {
  WindZone* zone = wind_zone(Vector3(0, 0, 1));
  build(0.0f, zone);
  // Unturned, the flag starts streaming along the summit's +x.
  EXPECT_VEC_NEAR(flag_dir(), Vector3(1, 0, 0), 1e-5f);
  scene.tree.frame(0.1);
  // One frame covers 1.5·dt of the turn from yaw 0 towards atan2(-1, 0) = -90°.
  const float yaw = std::atan2(-flag_dir().z, flag_dir().x);
  // 1.5 · 0.1 s = 0.15 of the turn, so the flag stands at -13.5° (-0.236 rad). A yaw a points +x
  // at (cos a, 0, -sin a), which is why z is negated when the angle is read back.
  EXPECT_NEAR(yaw, -0.5f * float(eng::kPi) * 0.15f, 1e-4f);
  frames(600);
  EXPECT_VEC_NEAR(flag_dir(), Vector3(0, 0, 1), 1e-3f);
  EXPECT_VEC_NEAR(summit->flag_pivot()->global_transform().basis.y(), Vector3(0, 1, 0), 1e-5f);

  // From there a wind from just across the ±180° seam turns it the short way (through +z... -x).
  zone->dir = Vector3(-std::cos(0.2f), 0, std::sin(0.2f));  // yaw -(pi - 0.2)
  scene.tree.frame(kDt);
  const Vector3 d = flag_dir();
  // The new target is about -168.5°, which is 78.5° further on from -90°. One frame covers 0.025
  // of that, to roughly -92°; the long way round would have moved it above -90°.
  EXPECT_LT(std::atan2(-d.z, d.x), -0.5f * float(eng::kPi)) << "turned further negative, not back through +x";
  frames(900);
  EXPECT_VEC_NEAR(flag_dir(), zone->dir, 1e-3f);
}

TEST_F(SummitTest, ThePiecesThatGlowFlickerBlinkAndSmoke) {
  build();
  EXPECT_NE(summit->find_descendant("Flag"), nullptr);
  EXPECT_FALSE(summit->flag()->cast_shadow());
  // The same object, not an equal one: setting the wind on flag_mat has to change the flag that is
  // drawn.
  EXPECT_EQ(summit->flag()->material(), summit->flag_mat);
  EXPECT_TRUE(FlagMaterial::is_waving(*summit->flag_mat));
  EXPECT_FLOAT_EQ(summit->flag_mat->param_float("length_m"), 1.7f);

  auto* lantern = dynamic_cast<FlickerLight*>(summit->find_descendant("Lantern"));
  ASSERT_NE(lantern, nullptr);
  EXPECT_FLOAT_EQ(lantern->base_energy, 1.5f);
  EXPECT_FLOAT_EQ(lantern->amount, 0.12f);
  EXPECT_FLOAT_EQ(lantern->range, 7.0f);

  bool titled = false;
  std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
    if (auto* l = dynamic_cast<ControlLabel*>(n); l && l->text == Summit::TITLE) titled = true;
    for (const auto& c : n->children()) walk(c.get());
  };
  walk(summit);
  EXPECT_TRUE(titled);

  eng::CpuParticles3D* smoke = summit->smoke();
  EXPECT_EQ(smoke->amount(), 26);
  EXPECT_FLOAT_EQ(smoke->lifetime, 4.0f);
  EXPECT_TRUE(smoke->world_space);
  scene.tree.frame(kDt);
  // One frame is 1/60 s of a 4 s lifetime, far too short to bring out 20 of the 26 particles from
  // a cold start.
  EXPECT_GT(smoke->alive_count(), 20) << "already running at start";

  // The beacon blinks: energy 0.3 + 1.4 b and emission 0.8 + 3 b with b = 0.5 + 0.5 sin(3.2 t).
  float lo = 10.0f, hi = -10.0f;
  // 120 frames are 2 s, just over the 1.96 s period of sin(3.2 t), so both ends of the blink are
  // reached. b is worked back from the light's energy to show that light and material share one
  // phase: energy 1.0 gives b = 0.5 and emission 2.3.
  for (int i = 0; i < 120; ++i) {
    scene.tree.frame(kDt);
    const float e = summit->beacon_light()->energy;
    lo = std::min(lo, e);
    hi = std::max(hi, e);
    const float b = (e - 0.3f) / 1.4f;
    EXPECT_NEAR(summit->beacon_material()->param_float("emission_energy"), 0.8f + 3.0f * b, 1e-4f);
  }
  EXPECT_NEAR(lo, 0.3f, 0.02f);
  EXPECT_NEAR(hi, 1.7f, 0.02f);
}

TEST(FlagMaterialTest, WithoutItsShaderTheFlagIsPlainInItsFieldColour) {
  const eng::Color field(0.22f, 0.48f, 0.92f), stripe(0.98f, 0.97f, 0.94f);
  const auto waving = FlagMaterial::make(2.0f, field, stripe);
  // A null shader selects the plain look. Both kinds carry the same length and wind parameters, so
  // code that sets the wind need not ask which one it holds.
  const auto plain = FlagMaterial::make(nullptr, 2.0f, field, stripe);
  ASSERT_TRUE(FlagMaterial::is_waving(*waving)) << "the packaged shader loads";
  EXPECT_EQ(waving->param_color("stripe"), stripe);
  EXPECT_FALSE(FlagMaterial::is_waving(*plain));
  EXPECT_EQ(plain->param_color("albedo"), field);
  for (const auto& m : {waving, plain}) {
    EXPECT_TRUE(m->is_double_sided());
    EXPECT_TRUE(m->is_unique()) << "its wind changes every frame";
    EXPECT_FLOAT_EQ(m->param_float("length_m"), 2.0f);
    EXPECT_FLOAT_EQ(m->param_float("wind"), FlagMaterial::START_WIND);
  }
  // Two flags never share their wind.
  EXPECT_NE(FlagMaterial::make(1.7f), FlagMaterial::make(1.7f));
}

// A fingerprint of every node under the summit: path, transform and mesh size.
std::uint64_t fingerprint(const eng::Node* n) {
  // The path goes into the hash, so two summits match only if they have the same name and the same
  // place under their roots.
  std::string s = n->path();
  if (auto* n3 = dynamic_cast<const eng::Node3D*>(n)) {
    const eng::Transform3D& t = n3->transform();
    // Rounding hides float noise: the basis is kept to 1e-4 and the origin to 1 mm, so 1.2344 m
    // becomes 1234. The commas keep neighbouring numbers from running together.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) s += std::to_string(std::lround(t.basis.m[c][r] * 1e4f)) + ",";
    for (int i = 0; i < 3; ++i) s += std::to_string(std::lround(t.origin[i] * 1e3f)) + ",";
  }
  if (auto* m = dynamic_cast<const eng::MeshInstance3D*>(n); m && m->mesh())
    s += std::to_string(m->mesh()->vertex_count());
  std::uint64_t h = eng::stable_hash(s);
  // Multiplying before each xor makes the order of the children count. The unsigned product simply
  // wraps around.
  for (const auto& c : n->children()) h = h * 1099511628211ULL ^ fingerprint(c.get());
  return h;
}

TEST_F(SummitTest, EveryBuildIsTheSameAndTheStillPiecesAreMerged) {
  build();
  // Both fingerprints are taken before any frame runs, so the turning pieces are compared in their
  // starting pose.
  const std::uint64_t first = fingerprint(summit);
  test::PhysicsScene other;
  Summit* again = other.root()->add_child(std::make_unique<Summit>());
  // The root's transform is part of the fingerprint and has to be copied before comparing.
  again->set_transform(summit->transform());
  again->build();
  EXPECT_EQ(fingerprint(again), first);

  // The still pieces are merged into a few meshes; the moving ones keep their own.
  int baked = 0, moving = 0;
  std::function<void(eng::Node*, bool)> walk = [&](eng::Node* n, bool animated) {
    // The flag is passed down by value, so a mesh anywhere below a moving node counts as moving
    // while that node's siblings do not. A new moving piece must be listed here, or its mesh is
    // taken for a still one and fails the name check.
    animated = animated || n == summit->flag_pivot() || n == summit->anemometer() || n == summit->binoculars.get() ||
               n->name() == "Beacon";
    if (auto* m = dynamic_cast<eng::MeshInstance3D*>(n)) {
      if (animated) ++moving;
      else {
        ++baked;
        EXPECT_TRUE(m->name().starts_with("Baked")) << m->path();
      }
    }
    for (const auto& c : n->children()) walk(c.get(), animated);
  };
  walk(summit, false);
  EXPECT_LE(baked, 8);
  EXPECT_GE(moving, 4);
}

}  // namespace
}  // namespace tez
