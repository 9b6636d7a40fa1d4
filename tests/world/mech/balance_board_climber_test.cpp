// A real climber hanging from one end of the balance board tips that end down onto its stop,
// where the plank is slippery.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/player/climber_fixture.h"
#include "world/mech/balance_board.h"

namespace tez::test {
namespace {

using eng::Vector3;

class BalanceBoardClimberTest : public ClimberFixture {};

TEST_F(BalanceBoardClimberTest, AHandNearOneEndTipsTheBoardTowardsIt) {
  auto b = std::make_unique<BalanceBoard>();
  b->set_position(Vector3(-0.6f, 1.65f + 0.95f, -0.45f));  // plank centre 0.6 m left of the climber
  BalanceBoard* board = scene.root()->add_child(std::move(b));
  Climber* c = spawn();
  const ClimbInputFrame grab = aim_frame(Vector3(0.2f, 2.5f, 2.0f), Vector3(0.2f, 1.7f, -0.45f), false, true);
  for (int i = 0; i < 30 && !c->hands[Climber::RIGHT].is_gripped(); ++i) hold_frame(c, grab, 1);
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  ASSERT_EQ(c->hands[Climber::RIGHT].body.get(), board->hold());
  c->set_gravity_scale(1.0f);
  float lowest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    hold_frame(c, grab, 1);
    lowest = std::min(lowest, board->theta);
  }
  ASSERT_NE(lowest, 0.0f) << "the climber reports no loads to its holds";
  // The hand is right of the pivot (+x): the +x end goes down, past the slippery tilt.
  EXPECT_LT(lowest, -BalanceBoard::SLIP_TILT);
  EXPECT_GE(lowest, -board->max_tilt);
}

}  // namespace
}  // namespace tez::test
