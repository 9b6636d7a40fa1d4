// The swing bar: the free pendulum's period, damping and limit rebound, following a hanging
// climber's angle, the creak per grab, and its network state.
#include "world/mech/swing_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/phys_layers.h"
#include "mech_fakes.h"
#include "sound_count.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;

// Drives a bar in two ways: left alone it must behave as a damped pendulum, and with a climber
// reporting load it must chase that climber's angle about the pivot. Each tick without a load is a
// free tick, so the following tests report again before every tick. Expected values are worked out
// in the tests from the same step formulas and compared with phi and omega.
class SwingBarTest : public ::testing::Test {
 protected:
  SwingBarTest() : sounds(scene.tree) {
    auto b = std::make_unique<SwingBar>();
    b->set_position(pivot);
    bar = scene.root()->add_child(std::move(b));
    for (int i = 0; i < 2; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
  }

  // Climber i, its body at a point of the bar's frame, reports its weight on the bar.
  void hang(int i, const Vector3& local) {
    // The load is reported at the bar's centre wherever the climber is, so the bar must take the
    // angle from the climber's position. Points are given in the bar node's own frame, which stays
    // fixed while the arm turns, so a given point means the same angle on each tick.
    Climber* c = climbers[static_cast<std::size_t>(i)].get();
    c->set_position(bar->to_global(local));
    bar->bar()->add_load(bar->bar_centre(), weight(1.0f), c);
  }
  // A point at angle a about the pivot, r from it.
  static Vector3 at_angle(float a, float r = 2.6f, float z = 0.2f) {
    // Angle 0 hangs straight down and positive angles go towards +x. The default radius of 2.6
    // puts the body below the bar, which is 2.1 from the pivot; neither r nor z affects the angle.
    return Vector3(r * std::sin(a), -r * std::cos(a), z);
  }
  // Ticks until phi changes sign; the interpolated time, or -1 after limit seconds.
  double next_crossing(double& t, double limit = 10.0) {
    const double dt = scene.dt();
    for (double end = t + limit; t < end;) {
      const float before = bar->phi;
      scene.ticks(1);
      t += dt;
      const float after = bar->phi;
      // Finds the crossing inside the tick by a straight line between the two values: 0.03 before
      // and -0.01 after puts it at three quarters of the tick. The caller's t runs on, so repeated
      // calls share one time line.
      if ((before > 0.0f) != (after > 0.0f)) return t - dt + dt * before / (before - after);
    }
    return -1.0;
  }

  // The order matters: the pivot is used in the constructor, and sounds keeps a reference to the
  // scene's tree, so the scene must be built first and destroyed last of the two.
  const Vector3 pivot{2.0f, 6.0f, -1.0f};
  PhysicsScene scene;
  SoundCount sounds;
  SwingBar* bar = nullptr;
  std::vector<std::unique_ptr<Climber>> climbers;
};

TEST_F(SwingBarTest, BarIsAHandsOnlyBeamOnTheArmBelowThePivot) {
  Hold* h = bar->bar();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->parent(), bar->arm());
  EXPECT_EQ(h->kind, Hold::Kind::BEAM);
  EXPECT_FALSE(h->solid);
  EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS);
  EXPECT_FLOAT_EQ(h->grip_multiplier, 0.85f);
  EXPECT_EQ(h->mech.get(), bar);
  EXPECT_EQ(h->get_meta("hint").as_string(), "Трапеция: WASD — раскачка · Space — динамо · отпусти над площадкой");
  EXPECT_NEAR(glm::distance(h->global_position(), pivot + Vector3(0, -2.1f, 0)), 0.0f, 1e-5f);
  // The bar lies along the local z axis.
  EXPECT_NEAR(std::fabs(h->global_transform().basis.y().z), 1.0f, 1e-5f);
}

// The first and third crossings go the same way, so they are a whole period apart. The start of
// 0.1 rad is small enough for the simple period formula to hold.
TEST_F(SwingBarTest, FreeBarSwingsWithThePendulumsPeriodAndShrinkingAmplitude) {
  bar->phi = 0.1f;
  double t = 0.0;
  const double first = next_crossing(t);
  next_crossing(t);
  const double third = next_crossing(t);
  EXPECT_NEAR(third - first, 2.91, 0.04);  // 2π √(2.1 / 9.8), lightly damped

  PhysicsScene s;
  SwingBar* wide = s.root()->add_child(std::make_unique<SwingBar>());
  wide->phi = 1.0f;
  std::vector<float> peaks;
  float prev = wide->omega;
  for (int i = 0; i < 900; ++i) {
    s.ticks(1);
    // The speed changes sign where the bar turns, so phi there is a peak. Starting from rest on
    // the positive side records nothing, and the first peak is the far side of the first swing,
    // already below 1.0.
    if ((prev > 0.0f) != (wide->omega > 0.0f)) peaks.push_back(std::fabs(wide->phi));
    prev = wide->omega;
  }
  ASSERT_GE(peaks.size(), 4u);
  for (std::size_t i = 1; i < peaks.size(); ++i) EXPECT_LT(peaks[i], peaks[i - 1]);
  EXPECT_LT(peaks.front(), 1.0f);
}

TEST_F(SwingBarTest, FreeBarAtRestStaysStill) {
  scene.ticks(300);
  EXPECT_EQ(bar->phi, 0.0f);
  EXPECT_EQ(bar->omega, 0.0f);
  EXPECT_FALSE(bar->following());
}

// Follows one step by hand: gravity changes the speed, damping acts on the new speed, then the
// angle moves. From 1.2 rad at 5.0 rad/s the speed becomes about 4.90 and the angle 1.282, past
// the limit; it is set to 1.25 and the speed to -0.3 * 4.90 = -1.47.
TEST_F(SwingBarTest, FreeBarPastTheLimitIsSetOnItAndReboundsWithThirtyPercent) {
  for (float sign : {1.0f, -1.0f}) {
    SCOPED_TRACE(sign);
    bar->phi = sign * 1.2f;
    bar->omega = sign * 5.0f;
    const float dt = static_cast<float>(scene.dt());
    float w = sign * 5.0f - 9.8f / 2.1f * std::sin(sign * 1.2f) * dt;
    w -= w * 0.35f * dt;
    scene.ticks(1);
    EXPECT_FLOAT_EQ(bar->phi, sign * 1.25f);
    EXPECT_NEAR(bar->omega, -0.3f * w, 1e-5f);
    scene.ticks(1);
    EXPECT_LT(std::fabs(bar->phi), 1.25f);  // on its way back
  }
}

// Here k is 1 - exp(-14 / 60), about 0.208, so the first tick takes phi from 0 to 0.125. Omega is
// the distance moved divided by the tick, about 7.5 rad/s, which gives the bar a speed to carry on
// with after release.
TEST_F(SwingBarTest, AHangingClimberIsFollowedByAFractionOfTheGapEachTick) {
  const float target = 0.6f;
  const float k = 1.0f - std::exp(-14.0f * static_cast<float>(scene.dt()));
  hang(0, at_angle(target));
  scene.ticks(1);
  EXPECT_TRUE(bar->following());
  EXPECT_NEAR(bar->phi, target * k, 1e-5f);
  EXPECT_NEAR(bar->omega, target * k / static_cast<float>(scene.dt()), 1e-3f);
  for (int i = 0; i < 60; ++i) {
    hang(0, at_angle(target));
    scene.ticks(1);
  }
  EXPECT_NEAR(bar->phi, target, 1e-4f);
  // The arm carries the bar round the pivot.
  EXPECT_NEAR(glm::distance(bar->bar()->global_position(), bar->to_global(at_angle(target, 2.1f, 0.0f))), 0.0f, 1e-4f);
}

// From level height upwards, only the side of the pivot matters: even 0.01 to the left of a point
// 3 above it gives -1.25. The limits are therefore reached from either side without a wrap through
// the top.
TEST_F(SwingBarTest, AClimberLevelWithOrAboveThePivotDrivesTheBarToTheNearerLimit) {
  struct Case {
    Vector3 at;
    float limit;
  };
  const std::vector<Case> cases = {
      {{1.0f, 0.0f, 0.0f}, 1.25f},  {{-1.0f, 0.0f, 0.5f}, -1.25f}, {{0.5f, 2.0f, 0.0f}, 1.25f},
      {{-0.01f, 3.0f, 0.0f}, -1.25f}, {{0.01f, 3.0f, 0.0f}, 1.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_FLOAT_EQ(bar->angle_of(bar->to_global(c.at)), c.limit);
    bar->phi = 0.0f;
    for (int i = 0; i < 120; ++i) {
      hang(0, c.at);
      scene.ticks(1);
      ASSERT_LE(std::fabs(bar->phi), 1.25f + 1e-6f);
    }
    EXPECT_NEAR(bar->phi, c.limit, 1e-4f);
  }
}

// The reports are not averaged, which would settle near -0.05. When the order swaps after 60 ticks
// the gap is 0.9, and 30 ticks of following shrink it to about 0.0008, inside the tolerance.
TEST_F(SwingBarTest, WithTwoClimbersTheFirstReportOfTheTickLeads) {
  for (int i = 0; i < 90; ++i) {
    const bool left_first = i < 60;
    hang(left_first ? 0 : 1, at_angle(left_first ? -0.5f : 0.4f));
    hang(left_first ? 1 : 0, at_angle(left_first ? 0.4f : -0.5f));
    scene.ticks(1);
    if (i == 59) {
      EXPECT_NEAR(bar->phi, -0.5f, 1e-3f);
    }
  }
  EXPECT_NEAR(bar->phi, 0.4f, 1e-3f);
}

// Counts are compared with the starting count because placed sounds stay under the root. A missing
// asset gives -1 both times, a difference of 0, so the test fails as it should. One tick without a
// load is enough to end a grab.
TEST_F(SwingBarTest, TheCreakPlaysOncePerGrab) {
  const int before = sounds.count("creak");
  for (int i = 0; i < 10; ++i) {
    hang(0, at_angle(0.2f));
    scene.ticks(1);
  }
  EXPECT_EQ(sounds.count("creak") - before, 1);
  scene.ticks(1);  // a tick without load
  EXPECT_FALSE(bar->following());
  hang(0, at_angle(0.2f));
  scene.ticks(1);
  EXPECT_EQ(sounds.count("creak") - before, 2);
}

TEST_F(SwingBarTest, LetGoTheBarKeepsItsLastSpeedAndSwingsOnFreely) {
  // The climber swings the bar round at about 1.2 rad/s, then lets go.
  float a = -0.4f;
  for (int i = 0; i < 30; ++i) {
    a += 1.2f * static_cast<float>(scene.dt());
    hang(0, at_angle(a));
    scene.ticks(1);
  }
  // Taken before the first free tick, so the expected step starts from the speed the bar had while
  // following. Release must not reset it.
  const float phi = bar->phi, omega = bar->omega;
  EXPECT_GT(omega, 1.0f);
  const float dt = static_cast<float>(scene.dt());
  float w = omega - 9.8f / 2.1f * std::sin(phi) * dt;
  w -= w * 0.35f * dt;
  scene.ticks(1);
  EXPECT_FALSE(bar->following());
  EXPECT_NEAR(bar->omega, w, 1e-5f);
  EXPECT_NEAR(bar->phi, phi + w * dt, 1e-5f);
  // It swings on past the release point before coming back.
  float top = bar->phi;
  for (int i = 0; i < 60; ++i) {
    scene.ticks(1);
    top = std::max(top, bar->phi);
  }
  EXPECT_GT(top, phi + 0.05f);
}

// The state is the angle and the speed. No tick runs after net_apply, so the client's arm must be
// turned by the call itself and not by the next update.
TEST_F(SwingBarTest, NetworkStateRoundTripsAndHostileArraysAreIgnored) {
  bar->phi = -0.8f;
  bar->omega = 2.5f;
  const std::vector<float> a = bar->net_state();
  ASSERT_EQ(a.size(), 2u);
  PhysicsScene s;
  SwingBar* client = s.root()->add_child(std::make_unique<SwingBar>());
  client->net_apply(a);
  EXPECT_EQ(client->phi, -0.8f);
  EXPECT_EQ(client->omega, 2.5f);
  EXPECT_NEAR(glm::distance(client->bar()->global_position(), client->to_global(at_angle(-0.8f, 2.1f, 0.0f))), 0.0f,
              1e-5f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // {0.2, -inf} holds a usable angle, yet phi must stay at -0.8: an array is taken whole or not at
  // all.
  for (const std::vector<float>& h : std::vector<std::vector<float>>{{}, {0.3f}, {nan, 1.0f}, {0.2f, -inf}}) {
    client->net_apply(h);
    EXPECT_EQ(client->phi, -0.8f);
    EXPECT_EQ(client->omega, 2.5f);
  }
  // Finite values out of range are pulled to the nearest limit instead of refused.
  client->net_apply(std::vector<float>{9.0f, 1e7f});
  EXPECT_FLOAT_EQ(client->phi, 1.25f);
  EXPECT_FLOAT_EQ(client->omega, SwingBar::MAX_NET_OMEGA);
}

}  // namespace
}  // namespace tez::test
