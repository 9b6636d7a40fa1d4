// A real climber hanging on the swing bar: the bar chases the climber's angle about the pivot
// while it swings, and swings on by itself once the climber lets go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/player/climber_fixture.h"
#include "world/mech/swing_bar.h"

namespace tez::test {
namespace {

using eng::Vector3;

class SwingBarClimberTest : public ClimberFixture {
 protected:
  // A trapeze whose bar runs across in front of a climber at (0, 1, 0) facing -z, swinging
  // towards and away from it; both hands take the bar, then the climber hangs under gravity.
  void hang() {
    auto b = std::make_unique<SwingBar>();
    // Turned so the bar's axis runs along world x and its swing plane is y-z (+phi towards -z).
    b->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), static_cast<float>(eng::kPi) * 0.5f),
                                      Vector3(0.0f, 1.7f + 2.1f, -0.4f)));
    bar = scene.root()->add_child(std::move(b));
    c = spawn();
    for (int i = 0; i < 40 && c->get_gripped_count() < 2; ++i) hold_frame(c, grab, 1);
    ASSERT_EQ(c->get_gripped_count(), 2);
    ASSERT_EQ(c->hands[Climber::LEFT].body.get(), bar->bar());
    ASSERT_EQ(c->hands[Climber::RIGHT].body.get(), bar->bar());
    c->set_gravity_scale(1.0f);
  }

  SwingBar* bar = nullptr;
  Climber* c = nullptr;
  const ClimbInputFrame grab = aim_frame(Vector3(0.0f, 2.5f, 2.0f), Vector3(0.0f, 1.7f, -0.4f), true, true);
};

TEST_F(SwingBarClimberTest, TheBarFollowsTheSwingingClimberAndSwingsOnWhenLetGo) {
  hang();
  hold_frame(c, grab, 2);
  ASSERT_TRUE(bar->following()) << "the climber reports no loads to its holds";
  // Push the climber out towards the wall side and let it swing for three seconds.
  c->set_linear_velocity(Vector3(0.0f, 0.0f, -3.0f));
  float lo = bar->phi, hi = bar->phi;
  float worst_lag = 0.0f;
  for (int i = 0; i < 180; ++i) {
    hold_frame(c, grab, 1);
    ASSERT_EQ(c->get_gripped_count(), 2) << "tick " << i;
    ASSERT_TRUE(bar->following()) << "tick " << i;
    lo = std::min(lo, bar->phi);
    hi = std::max(hi, bar->phi);
    // One tick late and closing 21 % of the gap a tick: never far behind the body.
    worst_lag = std::max(worst_lag, std::fabs(bar->angle_of(c->global_position()) - bar->phi));
  }
  EXPECT_GT(hi, 0.1f);  // out towards -z (positive phi) ...
  EXPECT_LT(lo, hi - 0.2f);  // ... and back again
  EXPECT_LE(hi, bar->max_angle);
  EXPECT_LT(worst_lag, 0.2f);
  // The hands ride the bar: their anchors stay on the bar's circle about the pivot.
  const float r = glm::distance(c->hands[Climber::LEFT].anchor_world, bar->global_position());
  EXPECT_NEAR(r, 2.1f, 0.1f);

  // Let go: the bar swings on by itself.
  const ClimbInputFrame release = aim_frame(Vector3(0.0f, 2.5f, 2.0f), Vector3(0.0f, 1.7f, -0.4f), false, false);
  hold_frame(c, release, 3);
  EXPECT_EQ(c->get_gripped_count(), 0);
  EXPECT_FALSE(bar->following());
  float free_lo = bar->phi, free_hi = bar->phi;
  for (int i = 0; i < 180; ++i) {
    hold_frame(c, release, 1);
    free_lo = std::min(free_lo, bar->phi);
    free_hi = std::max(free_hi, bar->phi);
  }
  EXPECT_GT(free_hi - free_lo, 0.02f);
}

}  // namespace
}  // namespace tez::test
