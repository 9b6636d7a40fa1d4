// The log pendulum: its swing on its own clock, hits by distance at the log's ends, the shove's
// direction, cooldowns kept by weak handles, and the clock sync through the shared decoder.
#include "world/mech/log_pendulum.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math_funcs.h"
#include "hazard_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;

class LogPendulumTest : public ::testing::Test {
 protected:
  LogPendulum* add(float period = 0.0f, float phase_shift = 0.0f) {
    auto p = std::make_unique<LogPendulum>();
    p->period = period;
    p->phase_shift = phase_shift;
    return s.tree.root()->add_child(std::move(p));
  }
  HazardScene s;
};

TEST_F(LogPendulumTest, SwingFollowsItsPeriodAndPhase) {
  LogPendulum* natural = add();
  EXPECT_NEAR(natural->omega(), 1.9415, 1e-4);
  LogPendulum* fixed = add(2.0f);
  EXPECT_NEAR(fixed->omega(), eng::kPi, 1e-9);
  LogPendulum* shifted = add(0.0f, 2.1f);
  s.ticks(30);
  const double t = 30 * s.dt();
  EXPECT_NEAR(natural->angle(), 0.65 * std::sin(1.9415 * t), 1e-4);
  EXPECT_NEAR(shifted->angle(), 0.65 * std::sin(1.9415 * t + 2.1), 1e-4);
  EXPECT_NEAR(fixed->angle(), 0.65 * std::sin(eng::kPi * t), 1e-5);
  // A whole period later the fixed-period log is back where it was.
  const float a = fixed->angle();
  s.ticks(120);
  EXPECT_NEAR(fixed->angle(), a, 1e-4f);
  // The arm carries the log to the swing angle; the log centre follows.
  const float th = natural->angle();
  EXPECT_NEAR(glm::distance(natural->log_center(), Vector3(std::sin(th) * 2.6f, -std::cos(th) * 2.6f, 0.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(natural->arm()->basis().get_euler().z, th, 1e-4f);
}

TEST_F(LogPendulumTest, PeakSpeedAtTheBottom) {
  LogPendulum* p = add();
  EXPECT_NEAR(glm::length(p->log_velocity()), 0.65f * 1.9415f * 2.6f, 1e-3f);
  EXPECT_GT(p->log_velocity().x, 3.0f);
}

TEST_F(LogPendulumTest, HitsUpToTheEndMarginOnly) {
  // The log hangs at (0, -2.6, 0) along z, half length 0.85; the climber's middle test point
  // sits on the axis.
  struct Case {
    float z;
    bool hit;
  };
  for (const Case& c : {Case{0.0f, true}, Case{0.85f + 0.21f, true}, Case{0.85f + 0.23f, false}, Case{-1.08f, false}}) {
    HazardScene scene;
    auto p = std::make_unique<LogPendulum>();
    LogPendulum* log = scene.tree.root()->add_child(std::move(p));
    scene.climber(Vector3(0.0f, -2.6f - 0.05f, c.z));
    scene.ticks(1);
    EXPECT_EQ(scene.take_knocks().size(), c.hit ? 1u : 0u) << c.z;
    EXPECT_EQ(log->cooldown_of(scene.climbers[0]) != nullptr, c.hit) << c.z;
  }
}

TEST_F(LogPendulumTest, BeyondRadiusOrFarAwayOrPuppetsAreNotHit) {
  add();
  s.climber(Vector3(0.0f, -2.65f, 0.0f), true, true);           // a replica
  s.climber(Vector3(0.3f + 0.27f + 0.25f, -2.65f, 0.0f));        // beside the log, clear of it
  s.climber(Vector3(0.0f, -2.65f + 3.5f, 0.0f));                 // far above
  s.ticks(1);
  EXPECT_TRUE(s.take_knocks().empty());
}

TEST_F(LogPendulumTest, HitShovesWithTheReasonSplintersAndShakesTheLocalClimber) {
  add();
  s.climber(Vector3(0.0f, -2.65f, 0.0f));
  s.climber(Vector3(0.0f, -2.65f, 0.5f), false);  // a second, not local, climber also hit
  s.ticks(1);
  EXPECT_THAT(s.take_knocks(), ::testing::ElementsAre("C0|Бревно-маятник сбило! Проходи, когда оно ушло в сторону",
                                                       "C1|Бревно-маятник сбило! Проходи, когда оно ушло в сторону"));
  EXPECT_THAT(s.juice->chips, ::testing::ElementsAre(8, 8));
  EXPECT_THAT(s.juice->shakes, ::testing::ElementsAre("0.35/50"));
}

TEST_F(LogPendulumTest, ShoveAlongTheSwingAtTheBottomAndOutToTheSideAtATurn) {
  LogPendulum* p = add();
  // At the bottom: along the log's motion, |lv| + 2.4 sideways.
  const Vector3 bottom = p->shove_for(Vector3(0.0f, -2.6f, 0.0f));
  EXPECT_NEAR(bottom.x, 0.65f * 1.9415f * 2.6f + 2.4f, 1e-3f);
  EXPECT_NEAR(bottom.y, 3.4f, 1e-6f);
  // A quarter period later the log is at its turn: out to the climber's side, 4.4 m/s.
  p->clock.time = 0.5 * eng::kPi / 1.9415;
  EXPECT_NEAR(p->shove_for(Vector3(-0.2f, -2.0f, 0.0f)).x, -4.4f, 1e-3f);
  EXPECT_NEAR(p->shove_for(Vector3(0.2f, -2.0f, 0.0f)).x, 4.4f, 1e-3f);
  // Exactly on the swing plane: to +x.
  EXPECT_NEAR(p->shove_for(Vector3(0.0f, -2.0f, 0.3f)).x, 4.4f, 1e-3f);
}

TEST_F(LogPendulumTest, CooldownOfNineTenthsThenHitAgain) {
  LogPendulum* log = add(1000.0f);  // hardly moves: the climber stays in the log
  Climber* c = s.climber(Vector3(0.0f, -2.65f, 0.0f));
  s.ticks(1);
  ASSERT_NE(log->cooldown_of(c), nullptr);
  EXPECT_NEAR(*log->cooldown_of(c), 0.9, 1e-6);
  s.ticks(53);
  ASSERT_NE(log->cooldown_of(c), nullptr);
  EXPECT_GT(*log->cooldown_of(c), 0.0);
  EXPECT_LT(*log->cooldown_of(c), 0.02);
  // Within 0.9 s and a tick of the hit, the climber is tested and hit again.
  s.ticks(2);
  ASSERT_NE(log->cooldown_of(c), nullptr);
  EXPECT_GT(*log->cooldown_of(c), 0.85);
}

TEST_F(LogPendulumTest, ACooldownDoesNotOutliveItsClimber) {
  LogPendulum* p = add();
  Climber* c = s.climber(Vector3(0.0f, -2.65f, 0.0f));
  s.ticks(1);
  ASSERT_NE(p->cooldown_of(c), nullptr);
  c->queue_free();
  s.ticks(1);  // freed at the end of this tick
  s.ticks(1);  // the next update prunes it
  Climber* d = s.climber(Vector3(0.0f, -2.65f, 0.0f));
  s.ticks(1);
  EXPECT_NE(p->cooldown_of(d), nullptr) << "a new climber is not blocked by the old entry";
}

TEST_F(LogPendulumTest, ClockSyncAndHostileArrays) {
  LogPendulum* p = add();
  p->clock.time = 10.0;
  p->net_apply(std::vector<float>{10.3f});
  EXPECT_NEAR(p->clock.time, 10.075, 1e-5);
  p->net_apply(std::vector<float>{11.0f});
  EXPECT_NEAR(p->clock.time, 11.0, 1e-5);
  // Posed at once after the apply.
  EXPECT_NEAR(p->arm()->basis().get_euler().z, p->angle(), 1e-5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const std::vector<float>& bad : {std::vector<float>{}, std::vector<float>{nan}, std::vector<float>{inf},
                                        std::vector<float>{-inf}}) {
    p->net_apply(bad);
    EXPECT_NEAR(p->clock.time, 11.0, 1e-5);
  }
  p->net_apply(std::vector<float>{3.0e30f});
  EXPECT_LE(p->clock.time, HazardClock::MAX_NET_CLOCK);
  // Round trip: host state to a client that is behind.
  LogPendulum* host = add();
  host->clock.time = 42.25;
  p->clock.time = 42.0;
  p->net_apply(host->net_state());
  EXPECT_NEAR(p->clock.time, 42.0625, 1e-5);
}

}  // namespace
}  // namespace tez::test
