// The whole built route checked within a lone climber's reach, piece by piece: the report
// prints one line per piece, and a segment with one hold moved a metre no longer chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/node_query.h"
#include "tests/support/route_reach.h"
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
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    TouchMode::reset_for_tests();
    tree.add_service(std::make_unique<eng::PhysicsWorld>());
    world = tree.root()->make_child<LevelBuilder>();
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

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

TEST_F(RouteReachTest, EveryPieceOfTheMainRouteChainsWithinReach) {
  ASSERT_NE(world->spiral, nullptr);
  const Vector3 top = world->spiral->summit->global_position();
  const auto results = reach.check_route(world->spiral->root, ledges(), &top);
  std::fputs(RouteReach::report(results).c_str(), stdout);
  // Every segment, corner, top-out and camp of the seven recipe tiers, the stations, the summit.
  ASSERT_GT(results.size(), 80u);
  int segments = 0, stations = 0;
  for (const auto& r : results) {
    if (r.number >= 0) ++segments;
    if (r.rule.find("levers") != std::string::npos) ++stations;
    bool known = false;
    for (const KnownBreak& k : KNOWN_BREAKS) known = known || r.group == k.group;
    if (known) EXPECT_FALSE(r.ok) << r.group << " chains now: take it out of the known breaks";
    else EXPECT_TRUE(r.ok) << r.failure;
  }
  EXPECT_GT(segments, 60);
  // Eight shortcuts, three counterweight lifts, three team caches.
  EXPECT_EQ(stations, 14);
  EXPECT_EQ(results.back().kind, "summit");
}

TEST_F(RouteReachTest, TheStartAreasStationsAndTheFirstSpiralSectionChainFromTheGround) {
  eng::Node* route = world->get_node("Route_FirstAscent");
  eng::Node* env = world->get_node("Environment");
  ASSERT_NE(route, nullptr);
  ASSERT_NE(env, nullptr);
  std::vector<RouteReach::Spot> context = RouteReach::floors_of(env);
  const std::vector<RouteReach::Spot> tiers = ledges();
  context.insert(context.end(), tiers.begin(), tiers.end());
  // The ground: the widest floor at the foot.
  const RouteReach::Spot* ground = nullptr;
  for (const auto& s : context)
    if (std::abs(s.y) < 0.5f && (!ground || glm::length(s.outline[0] - s.outline[2]) >
                                                glm::length(ground->outline[0] - ground->outline[2])))
      ground = &s;
  ASSERT_NE(ground, nullptr);
  std::vector<RouteReach::Result> results;
  auto* boulder = dynamic_cast<eng::Node3D*>(route->find_child("1_Boulder"));
  ASSERT_NE(boulder, nullptr);
  results.push_back(reach.check(boulder, ground, context));
  // The first spiral section leaves onto the floor under the second shelf's checkpoint.
  auto* spiral = dynamic_cast<eng::Node3D*>(route->find_child("6_Spiral1"));
  ASSERT_NE(spiral, nullptr);
  const Vector3 shelf = FirstSpiral::second_shelf();
  std::optional<RouteReach::Spot> leave;
  float best = 1e9f;
  std::vector<RouteReach::Spot> floors = reach.spots_of(spiral, nullptr);
  floors.insert(floors.end(), context.begin(), context.end());
  for (const auto& s : floors) {
    if (!s.floor || s.y > shelf.y + 0.5f || s.y < shelf.y - 1.5f || s.gap_to(shelf) > 0.3f) continue;
    const float d = shelf.y - s.y;  // the checkpoint stands on or a little above its floor
    if (d < best) {
      best = d;
      leave = s;
    }
  }
  ASSERT_TRUE(leave.has_value());
  results.push_back(reach.check(spiral, nullptr, context, &*leave));
  std::fputs(RouteReach::report(results).c_str(), stdout);
  for (const auto& r : results) EXPECT_TRUE(r.ok) << r.failure;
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
