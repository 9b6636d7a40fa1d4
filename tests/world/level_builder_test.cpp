// The world node's build: the same world node for node in every build and every process, the
// ledge records that keep the start area's faces clear, the clouds, the ground decoration, and
// the fixture builders with exactly their draws and their geometry.
#include "world/level_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/math_funcs.h"
#include "engine/physics/physics_world.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/physics_scene.h"
#include "engine/physics/collision_shape.h"
#include "world/belay_ring.h"
#include "world/env/env_zone.h"
#include "world/hold.h"
#include "world/vorn2.h"
#include "world/world_census.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

// The scene is local, so the world it owns is gone when this returns and the census must stand on
// its own. Callers rely on that: they look at the zone registry right after the call, and they
// compare a first world with a second that never coexisted with it.
WorldCensus build_and_count() {
  test::PhysicsScene scene;
  auto* world = scene.root()->make_child<LevelBuilder>();
  return WorldCensus::of(*world);
}

// Collects all the program prints. When the pipe can't be opened the result is an empty string, so
// callers have to check the content before they compare two results.
std::string run_census_program() {
  std::string out;
  FILE* pipe = ::popen(WORLD_CENSUS_PRINT, "r");
  if (!pipe) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // pclose waits for the program to end and gives its exit status. EXPECT is used because gtest's
  // ASSERT macros need a function returning void, and this one returns the text.
  EXPECT_EQ(::pclose(pipe), 0);
  return out;
}

TEST(WorldBuildTest, TwoBuildsOneTreeAfterTheOtherGiveTheSameWorld) {
  const WorldCensus first = build_and_count();
  // The zone list is shared by the whole process. A zone left over from the first world would
  // still be listed while the second one is built.
  EXPECT_TRUE(EnvZone::all().empty()) << "a freed world leaves no zone registered";
  const WorldCensus second = build_and_count();
  EXPECT_TRUE(EnvZone::all().empty());
  EXPECT_EQ(first, second) << first.text() << "\n" << second.text();
  EXPECT_GE(first.bodies, 10);  // the ground and nine tiers at least
  EXPECT_GE(first.counts.at("eng::StaticBody"), 10);
}

// Separate processes differ in things one process keeps constant, such as memory addresses. A
// build whose node order or values leaned on those could pass the test above and still fail here.
TEST(WorldBuildTest, TwoProcessesPrintTheSameCensus) {
  const std::string a = run_census_program();
  const std::string b = run_census_program();
  // Two failed runs would both give an empty string and compare equal below, so the text must
  // first prove to hold a census.
  EXPECT_NE(a.find(" hash "), std::string::npos) << a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, build_and_count().text()) << "the program builds the same world as this one";
}

// Guards the equality tests above: they mean something only if a small change in one node deep in
// the tree changes the hash.
TEST(WorldBuildTest, TheCensusSeesAMovedNode) {
  test::PhysicsScene scene;
  auto* world = scene.root()->make_child<LevelBuilder>();
  const WorldCensus before = WorldCensus::of(*world);
  auto* tier = world->get_node_as<eng::Node3D>("Mountain/Tier5");
  ASSERT_NE(tier, nullptr);
  tier->set_position(tier->position() + Vector3(0.0f, 0.0f, 0.002f));
  EXPECT_NE(WorldCensus::of(*world).hash, before.hash) << "2 mm is more than the rounding";
}

// Each test gets a freshly built world, so draws and nodes added by one test don't reach another.
// The scene owns both nodes and the raw pointers are good as long as it lives. Fixtures is a
// sibling of the world, which keeps parts built under it out of the world's own tree.
class LevelBuilderTest : public ::testing::Test {
 protected:
  LevelBuilderTest() {
    world = scene.root()->make_child<LevelBuilder>();
    parent = scene.root()->make_child<eng::Node3D>("Fixtures");
  }
  test::PhysicsScene scene;
  LevelBuilder* world = nullptr;
  eng::Node3D* parent = nullptr;
};

TEST_F(LevelBuilderTest, ThePartsOfTheWorldHangUnderTheirGroupsInOrder) {
  const char* groups[] = {"Environment", "Route_FirstAscent", "Decor", "Mountain"};
  ASSERT_GE(world->child_count(), 4u);
  // The position among the children counts here, not just the presence: a new group has to come
  // after these four or this fails.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(world->child(i)->name(), groups[i]);
  EXPECT_EQ(world->_route.get(), world->get_node("Route_FirstAscent"));
  EXPECT_EQ(world->_decor.get(), world->get_node("Decor"));
  EXPECT_EQ(world->sun_light.get(), world->get_node("Environment/Sun"));
  EXPECT_NE(world->get_node("Environment/Ground"), nullptr);
  EXPECT_NE(world->get_node("Decor/Clouds"), nullptr);
  // ASSERT, because the next lines go through this handle and would dereference null if the build
  // had not set it.
  ASSERT_TRUE(world->world_env);
  EXPECT_TRUE(world->world_env->environment.fog_enabled);
  EXPECT_EQ(world->world_env->environment.background, eng::Environment::Background::SKY);
  EXPECT_TRUE(world->sun_light->shadow_enabled);
  // For unit vectors the dot product is the cosine of the angle between them, and 1 - 1e-5 is
  // about 0.26 degrees, so the sun may stray no further than that.
  EXPECT_NEAR(glm::dot(world->sun_light->direction(), glm::normalize(Vector3(-0.314f, -0.743f, -0.591f))), 1.0f,
              1e-5f);
  EXPECT_LT(glm::dot(world->sun_light->direction(), Vector3(0.0f, 0.0f, 1.0f)), 0.0f)
      << "the sun lights the faces that look at the start area";
}

TEST_F(LevelBuilderTest, LedgeRocksKeepOffTheFacesThatLookAtTheStartArea) {
  int per_tier[LevelBuilder::TIER_COUNT] = {};
  for (const LevelBuilder::LedgeRock& r : world->_ledge_rocks) {
    ++per_tier[r.tier];
    // Angles are measured from +z, toward the start area, and may be given as a full turn.
    // Wrapping makes both sides count alike: 6.1 becomes about -0.18, so a tier 1 rock there is
    // 0.18 off and fails the 0.38 limit.
    const float off_z = std::abs(eng::wrap_angle(r.a));
    if (r.tier == 0) EXPECT_GE(off_z, 0.55f) << "tier 0 rock at " << r.a;
    if (r.tier == 1) EXPECT_GE(off_z, 0.38f) << "tier 1 rock at " << r.a;
    // Rocks shrink by 6 percent of the base size per tier. On tier 5 the factor is 0.7, so sizes
    // run from 0.7 up to, but not including, 1.82.
    EXPECT_GE(r.s, 1.0f * (1.0f - 0.06f * static_cast<float>(r.tier)));
    EXPECT_LT(r.s, 2.6f * (1.0f - 0.06f * static_cast<float>(r.tier)));
    EXPECT_EQ(r.color, LevelBuilder::TIERS[static_cast<std::size_t>(r.tier)].rock.darkened(0.08f));
  }
  // Tier i is given 6 + i rocks at most. The lower two may lose some to the clear faces but must
  // keep at least one; from tier 2 up the number has to be exact, for example 9 on tier 3.
  for (int i = 0; i < LevelBuilder::TIER_COUNT; ++i) {
    EXPECT_LE(per_tier[i], 6 + i);
    EXPECT_GT(per_tier[i], 0) << "tier " << i;
  }
  for (int i = 2; i < LevelBuilder::TIER_COUNT; ++i) EXPECT_EQ(per_tier[i], 6 + i) << "only tiers 0 and 1 drop rocks";
}

TEST_F(LevelBuilderTest, SnowDripsHangUnderTheCapOfEveryFaceFromTierFourUp) {
  int per_tier[LevelBuilder::TIER_COUNT] = {};
  for (const LevelBuilder::SnowDrip& d : world->_snow_drips) {
    ++per_tier[d.tier];
    const LevelBuilder::Tier& row = LevelBuilder::TIERS[static_cast<std::size_t>(d.tier)];
    // A drip hangs at the middle of a flat face, which is nearer the axis than the corners are.
    // With a corner radius of 10 and six sides the middle lies at 10 * cos(30°), about 8.66.
    const float apothem = LevelBuilder::tier_top_radius(d.tier) * std::cos(kPi / static_cast<float>(row.sides));
    EXPECT_NEAR(std::hypot(d.pos.x, d.pos.z), apothem, 1e-3f);
    // atan2 answers between -pi and pi while the recorded angle may run past that, so it is
    // wrapped before the two are compared.
    EXPECT_NEAR(std::atan2(d.pos.x, d.pos.z), eng::wrap_angle(d.a), 1e-4f);
    EXPECT_FLOAT_EQ(d.pos.y, world->tier_base[d.tier] + row.height - 0.45f);
    EXPECT_GE(d.size, 1.2f);
    EXPECT_LT(d.size, 2.2f);
    EXPECT_EQ(d.color, row.cap);
  }
  for (int i = 0; i < LevelBuilder::TIER_COUNT; ++i)
    EXPECT_EQ(per_tier[i], i >= 4 ? LevelBuilder::TIERS[static_cast<std::size_t>(i)].sides : 0) << "tier " << i;
}

TEST_F(LevelBuilderTest, CloudsTurnAndAreDrawnAsOneInstancedBatch) {
  auto* clouds = world->get_node_as<eng::Node3D>("Decor/Clouds");
  ASSERT_NE(clouds, nullptr);
  EXPECT_EQ(clouds->global_position(), LevelBuilder::MOUNTAIN_CENTER);
  auto* puffs = clouds->get_node_as<eng::MultiMeshInstance3D>("Puffs");
  ASSERT_NE(puffs, nullptr);
  const int n = puffs->multimesh()->instance_count();
  // The number of puffs depends on the draws, so it is held between 64 and 112 instead of to one
  // value.
  EXPECT_GE(n, 16 * 4);
  EXPECT_LE(n, 16 * 7);
  EXPECT_FALSE(puffs->cast_shadow());
  for (int i = 0; i < n; ++i) {
    // Instance origins are in the batch's own space, so the mountain's centre is not subtracted.
    // The limits below work out as 50 to 180 m from the axis and 43.5 to 142.5 m in height.
    const Vector3 at = puffs->multimesh()->instance_transform(i).origin;
    const float distance = std::hypot(at.x, at.z);
    EXPECT_GT(distance, 70.0f - 20.0f);  // the cloud's distance less half its widest spread of puffs
    EXPECT_LT(distance, 150.0f + 30.0f);
    EXPECT_GT(at.y, 45.0f - 1.5f);
    EXPECT_LT(at.y, 140.0f + 2.5f);
  }
  // Nothing under the clouds is static: the whole ring turns, 0.6 degrees a second.
  std::function<void(const eng::Node&)> no_static = [&](const eng::Node& node) {
    if (auto* m = dynamic_cast<const eng::MeshInstance3D*>(&node)) EXPECT_FALSE(m->is_static()) << m->path();
    for (const auto& c : node.children()) no_static(*c);
  };
  no_static(*clouds);
  const Vector3 before = clouds->global_transform().basis.z();
  for (int i = 0; i < 10; ++i) scene.tree.frame(1.0);
  // Rounding can push the dot product of two unit vectors just above 1, where acos gives NaN; the
  // clamp prevents that. Ten frames of one second at 0.6 degrees a second make the 6 degrees
  // expected.
  const float turned = std::acos(std::clamp(glm::dot(before, clouds->global_transform().basis.z()), -1.0f, 1.0f));
  EXPECT_NEAR(turned, 6.0f * kPi / 180.0f, 1e-3f);
}

TEST_F(LevelBuilderTest, GroundDecorationDrawsAfterTheGroundInPatchOrderWithoutCollisionOrShadow) {
  auto* ground = world->get_node_as<eng::StaticBody>("Environment/Ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->collision_layer(), PhysLayers::ENVIRONMENT);
  // Straight down through the ground's surface, from 5 m above to 5 m below. The first body met is
  // reported, so a decoration with a collision shape at this spot would be returned in place of
  // the ground.
  auto hit = scene.world->intersect_ray(Vector3(30.0f, 5.0f, 40.0f), Vector3(30.0f, -5.0f, 40.0f));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 0.0f, 0.01f);  // a ray's precision on a box this big
  EXPECT_EQ(hit->body, ground) << "decoration has no collision";

  auto* patches = world->get_node_as<eng::MeshInstance3D>("Decor/GroundPatches");
  ASSERT_NE(patches, nullptr);
  EXPECT_FALSE(patches->material()->depth_write) << "patch order, not depth, decides which patch shows";
  auto* disc = ground->get_node_as<eng::MeshInstance3D>("Mesh");
  ASSERT_NE(disc, nullptr);
  EXPECT_GT(patches->material()->render_priority, disc->material()->render_priority) << "drawn after the ground";
  // Triangles run patch by patch upward: each patch's top lies above the one before.
  const eng::MeshArrays& a = patches->mesh()->arrays();
  ASSERT_FALSE(a.colors.empty());
  float last_top = -1.0f;
  int raised = 0;
  // Splits the index list into 35 equal runs. This holds only while all 35 shapes in the mesh use
  // the same number of indices and the 26 patches come first; changing either means changing this
  // arithmetic.
  const std::size_t per_patch = a.indices.size() / (26 + 9);
  for (std::size_t p = 0; p < 26; ++p) {
    float top = -1.0f;
    // Heights are read through the indices, since it is the order of the triangles, not of the
    // vertices, that decides what is drawn over what.
    for (std::size_t k = p * per_patch; k < (p + 1) * per_patch; ++k) top = std::max(top, a.positions[a.indices[k]].y);
    // Compares with the patch directly before, as last_top is updated even when the height falls.
    // The count reaches 26 only if no patch is level with or below its predecessor.
    if (top > last_top) ++raised;
    last_top = top;
  }
  EXPECT_EQ(raised, 26);

  for (const char* name : {"Decor/GroundPatches", "Decor/StreamBed", "Decor/Stream", "Decor/BankStones"}) {
    auto* m = world->get_node_as<eng::MeshInstance3D>(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_FALSE(m->cast_shadow()) << name;
    // With no children, none of these meshes can carry a collision body or shape beneath it.
    EXPECT_EQ(m->child_count(), 0u) << name;
  }
}

// --- fixture builders ------------------------------------------------------------------------

// Draws from a stream, counted by replaying a copy of it until it reaches the new state.
int draws_between(eng::Pcg32 before, const eng::Pcg32& after) {
  // The generator was passed by value, so replaying it leaves the caller's untouched. States are
  // compared before drawing, which makes no draws come out as 0. If 200 draws don't reach the
  // target the answer is -1, a number no case expects.
  for (int n = 0; n <= 200; ++n) {
    if (before.state() == after.state()) return n;
    before.randf();
  }
  return -1;
}

// Streams are shared, so one draw more or less in a builder shifts every value drawn from that
// stream afterwards. That is why the counts are exact and kept apart for the two streams.
TEST_F(LevelBuilderTest, EachFixtureBuilderTakesExactlyItsDraws) {
  const Vector3 wall(0.0f, 0.0f, 1.0f);
  struct Case {
    const char* name;
    std::function<void(LevelBuilder&)> make;
    int main_draws;
    int second_draws;
  };
  // The _strata counts are seven draws a row: 3 m in rows of 0.5 m gives 6 * 7 = 42, and a face of
  // 0.3 m, lower than one row, still costs 7.
  const Case cases[] = {
      {"_group", [](LevelBuilder& w) { w._group("Extra"); }, 0, 0},
      {"_ring", [&](LevelBuilder& w) { w._ring(parent, "Кольцо", Vector3(0, 2, 0), wall, Vector3(0, 1, 1)); }, 0, 0},
      {"_glow", [&](LevelBuilder& w) { w._glow(parent, WorldKit::sphere(0.1f), {}, LevelBuilder::C_HOLD, 3.0f); }, 0, 0},
      {"_sloper", [&](LevelBuilder& w) { w._sloper(parent, Vector3(0, 2, 0), wall); }, 0, 1},
      {"_bracket", [&](LevelBuilder& w) { w._bracket(parent, Vector3(-1, 2, 0), Vector3(1, 2, 0), wall); }, 0, 0},
      {"_wet_stone", [&](LevelBuilder& w) { w._wet_stone(parent, Vector3(0, 2, 0), wall); }, 0, 3},
      {"_wet_log", [&](LevelBuilder& w) { w._wet_log(parent, Vector3(-1, 2, 0), Vector3(1, 2, 0), wall); }, 0, 0},
      {"_water_trickle", [&](LevelBuilder& w) { w._water_trickle(parent, 1.0f, 20.0f, 14.0f, wall); }, 0, 0},
      // 8 m of deck in planks of at most 0.42 m: 20 planks.
      {"_planks", [&](LevelBuilder& w) { w._planks(parent, -4.0f, 4.0f, 0.0f, -3.0f, 3.5f); }, 0, 20},
      {"_planks reversed", [&](LevelBuilder& w) { w._planks(parent, 4.0f, -4.0f, 0.0f, -3.0f, 3.5f); }, 0, 20},
      {"_planks empty", [&](LevelBuilder& w) { w._planks(parent, 1.0f, 1.0f, 0.0f, -3.0f, 3.5f); }, 0, 0},
      // Six rows of 0.5 m, and the one row a low face still gets.
      {"_strata", [&](LevelBuilder& w) { w._strata(parent, Vector3(0, 2, 0), 3.0f, 3.0f, wall, LevelBuilder::C_ROUTE_ROCK); }, 42, 0},
      {"_strata low", [&](LevelBuilder& w) { w._strata(parent, Vector3(0, 2, 0), 3.0f, 0.3f, wall, LevelBuilder::C_ROUTE_ROCK); }, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builders advance the world's generators in place, so copies are taken before each call.
    // Cases run one after another on the same world, and fresh copies keep earlier cases out of
    // the count.
    const eng::Pcg32 main_before = world->_rng;
    const eng::Pcg32 second_before = world->_rng2;
    c.make(*world);
    EXPECT_EQ(draws_between(main_before, world->_rng), c.main_draws);
    EXPECT_EQ(draws_between(second_before, world->_rng2), c.second_draws);
  }
}

TEST_F(LevelBuilderTest, PlanksGivenTheWrongWayRoundMakeTheSameDeck) {
  eng::StaticBody* forward = world->_planks(parent, -2.0f, 2.0f, 1.0f, -1.0f, 3.0f);
  // The parent starts empty, so this is the child count of one deck; the reversed call must add
  // just as many.
  const std::size_t after_forward = parent->child_count();
  eng::StaticBody* reversed = world->_planks(parent, 2.0f, -2.0f, 1.0f, -1.0f, 3.0f);
  ASSERT_TRUE(forward && reversed);
  EXPECT_EQ(parent->child_count(), 2 * after_forward);
  EXPECT_EQ(forward->global_transform(), reversed->global_transform());
  auto* shape = reversed->get_node_as<eng::CollisionShape>("CollisionShape");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->shape().size, Vector3(4.0f, 0.08f, 2.0f));
  // The deck's top lies at base + thickness.
  auto hit = scene.world->intersect_ray(Vector3(0.3f, 5.0f, 0.2f), Vector3(0.3f, 0.0f, 0.2f));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 3.08f, 1e-4f);
  // A deck of no width gives null and not an empty body, so callers have to check the result.
  EXPECT_EQ(world->_planks(parent, 1.0f, 1.0f, 1.0f, -1.0f, 3.0f), nullptr);
}

TEST_F(LevelBuilderTest, FixtureHoldsHaveTheirKindSurfaceAndLayer) {
  // The wall leans, so its normal has a height component. An offset applied along z alone would
  // miss the positions checked below, which a vertical wall would not reveal.
  const Vector3 wall = glm::normalize(Vector3(0.0f, 0.2f, 1.0f));
  Hold* sloper = world->_sloper(parent, Vector3(0, 2, 0), wall, 0.4f);
  Hold* wet = world->_wet_stone(parent, Vector3(1, 2, 0), wall);
  Hold* bracket = world->_bracket(parent, Vector3(-1, 3, 0), Vector3(1, 3, 0), wall);
  Hold* log = world->_wet_log(parent, Vector3(-1, 4, 0), Vector3(1, 4, 0), wall, 0.25f);
  ASSERT_TRUE(sloper && wet && bracket && log);
  EXPECT_EQ(sloper->kind, Hold::Kind::SLOPER);
  EXPECT_EQ(sloper->surface, Hold::Surface::SLOPER);
  EXPECT_EQ(wet->kind, Hold::Kind::KNOB);
  EXPECT_EQ(wet->surface, Hold::Surface::SLIPPERY);
  EXPECT_EQ(bracket->kind, Hold::Kind::BEAM);
  EXPECT_FALSE(bracket->solid);
  EXPECT_EQ(log->surface, Hold::Surface::SLIPPERY);
  EXPECT_FLOAT_EQ(log->slide_speed, 0.25f);
  EXPECT_FALSE(log->solid);
  // The rail and the log stand off the wall along its normal, between the given ends.
  EXPECT_NEAR(glm::distance(bracket->global_position(), Vector3(0, 3, 0) + 0.12f * wall), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(log->global_position(), Vector3(0, 4, 0) + 0.17f * wall), 0.0f, 1e-5f);
  // Masked, because a hold may be on further layers; what matters is that the HOLDS bits are all
  // set.
  for (Hold* h : {sloper, wet, bracket, log}) EXPECT_EQ(h->collision_layer() & PhysLayers::HOLDS, PhysLayers::HOLDS);
  BelayRing* ring = world->_ring(parent, "Кольцо у козырька", Vector3(1, 6, 0), wall, Vector3(1, 4, 1.4f), 0.5f);
  EXPECT_EQ(ring->ring_name, "Кольцо у козырька");
  EXPECT_EQ(ring->spawn_point, Vector3(1, 4, 1.4f));
  EXPECT_FLOAT_EQ(ring->spawn_yaw, 0.5f);
  EXPECT_NEAR(glm::dot(ring->get_wall_normal(), wall), 1.0f, 1e-5f);
}

struct BasisCase {
  const char* name;
  Vector3 normal;
  Vector3 x;  // expected x axis
};

TEST(WallBasisTest, IsRightHandedWithZOutAndXLevelEvenOnFloorsAndCeilings) {
  // Expected x is world up crossed with the normal, which keeps it level. On a floor or ceiling
  // that product is zero and can't be normalised, so +x is expected instead. The lengths of 3 and
  // 2 check that the normal is normalised first.
  const BasisCase cases[] = {
      {"front", {0, 0, 1}, {1, 0, 0}},
      {"back", {0, 0, -3}, {-1, 0, 0}},
      {"side", {1, 0, 0}, {0, 0, -1}},
      {"leaning", {0, 0.186f, 0.983f}, {1, 0, 0}},
      {"floor", {0, 1, 0}, {1, 0, 0}},
      {"ceiling", {0, -2, 0}, {1, 0, 0}},
  };
  for (const BasisCase& c : cases) {
    SCOPED_TRACE(c.name);
    const eng::Basis b = LevelBuilder::_wall_basis(c.normal);
    EXPECT_NEAR(glm::distance(b.z(), glm::normalize(c.normal)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(b.x(), c.x), 0.0f, 1e-6f);
    // z cross x gives y only in a right-handed basis; a mirrored one would give -y and a distance
    // of 2.
    EXPECT_NEAR(glm::distance(glm::cross(b.z(), b.x()), b.y()), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(b.y()), 1.0f, 1e-6f);
    EXPECT_FALSE(std::isnan(b.y().x));
  }
}

TEST(TierOneFaceTest, LeansBackAlongOneSlopeInsideAndOutsideTheTier) {
  // Between these heights the face goes back 2.648 m in 14 m, about 0.189 per metre. The normal is
  // then (0, 0.189, 1) brought to unit length, the 0.186 and 0.983 expected below.
  EXPECT_NEAR(LevelBuilder::_tier1_face_z(12.0f), -17.863f, 1e-3f);
  EXPECT_NEAR(LevelBuilder::_tier1_face_z(26.0f), -20.511f, 1e-3f);
  const float slope = LevelBuilder::_tier1_face_z(26.0f) - LevelBuilder::_tier1_face_z(12.0f);
  // Another 14 m step above and one below must change z by the same amount, so the line is
  // extended past both heights and not clamped.
  EXPECT_NEAR(LevelBuilder::_tier1_face_z(40.0f) - LevelBuilder::_tier1_face_z(26.0f), slope, 1e-3f);
  EXPECT_NEAR(LevelBuilder::_tier1_face_z(12.0f) - LevelBuilder::_tier1_face_z(-2.0f), slope, 1e-3f);
  const Vector3 n = LevelBuilder::_tier1_normal();
  EXPECT_NEAR(n.x, 0.0f, 1e-6f);
  EXPECT_NEAR(n.y, 0.186f, 1e-3f);
  EXPECT_NEAR(n.z, 0.983f, 1e-3f);
  EXPECT_NEAR(glm::dot(n, LevelBuilder::_f1(0.0f, 26.0f) - LevelBuilder::_f1(0.0f, 12.0f)), 0.0f, 1e-4f)
      << "the normal stands square on the face";
  EXPECT_EQ(LevelBuilder::_f1(2.5f, 20.0f), Vector3(2.5f, 20.0f, LevelBuilder::_tier1_face_z(20.0f)));
}

TEST(CenterNearTest, PicksTheSecondMountainOnlyWithinFortyTwoMetresOfItsAxis) {
  // Level and of length 1, so the factors 41 and 43 are distances in metres from the axis, one on
  // each side of the limit. The 150 m of height added in the first case shows that height doesn't
  // count.
  const Vector3 out = glm::normalize(Vector3(0.6f, 0.0f, -0.8f));
  struct Case {
    Vector3 point;
    Vector3 center;
  };
  const Case cases[] = {
      {Vorn2::CENTER + 41.0f * out + Vector3(0, 150, 0), Vorn2::CENTER},
      {Vorn2::CENTER + 43.0f * out, LevelBuilder::MOUNTAIN_CENTER},
      {Vorn2::CENTER, Vorn2::CENTER},
      {Vector3(0.0f, 80.0f, -40.0f), LevelBuilder::MOUNTAIN_CENTER},
      {Vector3(0.0f, 0.7f, 20.0f), LevelBuilder::MOUNTAIN_CENTER},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelBuilder::center_near(c.point), c.center) << c.point.x << "," << c.point.z;
}

}  // namespace
}  // namespace tez
