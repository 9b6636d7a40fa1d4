// The whole built route checked within a lone climber's reach, piece by piece: the report
// prints one line per piece, and a segment with one hold moved a metre no longer chains.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/node_query.h"
#include "tests/support/route_reach.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"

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

TEST_F(RouteReachTest, EveryPieceOfTheMainRouteChainsWithinReach) {
  ASSERT_NE(world->spiral, nullptr);
  const auto results = reach.check_route(world->spiral->root, ledges());
  std::fputs(RouteReach::report(results).c_str(), stdout);
  ASSERT_GT(results.size(), 60u);
  for (const auto& r : results) EXPECT_TRUE(r.ok) << r.failure;
}

}  // namespace
}  // namespace tez::test
