// The caches over the whole built route: every row of the table finds its anchor without a
// word in the log, a route that lacks one waypoint loses that one cache with one warning, and
// the mine cart's cache settles on the ground beside the cart rather than on its ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/gear_catalog.h"
#include "engine/core/log.h"
#include "tests/support/built_level.h"
#include "tests/support/physics_scene.h"
#include "world/level_builder.h"
#include "world/loot_cache.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using eng::Vector3;
using Level = eng::Log::Level;

class WholeRouteCachesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = test::build_level(*scene.root());
  }
  void TearDown() override { test::reset_after_built_level(); }

  int cache_warnings() const {
    int n = 0;
    for (const auto& [level, line] : log.lines())
      if (level == Level::Warning && line.find("Тайник ") != std::string::npos) ++n;
    return n;
  }
  int spots(const SpiralRoute& route) const {
    int n = 0;
    for (const GearCache& row : GearCatalog::CACHES) n += LevelBuilder::_cache_spot(row, &route).has_value() ? 1 : 0;
    return n;
  }

  eng::Log::Capture log;
  test::PhysicsScene scene;
  LevelBuilder* world = nullptr;
};

TEST_F(WholeRouteCachesTest, EveryCacheOfTheTableStandsAtItsAnchorWithoutAWarning) {
  ASSERT_TRUE(world->_finds);
  EXPECT_EQ(cache_warnings(), 0);
  for (const GearCache& row : GearCatalog::CACHES)
    EXPECT_NE(dynamic_cast<LootCache*>(world->_finds->find_child(row.id)), nullptr) << row.id;
  EXPECT_EQ(world->_finds->child_count(), GearCatalog::CACHES.size());
}

TEST_F(WholeRouteCachesTest, ARouteWithoutOneWaypointLosesThatCacheWithOneWarning) {
  SpiralRoute& route = *world->spiral;
  const int all = spots(route);
  EXPECT_EQ(all, int(GearCatalog::CACHES.size()));
  for (std::string_view name : {"2.4 верх колонны", "7.9 островок на ветру"}) {
    SCOPED_TRACE(std::string(name));
    auto found = std::find_if(route.waypoints.begin(), route.waypoints.end(),
                              [&](const SpiralRoute::Waypoint& w) { return w.name == name; });
    ASSERT_NE(found, route.waypoints.end());
    const std::string kept = found->name;
    found->name = "?";
    log.clear();
    EXPECT_EQ(spots(route), all - 1);
    EXPECT_EQ(cache_warnings(), 1);
    EXPECT_TRUE(log.contains(Level::Warning, "«" + kept + "»"));
    found->name = kept;
  }
}

TEST_F(WholeRouteCachesTest, TheMineCartsCacheSettlesOnTheGroundNotTheRamp) {
  auto* mine = dynamic_cast<LootCache*>(world->_finds->find_child("g_mine"));
  ASSERT_NE(mine, nullptr);
  scene.ticks(4);
  const Vector3 at = mine->global_position();
  EXPECT_NEAR(at.y, 0.0f, 0.05f) << "on the ramp at " << at.y;
  EXPECT_LE(std::hypot(at.x - mine->anchor.x, at.z - mine->anchor.z), mine->search_max + 1e-3f);
}

}  // namespace
}  // namespace tez
