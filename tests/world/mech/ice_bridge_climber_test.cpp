// A real climber standing on the ice bridge: its slab cracks under it, shatters, and the
// climber drops through the gap while the neighbours stay.
#include <gtest/gtest.h>

#include "tests/player/climber_fixture.h"
#include "world/mech/ice_bridge.h"

namespace tez::test {
namespace {

using eng::Vector3;

class IceBridgeClimberTest : public ClimberFixture {};

TEST_F(IceBridgeClimberTest, AClimberWhoStaysDropsWithTheShatteredSlab) {
  IceBridge* bridge = scene.root()->add_child(std::make_unique<IceBridge>());
  // Over the middle of slab 2, a little above its top.
  Climber* c = spawn(bridge->slab_top(2) + Vector3(0.0f, 1.0f, 0.0f), 1.0f);
  const ClimbInputFrame idle;
  int ticks = 0;
  while (bridge->phase(2) == IceBridge::IDLE && ticks < 120) {
    hold_frame(c, idle, 1);
    ++ticks;
  }
  ASSERT_NE(bridge->phase(2), IceBridge::IDLE) << "the climber reports no standing weight";
  EXPECT_TRUE(c->grounded);
  EXPECT_TRUE(c->on_ice);
  ticks = 0;
  while (bridge->phase(2) == IceBridge::CRACKING && ticks < 300) {
    hold_frame(c, idle, 1);
    ++ticks;
  }
  ASSERT_EQ(bridge->phase(2), IceBridge::BROKEN);
  EXPECT_NEAR(ticks * scene.dt(), 0.85, 2.5 / 60.0);
  hold_frame(c, idle, 40);
  EXPECT_LT(c->global_position().y, -1.0f);  // through the gap
  for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(bridge->phase(i), IceBridge::IDLE);
}

}  // namespace
}  // namespace tez::test
