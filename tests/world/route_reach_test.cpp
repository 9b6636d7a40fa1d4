// The whole built route checked within a lone climber's reach, piece by piece: the report
// prints one line per piece, and a segment with one hold moved a metre no longer chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/node_query.h"
#include "tests/support/route_reach.h"
#include "world/belay_ring.h"
#include "world/checkpoint.h"
#include "tests/support/built_level.h"
#include "world/level_builder.h"
#include "world/first_spiral.h"
#include "world/hold.h"
#include "world/spiral_route.h"
#include "world/vorn2.h"

namespace tez::test {
namespace {

using eng::Vector3;

class RouteReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.add_service(std::make_unique<eng::PhysicsWorld>());
    world = build_level(*tree.root());
  }
  void TearDown() override { reset_after_built_level(); }

  std::vector<RouteReach::Spot> ledges() {
    eng::Node* m = world->get_node("Mountain");
    return m ? RouteReach::floors_of(m) : std::vector<RouteReach::Spot>{};
  }

  eng::Log::Capture log;
  eng::SceneTree tree;
  LevelBuilder* world = nullptr;
  const RouteReach reach{RouteReach::Limits::of(ClimberConfig())};
};

// Pieces the check finds out of a lone climber's reach, and why. Every other piece must chain;
// a piece mended here must leave the table.
struct KnownBreak {
  const char* group;
  const char* why;
};
constexpr KnownBreak KNOWN_BREAKS[] = {
    {"T2_3_rotten", "no start deck; the first beam sticks out 1.2 m on and 2.05 m over the floor: a jump takes it"},
    {"T3_5_rotten", "no start deck; the first beam sticks out 1.2 m on and 2.05 m over the floor: a jump takes it"},
    {"T2_6_boards", "no start deck; the first board hangs 2.3 m on and 2.15 m over the floor: a jump takes it"},
    {"T3_2_boards", "no start deck; the first board hangs 2.3 m on and 2.15 m over the floor: a jump takes it"},
};

// Every piece chains but the known breaks, which must still break.
void expect_chains_but_the_known_breaks(const std::vector<RouteReach::Result>& results) {
  for (const auto& r : results) {
    bool known = false;
    for (const KnownBreak& k : KNOWN_BREAKS) known = known || r.group == k.group;
    if (known) EXPECT_FALSE(r.ok) << r.group << " chains now: take it out of the known breaks";
    else EXPECT_TRUE(r.ok) << r.failure;
  }
}

TEST_F(RouteReachTest, EveryPieceOfTheMainRouteChainsWithinReach) {
  ASSERT_NE(world->spiral, nullptr);
  const Vector3 top = world->spiral->summit->global_position();
  const auto results = reach.check_route(world->spiral->root, ledges(), &top);
  std::fputs(RouteReach::report(results).c_str(), stdout);
  // Every segment, corner, top-out and camp of the seven recipe tiers, the stations, the summit.
  ASSERT_GT(results.size(), 80u);
  int segments = 0, stations = 0;
  expect_chains_but_the_known_breaks(results);
  for (const auto& r : results) {
    if (r.number >= 0) ++segments;
    if (r.rule.find("levers") != std::string::npos) ++stations;
  }
  EXPECT_GT(segments, 60);
  // Eight shortcuts, three counterweight lifts, three team caches.
  EXPECT_EQ(stations, 14);
  EXPECT_EQ(results.back().kind, "summit");
}

TEST_F(RouteReachTest, TheStartAreasStationsAndTheFirstSpiralSectionChainFromTheGround) {
  using Spot = RouteReach::Spot;
  eng::Node* route = world->get_node("Route_FirstAscent");
  eng::Node* env = world->get_node("Environment");
  ASSERT_NE(route, nullptr);
  ASSERT_NE(env, nullptr);
  std::vector<Spot> context = RouteReach::floors_of(env);
  const std::vector<Spot> tiers = ledges();
  context.insert(context.end(), tiers.begin(), tiers.end());
  auto group = [&](const char* name) { return dynamic_cast<eng::Node3D*>(route->find_child(name)); };
  auto spots = [&](const char* name) {
    eng::Node3D* g = group(name);
    return g ? reach.spots_of(g, nullptr) : std::vector<Spot>{};
  };
  // The floor a point stands on: the highest top under it, at most `below` down.
  auto floor_under = [&](const std::vector<Spot>& floors, const Vector3& p, float below) {
    std::optional<Spot> out;
    for (const Spot& s : floors)
      if (s.floor && s.ride < 0 && s.y <= p.y + 0.05f && s.y >= p.y - below && s.gap_to(p) < 0.05f &&
          (!out || s.y > out->y))
        out = s;
    return out;
  };
  auto checkpoint_at = [&](const char* title) {
    for (Checkpoint* cp : descendants_of<Checkpoint>(route))
      if (cp->checkpoint_name == title) return cp->global_position();
    ADD_FAILURE() << "no checkpoint " << title;
    return Vector3(0.0f, -100.0f, 0.0f);
  };
  std::vector<Spot> with_deck = spots("3_Deck");
  with_deck.insert(with_deck.end(), context.begin(), context.end());
  const auto ground = floor_under(context, checkpoint_at("Базовый лагерь"), 0.5f);
  const auto deck = floor_under(with_deck, checkpoint_at("Настил старателей"), 0.5f);
  const auto shelf = floor_under(context, checkpoint_at("Первая полка"), 0.5f);
  ASSERT_TRUE(ground && deck && shelf);
  EXPECT_GT(deck->y, ground->y + 3.0f);
  // The boulder's top: its highest floor.
  std::optional<Spot> top;
  for (const Spot& s : spots("1_Boulder"))
    if (s.floor && (!top || s.y > top->y)) top = s;
  ASSERT_TRUE(top.has_value());
  // The cliff's ring is clipped from where it respawns a climber: the deck at the cliff's foot.
  std::optional<Spot> ring;
  for (const Spot& s : spots("4b_CliffRing"))
    if (s.ring) ring = s;
  ASSERT_TRUE(ring.has_value());
  const auto* ring_node = descendants_of<BelayRing>(group("4b_CliffRing")).at(0);
  const auto ring_floor = floor_under(with_deck, ring_node->spawn_point, 1.0f);
  ASSERT_TRUE(ring_floor.has_value());
  EXPECT_EQ(ring_floor->what, deck->what) << "the ring respawns on the deck";
  // The first spiral section starts from the floor under its lowest grip and leaves onto the
  // floor under the second shelf's checkpoint.
  std::vector<Spot> with_spiral = spots("6_Spiral1");
  with_spiral.insert(with_spiral.end(), context.begin(), context.end());
  std::optional<Spot> first;
  for (const Spot& s : spots("6_Spiral1"))
    if (!s.floor && !s.ring && (!first || s.y < first->y)) first = s;
  ASSERT_TRUE(first.has_value());
  const auto foot = floor_under(with_spiral, first->point, 3.0f);
  ASSERT_TRUE(foot.has_value());
  // The checkpoint stands on or a little above its floor.
  const auto second = floor_under(with_spiral, FirstSpiral::second_shelf() + Vector3(0.0f, 0.5f, 0.0f), 2.0f);
  ASSERT_TRUE(second.has_value());

  // Each station from where the climber arrives to where it leaves, up the tutorial in order.
  // The boulder and the deck also have ramps: the boulder is climbed without.
  struct Leg {
    const char* group;
    const Spot* arrive;
    const Spot* leave;
    bool ramps;
  };
  const Leg legs[] = {
      {"1_Boulder", &*ground, &*top, false},     {"1_Boulder", &*ground, &*top, true},
      {"2_Bars", &*top, &*deck, true},           {"3_Deck", &*ground, &*deck, true},
      {"4_CliffAndRoof", &*deck, &*shelf, true}, {"4b_CliffRing", &*ring_floor, &*ring, true},
      {"5_Shelf", &*shelf, &*foot, true},        {"6_Spiral1", &*foot, &*second, true},
  };
  std::vector<RouteReach::Result> results;
  for (const Leg& leg : legs) {
    eng::Node3D* g = group(leg.group);
    ASSERT_NE(g, nullptr) << leg.group;
    results.push_back(reach.check(g, leg.arrive, context, leg.leave, leg.ramps));
  }
  // The tutorial's links: hands on the boulder and the cliff, swings and a dyno on the bars.
  EXPECT_EQ(results[0].longest.kind, RouteReach::LinkKind::HAND);
  EXPECT_EQ(results[2].longest.kind, RouteReach::LinkKind::DYNO);
  EXPECT_EQ(results[3].longest.kind, RouteReach::LinkKind::WALK);
  EXPECT_EQ(results[5].longest.kind, RouteReach::LinkKind::CLIP);
  std::fputs(RouteReach::report(results).c_str(), stdout);
  expect_chains_but_the_known_breaks(results);

  // The last bar half as far again on is beyond a swung dyno: the bars break there.
  std::vector<Hold*> bars = descendants_of<Hold>(group("2_Bars"));
  ASSERT_FALSE(bars.empty());
  Hold* last = *std::min_element(bars.begin(), bars.end(), [](Hold* a, Hold* b) {
    return a->global_position().z < b->global_position().z;
  });
  const eng::Transform3D rest = last->global_transform();
  last->set_global_transform(eng::Transform3D(rest.basis, rest.origin + Vector3(0.0f, 0.0f, -1.5f)));
  const RouteReach::Result moved = reach.check(group("2_Bars"), &*top, context, &*deck);
  EXPECT_FALSE(moved.ok);
  EXPECT_NE(moved.failure.find("2_Bars"), std::string::npos) << moved.failure;
  last->set_global_transform(rest);
}

TEST_F(RouteReachTest, TheCrossingAndTheSecondMountainChainFromTheStationToItsSummit) {
  ASSERT_NE(world->vorn2, nullptr);
  Vorn2& v = *world->vorn2;
  eng::Node* body = world->get_node("Mountain2");
  ASSERT_NE(body, nullptr);
  std::vector<RouteReach::Spot> context = RouteReach::floors_of(body);
  const std::vector<RouteReach::Spot> main_tiers = ledges();
  context.insert(context.end(), main_tiers.begin(), main_tiers.end());
  std::vector<RouteReach::Result> results;
  // The crossing: from the station deck on the main summit, two legs by the mast, the landing.
  auto* crossing = dynamic_cast<eng::Node3D*>(v.root->find_child("Crossing"));
  ASSERT_NE(crossing, nullptr);
  auto deck = [&](const char* name) {
    std::optional<RouteReach::Spot> out;
    for (auto& s : RouteReach::floors_of(crossing))
      if (s.what == name) out = s;
    return out;
  };
  const auto station = deck("ZipStation");
  const auto landing = deck("ZipLanding");
  ASSERT_TRUE(station && landing);
  results.push_back(reach.check(crossing, &*station, context, &*landing));
  EXPECT_NE(results.back().rule.find("zip"), std::string::npos);
  // The second route, from the landing's ledge to its summit's waypoint.
  const SpiralRoute::Waypoint* top = v.route->find_waypoint(Vorn2::SUMMIT_WAYPOINT);
  ASSERT_NE(top, nullptr);
  const Vector3 end = top->pos - Vector3(0.0f, LevelBuilder::WAYPOINT_LIFT, 0.0f);
  for (const auto& r : reach.check_route(v.route->root, context, &end)) results.push_back(r);
  std::fputs(RouteReach::report(results).c_str(), stdout);
  EXPECT_EQ(results.back().kind, "summit");
  for (const auto& r : results) EXPECT_TRUE(r.ok) << r.failure;
}

TEST_F(RouteReachTest, AColumnWithOneHoldMovedAMetreNoLongerChains) {
  auto* g = dynamic_cast<eng::Node3D*>(world->spiral->root->find_child("T2_0_climb"));
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(reach.check(g, nullptr, {}).ok);
  // The column's pegs by height; the middle one is the hold moved.
  std::vector<Hold*> pegs;
  for (Hold* h : descendants_of<Hold>(g))
    if (h->kind == Hold::Kind::BEAM) pegs.push_back(h);
  ASSERT_GE(pegs.size(), 3u);
  std::sort(pegs.begin(), pegs.end(), [](Hold* a, Hold* b) { return a->global_position().y < b->global_position().y; });
  Hold* moved = pegs[pegs.size() / 2];
  const eng::Transform3D rest = moved->global_transform();
  for (const float by : {1.0f, -1.0f}) {
    SCOPED_TRACE(by);
    moved->set_global_transform(eng::Transform3D(rest.basis, rest.origin + Vector3(0.0f, by, 0.0f)));
    const RouteReach::Result r = reach.check(g, nullptr, {});
    EXPECT_FALSE(r.ok);
    // The failure names the group and the two points of the link it misses.
    EXPECT_NE(r.failure.find("T2_0_climb"), std::string::npos) << r.failure;
    EXPECT_GT(glm::length(r.longest.to - r.longest.from), 0.5f) << r.failure;
    moved->set_global_transform(rest);
  }
  EXPECT_TRUE(reach.check(g, nullptr, {}).ok);
}

}  // namespace
}  // namespace tez::test
