// The start area and the first spiral section in the built world: the places that carry
// meaning (spawns, respawn floors, bar gaps, roof holds, railings and gates), what every hold
// is, the draws each builder takes from the two streams, the mine's track kept clear of the
// ramp's supports, the caches by the tent, the cart and the practice boulder landing on the
// ground, and nature staying off the path and drawn in a few batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/gear_catalog.h"
#include "core/phys_layers.h"
#include "core/touch_mode.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "game/game_flow.h"
#include "tests/support/node_query.h"
#include "tests/support/physics_scene.h"
#include "world/belay_ring.h"
#include "world/camera_zone.h"
#include "world/campfire.h"
#include "world/checkpoint.h"
#include "world/control_label.h"
#include "world/first_spiral.h"
#include "world/hold.h"
#include "world/level_builder.h"
#include "world/loot_cache.h"
#include "world/start_area.h"
#include "world/start_nature.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Vector3;
using K = Hold::Kind;
using S = Hold::Surface;

// Every T below node (none below a missing node).
template <typename T>
std::vector<T*> all_under(const eng::Node* node) {
  // An empty result does not tell a missing group from a group without a T, so a caller that loops
  // over it needs its own count or null check to notice a wrong path.
  return node ? test::descendants_of<T>(node) : std::vector<T*>{};
}

// The box is centred on the checkpoint in x and z but rises from it in y: with size.y 2.5 and the
// checkpoint on the ground it spans 0 to 2.5 m. The bounds are strict, so a point exactly on the
// floor or on a side counts as outside.
bool inside(const Checkpoint& cp, const Vector3& p) {
  const Vector3 d = p - cp.global_position();
  return std::abs(d.x) < cp.size.x * 0.5f && d.y > 0.0f && d.y < cp.size.y && std::abs(d.z) < cp.size.z * 0.5f;
}

// Draws from a stream, counted by replaying a copy of it until it reaches the new state.
int draws_between(eng::Pcg32 before, const eng::Pcg32& after) {
  // The states are compared before each draw, so an untouched stream gives 0. The cap ends the
  // search when the new state is not within 400 steps, and the -1 that follows matches no expected
  // count. The copy taken by value leaves the caller's stream where it was.
  for (int n = 0; n <= 400; ++n) {
    if (before.state() == after.state()) return n;
    before.randf();
  }
  return -1;
}

class StartAreaTest : public ::testing::Test {
 protected:
  // gtest makes a new fixture for each test, so a test may remove trees or build a station a
  // second time without disturbing the next one. The tests read nodes right after this call,
  // without a tick, unless they need something that happens in one.
  StartAreaTest() { world = scene.root()->make_child<LevelBuilder>(); }

  // The hold whose shape comes nearest the point.
  Hold* hold_at(const Vector3& p, float within = 0.15f) {
    // The search limit doubles as the first best distance: a hold at exactly that distance or
    // beyond is never taken, and nullptr means that nothing lies near the point. On a tie the
    // first hold found stays.
    Hold* best = nullptr;
    float best_d = within;
    for (Hold* h : all_under<Hold>(world->_route.get())) {
      const float d = glm::distance(h->closest_point(p), p);
      if (d < best_d) {
        best_d = d;
        best = h;
      }
    }
    return best;
  }
  // The one checkpoint of that title (nullptr for none or several).
  Checkpoint* checkpoint(const std::string& title) {
    // Two checkpoints with the same title give nullptr just as none does, so a caller's null check
    // also proves that the title is unique.
    Checkpoint* found = nullptr;
    for (Checkpoint* cp : all_under<Checkpoint>(world->_route.get())) {
      if (cp->checkpoint_name != title) continue;
      if (found) return nullptr;
      found = cp;
    }
    return found;
  }
  // With the default mask the ray passes through ordinary holds. Solid holds such as the bars also
  // carry the ENVIRONMENT layer and do stop it, which matters for rays near the bars. An empty
  // result means the way is free.
  std::optional<eng::RayHit> ray(const Vector3& from, const Vector3& to, std::uint32_t mask = PhysLayers::ENVIRONMENT) {
    return scene.world->intersect_ray(from, to, {.mask = mask});
  }

  test::PhysicsScene scene;
  // Borrowed: the node is a child of the scene's root, so the pointer is good for as long as the
  // scene is.
  LevelBuilder* world = nullptr;
};

TEST_F(StartAreaTest, TheBaseCampFireIsKeptJoinedToTheCheckpointRoundTheBaseSpawn) {
  Campfire* fire = world->base_fire.get();
  ASSERT_NE(fire, nullptr);
  // Compares addresses, so the handle kept in the world and the node found by its path must be one
  // and the same object, not two equal fires.
  EXPECT_EQ(fire, world->get_node("Decor/Camp/Campfire_Base"));
  EXPECT_EQ(fire->camp_id, "base");
  EXPECT_EQ(fire->title, "Базовый лагерь");
  EXPECT_TRUE(fire->big);
  EXPECT_TRUE(fire->lit);
  EXPECT_EQ(fire->spawn_point, GameFlow::BASE_SPAWN);
  EXPECT_FLOAT_EQ(fire->spawn_yaw, 0.0f);
  EXPECT_NEAR(glm::distance(fire->global_position(), Vector3(5.5f, 0.0f, 17.0f)), 0.0f, 1e-5f);

  Checkpoint* base = world->base_checkpoint.get();
  ASSERT_NE(base, nullptr);
  // The lookup gives nullptr for a repeated title, so this equality also shows that there is a
  // single base checkpoint.
  EXPECT_EQ(base, checkpoint("Базовый лагерь"));
  EXPECT_EQ(base->campfire.get(), fire);
  EXPECT_TRUE(inside(*base, GameFlow::BASE_SPAWN));
}

TEST_F(StartAreaTest, CheckpointsStandWhereTheirTitlesSayAndRespawnOnTheirFloor) {
  struct Case {
    const char* title;
    Vector3 at;
    Vector3 size;
  };
  const float c = world->cliff_z;
  // The y of each place is the height of its floor, and the respawn check below is built on it:
  // the spawn point must be 0.7 m higher, and the ray must come down on that same height.
  const Case cases[] = {
      {"Базовый лагерь", {0.0f, 0.0f, 20.0f}, {4.0f, 2.5f, 4.0f}},
      {"Настил старателей", {0.0f, 3.6f, -6.5f}, {6.0f, 2.5f, 4.0f}},
      {"Первая полка", {0.0f, 12.0f, c - 2.6f}, {6.0f, 2.5f, 3.0f}},
      {"Вторая полка", {-4.2f, 26.0f, LevelBuilder::_tier1_face_z(26.0f) - 1.45f}, {5.0f, 2.5f, 2.2f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    Checkpoint* cp = checkpoint(k.title);
    ASSERT_NE(cp, nullptr);
    EXPECT_NEAR(glm::distance(cp->global_position(), k.at), 0.0f, 1e-4f);
    EXPECT_EQ(cp->size, k.size);
    EXPECT_EQ(cp->campfire.get() != nullptr, std::string(k.title) == "Базовый лагерь") << "only the base is a camp";
    const Vector3 spawn = cp->spawn_point();
    EXPECT_NEAR(glm::distance(spawn, k.at + Vector3(0.0f, 0.7f, 0.0f)), 0.0f, 1e-4f);
    // From 0.7 m over the floor the ray reaches 0.8 m below it, so a floor that is missing or too
    // low by more than that gives no hit at all, and one a little off is caught by the height
    // check.
    const auto floor = ray(spawn, spawn - Vector3(0.0f, 1.5f, 0.0f));
    ASSERT_TRUE(floor);
    // Rays against the 900 m ground box land within a few centimetres of its top.
    EXPECT_NEAR(floor->position.y, k.at.y, k.at.y == 0.0f ? 0.1f : 0.02f) << "under the respawn: " << floor->body->path();
  }
  // The second shelf's row above takes its z from _tier1_face_z and would follow a change of the
  // face's slope. This point is written out in numbers, so such a change shows up here.
  EXPECT_NEAR(glm::distance(FirstSpiral::second_shelf(), Vector3(-4.2f, 26.0f, -21.96f)), 0.0f, 0.01f);
}

TEST_F(StartAreaTest, EachBelayRingRespawnsOnTheNearestFloorBelowIt) {
  struct Case {
    const char* title;
    float floor;  // the top of what the climber lands on
  };
  // The first shelf is 12.01 here, the top of its cap, while its checkpoint stands at 12.0. The
  // 0.02 m tolerance in the checkpoint test covers that centimetre.
  const Case cases[] = {
      {"Кольцо у козырька", 3.6f},     // the deck at the cliff's foot
      {"Кольцо на выступе", 12.01f},   // the first shelf (tier 0's cap)
      {"Площадка на выступе", 17.28f}, // the pillar deck
      {"Подвесная площадка", 22.2f},   // the hanging platform
  };
  // The rings come from two groups and are joined into one list. Since the list must be as long as
  // the table and each title must be found in it, no title can be missing, doubled or new.
  auto rings = all_under<BelayRing>(world->get_node("Route_FirstAscent/4b_CliffRing"));
  for (BelayRing* r : all_under<BelayRing>(world->get_node("Route_FirstAscent/6_Spiral1"))) rings.push_back(r);
  EXPECT_EQ(rings.size(), std::size(cases));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    auto it = std::find_if(rings.begin(), rings.end(), [&](BelayRing* r) { return r->ring_name == k.title; });
    ASSERT_NE(it, rings.end());
    const BelayRing* ring = *it;
    EXPECT_LT(ring->spawn_point.y, ring->global_position().y) << "below the ring";
    EXPECT_FLOAT_EQ(ring->spawn_yaw, 0.0f);
    // The nearest hit below the spawn point is what the climber lands on. A platform built in
    // between would be hit first and change the height.
    const auto floor = ray(ring->spawn_point, ring->spawn_point - Vector3(0.0f, 2.0f, 0.0f));
    ASSERT_TRUE(floor);
    EXPECT_NEAR(floor->position.y, k.floor, 0.02f);
    EXPECT_GT(floor->normal.y, 0.95f) << "a floor, not a wall";
  }
}

TEST_F(StartAreaTest, BarGapsGrowToAJumpAndTheLastBarHangsHigher) {
  auto bars = all_under<Hold>(world->get_node("Route_FirstAscent/2_Bars"));
  ASSERT_EQ(bars.size(), 6u);
  // The route runs toward -z, so sorting by falling z puts the bar nearest the boulder first and
  // the one before the deck last. The index checks below rely on this order, not on the order in
  // which the bars were built.
  std::sort(bars.begin(), bars.end(), [](Hold* a, Hold* b) { return a->global_position().z > b->global_position().z; });
  // The gaps add up to 7.9 m. With the first bar at z 5.4 the others hang at 4.4, 3.4, 2.0, 0.5
  // and -2.5, and the last is then 0.5 m before the deck's front edge at -3.0.
  const float gaps[] = {1.0f, 1.0f, 1.4f, 1.5f, 3.0f};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(bars[i]->global_position().z - bars[i + 1]->global_position().z, gaps[i], 1e-4f) << "gap " << i;
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(bars[i]->global_position().y, 4.3f, 1e-4f);
  // Five bars hang at 4.3 m and the last at 4.5 m, which is the 0.9 m over a deck top of 3.6 m
  // checked further down.
  EXPECT_NEAR(bars[5]->global_position().y - bars[0]->global_position().y, 0.2f, 1e-4f);
  // The first hangs 1.3 m over the boulder's top, 0.6 m beyond its back; the last 0.9 m over
  // the deck, 0.5 m before its front edge.
  EXPECT_NEAR(bars[0]->global_position().y - 3.0f, 1.3f, 1e-4f);
  // Here 6.0 is the z of the boulder's back, as 3.0 in the line before is the height of its top.
  // Both are written out, so moving or resizing the boulder means changing them here too.
  EXPECT_NEAR(6.0f - bars[0]->global_position().z, 0.6f, 1e-4f);
  EXPECT_NEAR(bars[5]->global_position().y - StartArea::DECK_TOP, 0.9f, 1e-4f);
  EXPECT_NEAR(bars[5]->global_position().z - StartArea::DECK_FRONT_Z, 0.5f, 1e-4f);
  for (Hold* b : bars) {
    EXPECT_EQ(b->kind, K::BEAM);
    EXPECT_TRUE(b->solid);
  }
  // Nothing to grip between the boulder and the deck but the bars: the frame has no holds.
  const auto below = ray(Vector3(0.0f, 4.3f, 5.9f), Vector3(0.0f, 4.3f, -2.4f), PhysLayers::HOLDS);
  // The mask takes holds only, and the ray starts half a metre before the first bar at the bars'
  // own height, so the nearest thing it meets has to be that bar.
  ASSERT_TRUE(below);
  EXPECT_EQ(below->body, bars[0]);
}

TEST_F(StartAreaTest, TheRoofsUndersideJugsFaceStraightDownAlongTheWayOut) {
  const float c = world->cliff_z;
  std::vector<float> out;
  for (Hold* h : all_under<Hold>(world->get_node("Route_FirstAscent/4_CliffAndRoof"))) {
    // The height band picks out the jugs under the roof. The group also has cliff holds lower
    // down, such as the crimp at 7.35 m, and the edge jug and lip higher up at 8.9 and 9.22 m.
    if (h->global_position().y > 8.6f || h->global_position().y < 8.3f) continue;
    EXPECT_EQ(h->kind, K::JUG);
    // A hold's z axis is the way it faces. A dot product of 1 with straight down means no tilt,
    // whatever the roll about that axis.
    EXPECT_NEAR(glm::dot(h->global_transform().basis.z(), Vector3(0.0f, -1.0f, 0.0f)), 1.0f, 1e-5f);
    // Its back on the roof's underside.
    EXPECT_NEAR(h->closest_point(h->global_position() + Vector3(0.0f, 1.0f, 0.0f)).y, 8.6f, 1e-3f);
    out.push_back(h->global_position().z - c);
  }
  std::sort(out.begin(), out.end());
  // Distances out from the cliff: steps of 0.95 m up to 3.4, then a shorter one of 0.6 m, which
  // leaves 0.4 m to the roof's edge at 4.4.
  const float expected[] = {0.55f, 1.5f, 2.45f, 3.4f, 4.0f};
  ASSERT_EQ(out.size(), std::size(expected));
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-3f);
  EXPECT_LT(out.back(), 4.4f) << "the last one before the roof's edge";
  // The roof itself: a solid slab from 8.6 to 9.2 m reaching 4.4 m out.
  const auto under = ray(Vector3(1.0f, 7.0f, c + 4.3f), Vector3(1.0f, 10.0f, c + 4.3f));
  ASSERT_TRUE(under);
  EXPECT_NEAR(under->position.y, 8.6f, 1e-3f);
  // The same upward ray 0.2 m further out meets nothing, so the two rays together place the roof's
  // edge between 4.3 and 4.5 m from the cliff.
  EXPECT_FALSE(ray(Vector3(1.0f, 7.0f, c + 4.5f), Vector3(1.0f, 10.0f, c + 4.5f)));
}

TEST_F(StartAreaTest, RailingsStopAClimberExceptAtTheGatesAndFrontsLeftOpen) {
  // Rays half a metre over each floor, from inside outward.
  struct Case {
    const char* name;
    Vector3 from, to;
    bool blocked;
  };
  const float c = world->cliff_z;
  // Half a metre over a deck top of 3.6 m gives 4.1 m. The ray toward the bars therefore passes
  // 0.4 m below the last bar at 4.5 m, which is solid and would otherwise look like a railing.
  const float y = StartArea::DECK_TOP + 0.5f;
  const float pd = 17.28f + 0.5f;  // the pillar deck
  // Halfway between the leaning face at the deck's height and the pillar's front at -16.2, so the
  // side rays run along the middle of the deck. The face's z depends on height, which is why it is
  // asked for at 17.28.
  const float pz = (LevelBuilder::_tier1_face_z(17.28f) - 16.2f) * 0.5f;
  const float hp = 22.2f + 0.5f;  // the hanging platform
  // The platform reaches about 1.3 m out from the face, so 0.7 m is near the middle of its depth,
  // and the ray 2 m toward the ladder ends well past the front edge.
  const float hz = LevelBuilder::_tier1_face_z(22.2f) + 0.7f;
  const Case cases[] = {
      {"deck -x front", {-3.0f, y, -3.4f}, {-5.0f, y, -3.4f}, true},
      {"deck -x back", {-3.0f, y, c + 0.5f}, {-5.0f, y, c + 0.5f}, true},
      {"deck +x front of the gate", {3.0f, y, -4.2f}, {5.0f, y, -4.2f}, true},
      {"deck +x gate", {3.0f, y, -6.0f}, {5.0f, y, -6.0f}, false},
      {"deck +x gate's front end", {3.0f, y, -4.9f}, {5.0f, y, -4.9f}, false},
      {"deck +x gate's back end", {3.0f, y, -7.1f}, {5.0f, y, -7.1f}, false},
      {"deck +x behind the gate", {3.0f, y, -8.0f}, {5.0f, y, -8.0f}, true},
      {"deck front, toward the bars", {0.0f, y, -4.0f}, {0.0f, y, -2.0f}, false},
      {"pillar deck +x", {2.5f, pd, pz}, {4.5f, pd, pz}, true},
      {"pillar deck -x, toward the traverse", {2.0f, pd, pz}, {0.0f, pd, pz}, false},
      {"pillar deck front", {2.0f, pd, pz}, {2.0f, pd, -15.0f}, false},
      {"platform -x end", {-5.0f, hp, hz}, {-7.0f, hp, hz}, true},
      {"platform +x end", {-5.0f, hp, hz}, {-3.0f, hp, hz}, true},
      {"platform front, toward the ladder", {-5.0f, hp, hz}, {-5.0f, hp, hz + 2.0f}, false},
  };
  // For the deck's +x side the blocked rays at z -4.2 and -8.0 and the free ones at -4.9 and -7.1
  // bracket the gate: it must be open for at least 2.2 m round z -6, where the ramp arrives, and
  // closed again beyond.
  for (const Case& k : cases) EXPECT_EQ(ray(k.from, k.to).has_value(), k.blocked) << k.name;
  // The ramp reaches the gate from the ground: its top meets the deck's top.
  const auto ramp_top = ray(Vector3(4.3f, 5.0f, -6.0f), Vector3(4.3f, 2.0f, -6.0f));
  ASSERT_TRUE(ramp_top);
  // The ramp falls 3.6 m over 8.5 m from the deck's edge at x 4.0. The ray comes down 0.3 m past
  // that edge, where the top has dropped by 0.3 * 3.6 / 8.5 = 0.127 m to about 3.47 m.
  EXPECT_NEAR(ramp_top->position.y, 3.6f - 0.3f * 3.6f / 8.5f, 0.02f);
}

TEST_F(StartAreaTest, EveryHoldHasItsKindSurfaceAndSolidFlag) {
  struct Case {
    const char* name;
    Vector3 at;
    K kind;
    S surface;
    bool solid;
    float slide;  // -1: the surface's own
  };
  const float c = world->cliff_z;
  auto f1 = [](float x, float y) { return LevelBuilder::_f1(x, y); };
  // The face leans, so a hold that stands off it is found along this normal, not along z: the
  // log's axis lies 0.17 m out and the finish sloper's point 0.2 m out.
  const Vector3 n = LevelBuilder::_tier1_normal();
  const float fz = LevelBuilder::_tier1_face_z(20.6f);
  const Case cases[] = {
      {"boulder jug", {-2.2f, 1.3f, 10.0f}, K::JUG, S::SOLID, false, -1.0f},
      {"boulder knob", {0.0f, 1.75f, 10.0f}, K::KNOB, S::SOLID, false, -1.0f},
      {"boulder crimp", {2.2f, 2.3f, 10.0f}, K::CRIMP, S::SOLID, false, -1.0f},
      {"boulder lip", {0.0f, 3.02f, 9.93f}, K::LIP, S::SOLID, false, -1.0f},
      {"bar", {0.0f, 4.3f, 2.0f}, K::BEAM, S::SOLID, true, -1.0f},
      {"cliff crimp", {-0.4f, 7.35f, c}, K::CRIMP, S::SOLID, false, -1.0f},
      {"roof edge jug", {0.0f, 8.9f, c + 4.4f}, K::JUG, S::SOLID, false, -1.0f},
      {"roof lip", {0.0f, 9.22f, c + 4.35f}, K::LIP, S::SOLID, false, -1.0f},
      {"first shelf rim", {0.0f, 12.02f, c - 0.05f}, K::LIP, S::SOLID, false, -1.0f},
      {"training bar", {-9.0f, 1.85f, 17.0f}, K::BEAM, S::SOLID, true, -1.0f},
      {"pillar bracket", {2.0f, 14.15f, -16.2f + 0.12f}, K::BEAM, S::SOLID, false, -1.0f},
      {"pillar wet stone", {2.8f, 14.9f, -16.2f}, K::KNOB, S::SLIPPERY, false, -1.0f},
      {"pillar deck lip", {2.0f, 17.3f, -16.24f}, K::LIP, S::SOLID, false, -1.0f},
      {"face jug", f1(0.95f, 18.3f), K::JUG, S::SOLID, false, -1.0f},
      {"wet log", (f1(-0.55f, 20.05f) + f1(-4.3f, 20.8f)) * 0.5f + 0.17f * n, K::BEAM, S::SLIPPERY, false, 0.1f},
      {"face wet stone", f1(-2.5f, 19.6f), K::KNOB, S::SLIPPERY, false, -1.0f},
      {"rung", {-5.0f, 20.6f, fz + 0.5f}, K::BEAM, S::SOLID, false, -1.0f},
      {"platform lip", {-5.0f, 22.22f, LevelBuilder::_tier1_face_z(22.2f) + 1.26f}, K::LIP, S::SOLID, false, -1.0f},
      {"finish sloper", f1(-5.3f, 24.35f) + 0.2f * n, K::SLOPER, S::SLOPER, false, -1.0f},
      {"second shelf rim", {-4.0f, 26.02f, LevelBuilder::_tier1_face_z(26.0f) - 0.05f}, K::LIP, S::SOLID, false, -1.0f},
      {"practice sloper", Vector3(-13.5f, 0.45f, 6.5f) + 1.5f * glm::normalize(Vector3(0.0f, 0.88f, 0.47f)), K::SLOPER,
       S::SLOPER, false, -1.0f},
      {"practice log", {-15.5f, 1.975f, 10.5f}, K::BEAM, S::SLIPPERY, true, 0.1f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The lookup reaches only 0.15 m, so a hold that was moved away usually ends here as a null,
    // before its kind or surface is compared with the wrong row.
    Hold* h = hold_at(k.at);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, k.kind);
    EXPECT_EQ(h->surface, k.surface);
    EXPECT_EQ(h->solid, k.solid);
    EXPECT_FLOAT_EQ(h->slide_speed, k.slide);
    // No listed hold may carry a grip of its own: the multiplier has to be the default for its
    // kind, also on slippery surfaces.
    EXPECT_FLOAT_EQ(h->grip_multiplier, Hold::default_multiplier(k.kind));
    EXPECT_EQ((h->collision_layer() & PhysLayers::ENVIRONMENT) != 0, k.solid) << "solid holds can be stood on";
  }
}

TEST_F(StartAreaTest, EachBuilderTakesExactlyItsDrawsFromEachStream) {
  struct Case {
    const char* name;
    std::function<void()> build;
    int main_draws;
    int second_draws;
  };
  // The builders run again on a world that is already built. That is harmless to the count, which
  // compares each stream just before and just after one builder and does not care where the stream
  // stood.
  StartArea start(*world);
  const Case cases[] = {
      {"boulder", [&] { start.boulder(); }, 2 * 42 + 5, 0},
      {"bars", [&] { start.bars(); }, 0, 0},
      {"deck", [&] { start.deck(); }, 17, 0},
      {"cliff and roof", [&] { start.cliff_and_roof(); }, 14, 0},
      {"first shelf", [&] { start.first_shelf(); }, 0, 0},
      {"training bars", [&] { start.training_bars(); }, 0, 0},
      {"base camp", [&] { start.base_camp(); }, 0, 0},
      {"mine and scaffold", [&] { start.mine_and_scaffold(); }, 0, 0},
      {"cliff ring", [&] { start.cliff_ring(); }, 0, 0},
      {"first spiral section", [&] { FirstSpiral(*world).build(); }, 70, 32},
      {"practice", [&] { start.practice(); }, 0, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // These are copies, so the replay below starts from the state the builder found. A builder
    // that draws once more or less shifts the values of everything built after it from the same
    // stream, which is why the counts are exact.
    const eng::Pcg32 main_before = world->_rng;
    const eng::Pcg32 second_before = world->_rng2;
    k.build();
    EXPECT_EQ(draws_between(main_before, world->_rng), k.main_draws);
    EXPECT_EQ(draws_between(second_before, world->_rng2), k.second_draws);
  }
}

TEST(StartAreaStreamTest, TheSectionsHoldsRollInTheSecondStreamsListedOrder) {
  // The section's rolls replayed from the second stream's seed in the order the section lists
  // them: a hold moved in that order rolls differently and moves every later roll.
  test::PhysicsScene scene;
  auto* world = scene.root()->make_child<LevelBuilder>();
  eng::Pcg32 replay;
  // The replay starts at the seed itself, so it matches only while the section is the first to
  // draw from the second stream. Anything that drew from it earlier in the build would shift both
  // rolls.
  replay.seed(LevelBuilder::SEED2);
  auto roll = [&] { return replay.randf_range(-WorldKit::HOLD_ROLL, WorldKit::HOLD_ROLL); };
  auto skip = [&](int n) {
    for (int i = 0; i < n; ++i) replay.randf();
  };
  // A skipped draw and a roll each have to move the stream by one step. Counted that way, the
  // first jug's roll is draw 8, the next 20 are skipped and the finish jug's roll is draw 29 of
  // the section's 32.
  skip(7);  // the pillar deck's planks
  const float pillar_jug = roll();
  skip(1 + 3 + 1 + 3 + 2 + 3 + 7);  // second jug, wet stone, jug, wet stone, two face jugs, wet stone, platform
  const float finish_jug = roll();
  // Reads the roll back from a finished hold. hold_basis gives the unrolled frame for the same
  // facing, and a turn by t about z takes up to -sin t * x + cos t * y, so the two dot products
  // are sin t and cos t and atan2 returns t with its sign.
  auto roll_of = [](Hold* h) {
    const eng::Basis plain = WorldKit::hold_basis(h->global_transform().basis.z());
    const Vector3 up = h->global_transform().basis.y();
    return std::atan2(glm::dot(up, -plain.x()), glm::dot(up, plain.y()));
  };
  Hold* first = nullptr;
  Hold* finish = nullptr;
  for (Hold* h : all_under<Hold>(world->get_node("Route_FirstAscent/6_Spiral1"))) {
    const Vector3 p = h->global_position();
    // The hold is recognised by kind and place, since a roll turns it about its own facing and
    // does not show in its position.
    if (h->kind == K::JUG && std::abs(p.x - 1.75f) < 0.01f && std::abs(p.y - 12.95f) < 0.01f) first = h;
    if (h->kind == K::JUG && std::abs(p.x + 5.15f) < 0.01f) finish = h;
  }
  ASSERT_TRUE(first && finish);
  EXPECT_NEAR(roll_of(first), pillar_jug, 1e-4f);
  EXPECT_NEAR(roll_of(finish), finish_jug, 1e-4f);
}

TEST_F(StartAreaTest, TheRampsSupportsStandClearOfTheMineTrackAndTheCartRunsFreeUnderIt) {
  const float c = world->cliff_z;
  // A box over the whole track from the ground to just under the ramp: only the cart is in it.
  const float half = StartArea::TRACK_HALF_WIDTH;
  // The box spans heights 0.05 to 0.90 m and runs from 0.3 to 7.5 m out from the cliff. The 5 cm
  // below it keep the ground out of the result, which would otherwise be a second hit.
  const Vector3 size(2.0f * half, 0.85f, 7.2f);
  const eng::Transform3D pose(eng::Basis(), Vector3(StartArea::MINE_X, 0.05f + size.y * 0.5f, c + 0.3f + size.z * 0.5f));
  // Room for more than the one expected hit, so that a stray body shows as a count above 1 and is
  // not cut off.
  eng::OverlapHit hits[8];
  const std::size_t n = scene.world->overlap_shape(eng::Shape::box(size), pose, {.mask = PhysLayers::SOLID_MASK}, hits);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(hits[0].body->name(), "MineCart");
  // The ramp runs over the cart with room to spare.
  const Vector3 cart_top(StartArea::MINE_X, 0.86f, c + 5.0f);
  const auto above = ray(cart_top, cart_top + Vector3(0.0f, 3.0f, 0.0f));
  ASSERT_TRUE(above);
  EXPECT_GT(above->position.y, 1.1f);
  // Four supports under the ramp, each of two legs.
  int legs = 0;
  // Low enough to pass under the ramp's foot, which reaches 0.3 m only past x 11.7.
  float x = 4.5f;
  // Walks along one row of legs: each ray starts 0.3 m past the last hit, so that the same leg is
  // not met twice. Up to eight can be counted, so extra legs give a wrong total and do not pass
  // unseen.
  for (int i = 0; i < 8; ++i) {
    const auto hit = ray(Vector3(x, 0.3f, -4.95f), Vector3(11.65f, 0.3f, -4.95f));
    if (!hit) break;
    x = hit->position.x + 0.3f;
    ++legs;
    EXPECT_GT(std::abs(hit->position.x - StartArea::MINE_X), StartArea::TRACK_HALF_WIDTH) << "a leg on the track";
  }
  EXPECT_EQ(legs, 4);
}

TEST_F(StartAreaTest, CachesAnchoredByTheTentTheCartAndThePracticeBoulderLandOnTheGround) {
  // The world's own caches search for their ground on their second tick.
  scene.ticks(3);
  int point_caches = 0;
  for (const GearCache& row : GearCatalog::CACHES) {
    // Rows anchored to something other than a fixed point are passed over. The count after the
    // loop makes sure that the loop did not skip everything.
    if (!row.anchor_is_position) continue;
    ++point_caches;
    SCOPED_TRACE(std::string(row.id));
    auto* cache = world->get_node_as<LootCache>("Finds/" + std::string(row.id));
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->placed);
    EXPECT_TRUE(cache->place_on_ground()) << "a clear, supported spot within its ring";
    const Vector3 at = cache->global_position();
    EXPECT_NEAR(at.y, 0.0f, 0.1f) << "on the ground, not on a ramp or a prop";
    // Measured flat, in x and z, from the anchor: the cache may settle anywhere up to its
    // search_max, with a centimetre for rounding.
    EXPECT_LE(std::hypot(at.x - row.anchor_position.x, at.z - row.anchor_position.z), cache->search_max + 0.01f);
  }
  EXPECT_EQ(point_caches, 3);
}

TEST_F(StartAreaTest, NatureKeepsOffThePathAndTheMountainAndIsDrawnInAFewBatches) {
  const Vector3 axis = LevelBuilder::MOUNTAIN_CENTER;
  auto* trees = world->get_node("Decor/Trees");
  ASSERT_NE(trees, nullptr);
  int scattered = 0;
  for (const auto& t : trees->children()) {
    auto* body = dynamic_cast<eng::StaticBody*>(t.get());
    ASSERT_NE(body, nullptr);
    const Vector3 p = body->global_position();
    // Trees in this box round the camp are not held to the scatter rules: the box overlaps the
    // start corridor, so they would fail that check. A scattered tree landing in its outer band,
    // 18 to 22 m from the middle, is left out of the count as well.
    const bool framing = std::abs(p.x) < 22.0f && p.z > 11.0f && p.z < 32.0f;
    if (framing) continue;
    ++scattered;
    EXPECT_GE(std::hypot(p.x - axis.x, p.z - axis.z), 60.0f);
    EXPECT_FALSE(std::abs(p.x) < 18.0f && p.z > -16.0f && p.z < 30.0f) << "in the start corridor";
  }
  // A tree collides by its trunk: a cylinder 0.3 s wide and 2 s high standing on the ground.
  for (const auto& t : trees->children()) {
    auto* shape = t->get_node_as<eng::CollisionShape>("CollisionShape");
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->shape().kind, eng::Shape::Kind::CYLINDER);
    // The trunk is 2 s high, so half its height gives the tree's scale back. For s = 1.2 the
    // radius must be 0.36 m and the centre must be 1.2 m up, which puts the foot exactly on the
    // ground.
    const float s = shape->shape().height * 0.5f;
    EXPECT_NEAR(shape->shape().radius, 0.3f * s, 1e-5f);
    EXPECT_NEAR(shape->global_position().y, s, 1e-5f);
    EXPECT_GE(s, 0.8f);
    EXPECT_LE(s, 1.6f);
  }
  EXPECT_LE(scattered, StartNature::MAX_TREES);
  EXPECT_GE(scattered, StartNature::MAX_TREES - 5) << "1500 attempts place nearly all of them";
  for (eng::StaticBody* rock : all_under<eng::StaticBody>(world->get_node("Decor/Rocks"))) {
    const Vector3 p = rock->global_position();
    // Rocks may stand nearer than trees: the path kept free of them is 6 m to each side instead of
    // 18, and the distance to the mountain's axis 54 m instead of 60.
    EXPECT_FALSE(std::abs(p.x) < 6.0f && p.z > -14.0f) << "on the path";
    EXPECT_GE(std::hypot(p.x - axis.x, p.z - axis.z), 54.0f);
  }

  struct Batch {
    const char* name;
    int instances;  // -1: not fixed
    bool shadow;
  };
  // Counts the trees round the camp along with the scattered ones, since the batches draw both:
  // one trunk and three cones for each tree body.
  const int all_trees = static_cast<int>(trees->child_count());
  const Batch batches[] = {
      {"TreeTrunks", all_trees, true}, {"TreeCones", 3 * all_trees, true}, {"BushesAndRocks", -1, true},
      {"Flowers", StartNature::FLOWERS, false}, {"Hills", StartNature::HILLS, false},
  };
  for (const Batch& b : batches) {
    SCOPED_TRACE(b.name);
    auto* node = world->get_node_as<eng::MultiMeshInstance3D>(std::string("Decor/") + b.name);
    ASSERT_NE(node, nullptr);
    if (b.instances >= 0) {
      EXPECT_EQ(node->multimesh()->instance_count(), b.instances);
    }
    EXPECT_EQ(node->cast_shadow(), b.shadow);
  }
  // No null check is needed here: Flowers is in the table above, and its ASSERT has already ended
  // the test if the node is missing.
  auto* flowers = world->get_node_as<eng::MultiMeshInstance3D>("Decor/Flowers");
  for (int i = 0; i < flowers->multimesh()->instance_count(); ++i) {
    const Vector3 p = flowers->multimesh()->instance_transform(i).origin;
    EXPECT_FALSE(std::abs(p.x) < 3.0f) << "flower " << i << " on the path";
  }
  // Trees and rocks draw nothing of their own: their looks are in the batches.
  EXPECT_TRUE(all_under<eng::MeshInstance3D>(trees).empty());
  EXPECT_TRUE(all_under<eng::MeshInstance3D>(world->get_node("Decor/Rocks")).empty());
}

TEST_F(StartAreaTest, ATreeRemovedAfterTheBuildLeavesTheBatchesOnRedraw) {
  auto* trees = world->get_node("Decor/Trees");
  const int before = static_cast<int>(trees->child_count());
  trees->remove_child(trees->child(0));
  // Removing a body does not change the batches by itself; the redraw counts the trees that are
  // left. Code that takes a tree away after the build has to call it, or the tree's picture stays
  // behind without its trunk to collide with.
  StartNature::redraw_trees(*world);
  // The batches are looked up after the redraw, so the test holds whether the redraw refills the
  // old nodes or puts new ones in their place.
  auto* trunks = world->get_node_as<eng::MultiMeshInstance3D>("Decor/TreeTrunks");
  ASSERT_NE(trunks, nullptr);
  EXPECT_EQ(trunks->multimesh()->instance_count(), before - 1);
  EXPECT_EQ(world->get_node_as<eng::MultiMeshInstance3D>("Decor/TreeCones")->multimesh()->instance_count(),
            3 * (before - 1));
}

TEST_F(StartAreaTest, EverySignAndTheMinesLabelFollowTheTouchMode) {
  const std::vector<std::string> texts = {
      "1. ВАЛУН\nЛКМ/ПКМ — хват\nW — шаг ногами\nSpace у кромки — вылезти",
      "2. ПЕРЕКЛАДИНЫ\nWASD — раскачка\nSpace — прыжок-динамо",
      "3. КОЗЫРЁК\nВис без опоры = маятник\nShift — подтянуться",
      "ПЕРВАЯ ПОЛКА\nСпираль · участок 1 →\nE — пристегнуться к кольцу",
      "ТУРНИК\nвис, раскачка,\nподтягивание",
      "ТЕЗ-0: СПИРАЛЬ\nОбсерватория — 162 м ↑",
      "ТРЕНИРОВКА\nпокатый валун · мокрое бревно\nC — магнезия на ладони",
      "ВТОРАЯ ПОЛКА\nСпираль · участок 1 пройден!\n← участок 2: трапеции и балки",
      "ЗАВАЛЕНО",
  };
  std::vector<std::string> found;
  for (ControlLabel* l : all_under<ControlLabel>(world->_decor.get())) {
    EXPECT_TRUE(l->is_in_group(TouchMode::CONTROL_TEXT_GROUP));
    // Takes the desktop wording from the label's metadata, not the text on show, so the result
    // does not depend on which mode is active while the test runs.
    found.push_back(l->get_meta(std::string(TouchMode::PC_TEXT_META)).as_string());
  }
  // Exactly one label for each text: a sign that was dropped gives 0 and one built twice gives 2.
  for (const std::string& t : texts) EXPECT_EQ(std::count(found.begin(), found.end(), t), 1) << t;
  // The signs belong under Decor, where the loop above looks for them. One hung in a station's own
  // group would escape that loop, so these groups must hold none.
  for (const char* s : {"1_Boulder", "2_Bars", "3_Deck", "5_Shelf", "Training", "6_Spiral1", "Practice"})
    EXPECT_TRUE(all_under<ControlLabel>(world->get_node(std::string("Route_FirstAscent/") + s)).empty()) << s;
}

TEST_F(StartAreaTest, StationsSitInTheirGroupsWithTheirCameraZonesAndEveryMeshStatic) {
  const char* stations[] = {"1_Boulder", "2_Bars", "3_Deck", "4_CliffAndRoof", "4b_CliffRing",
                            "5_Shelf",   "Training", "6_Spiral1", "Practice"};
  for (const char* s : stations) EXPECT_NE(world->get_node(std::string("Route_FirstAscent/") + s), nullptr) << s;
  for (const char* s : {"Camp", "MineEntrance", "Scaffold", "Trees"})
    EXPECT_NE(world->get_node(std::string("Decor/") + s), nullptr) << s;

  struct Zone {
    const char* group;
    Vector3 center, size;
    float extra;
  };
  const Zone zones[] = {
      {"2_Bars", {0.0f, 4.0f, 1.5f}, {6.0f, 7.0f, 10.0f}, 1.3f},
      {"4_CliffAndRoof", {0.0f, 8.5f, world->cliff_z + 3.5f}, {9.0f, 10.0f, 8.0f}, 1.8f},
      {"6_Spiral1", {-1.5f, 19.5f, -16.8f}, {14.0f, 15.0f, 7.0f}, 1.2f},
  };
  for (const Zone& z : zones) {
    SCOPED_TRACE(z.group);
    auto found = all_under<CameraZone>(world->get_node(std::string("Route_FirstAscent/") + z.group));
    // One zone for each group, and an ASSERT because the lines below read the first element.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(glm::distance(found[0]->global_position(), z.center), 0.0f, 1e-4f);
    EXPECT_EQ(found[0]->size, z.size);
    EXPECT_FLOAT_EQ(found[0]->extra_distance, z.extra);
  }
  auto* lamp = world->get_node_as<eng::OmniLight3D>("Route_FirstAscent/3_Deck/DeckLamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_NEAR(glm::distance(lamp->global_position(), Vector3(2.8f, 5.0f, -9.5f)), 0.0f, 1e-5f);
  EXPECT_EQ(lamp->color, eng::Color(1.0f, 0.8f, 0.5f));
  EXPECT_FLOAT_EQ(lamp->energy, 0.8f);
  EXPECT_FLOAT_EQ(lamp->range, 7.0f);
  for (const char* s : stations)
    for (eng::MeshInstance3D* m : all_under<eng::MeshInstance3D>(world->get_node(std::string("Route_FirstAscent/") + s))) {
      bool in_ring = false;
      // Climbs through all the parents, because a ring's mesh may sit several levels below the
      // ring. Meshes that belong to a belay ring are exempt; any other mesh in a station must be
      // marked static.
      for (eng::Node* p = m->parent(); p; p = p->parent()) in_ring = in_ring || dynamic_cast<BelayRing*>(p) != nullptr;
      if (!in_ring) {
        EXPECT_TRUE(m->is_static()) << m->path();
      }
    }
}

}  // namespace
}  // namespace tez
