// The timed hazards' clock: the sync rule against the host's clock, and lane times and cycle
// numbers that stay right for negative clocks.
#include "world/mech/hazard_clock.h"

#include <gtest/gtest.h>

namespace tez::test {
namespace {

TEST(HazardClockTest, SyncJumpsAboveFourTenthsElseMovesAQuarter) {
  struct Case {
    double local, host, expected;
  };
  const Case cases[] = {
      {10.0, 10.3, 10.075},   // 0.3 s behind: a quarter of the way
      {10.0, 9.7, 9.925},     // 0.3 s ahead
      {10.0, 10.5, 10.5},     // 0.5 s behind: jump
      {10.0, 9.5, 9.5},       // 0.5 s ahead: jump
      {10.0, 10.39, 10.0975},  // just under 0.4: still a quarter
      {-2.0, -1.7, -1.925},   // negative clocks follow the same rule
      {0.2, -0.3, -0.3},
  };
  for (const Case& c : cases) {
    HazardClock clock;
    clock.time = c.local;
    clock.sync(c.host);
    EXPECT_NEAR(clock.time, c.expected, 1e-9) << c.local << " <- " << c.host;
  }
}

TEST(HazardClockTest, RepeatedSyncConvergesOnTheHost) {
  HazardClock clock;
  clock.time = 5.0;
  for (int i = 0; i < 40; ++i) clock.sync(5.3);
  EXPECT_NEAR(clock.time, 5.3, 1e-4);
}

TEST(HazardClockTest, PositiveModuloAndFloorCycles) {
  struct Case {
    double x, period, mod;
    long long cycle;
  };
  const Case cases[] = {
      {0.0, 5.4, 0.0, 0},    {5.3, 5.4, 5.3, 0},   {5.4, 5.4, 0.0, 1},   {12.0, 5.4, 1.2, 2},
      {-0.1, 5.4, 5.3, -1},  {-5.4, 5.4, 0.0, -1}, {-5.5, 5.4, 5.3, -2}, {-1e-17, 5.4, 0.0, -1},
  };
  for (const Case& c : cases) {
    const double m = HazardClock::positive_mod(c.x, c.period);
    EXPECT_NEAR(m, c.mod, 1e-9) << c.x;
    EXPECT_GE(m, 0.0);
    EXPECT_LT(m, c.period);
    EXPECT_EQ(HazardClock::cycle_index(c.x, c.period), c.cycle) << c.x;
  }
  EXPECT_EQ(HazardClock::positive_mod(3.0, 0.0), 0.0);
  EXPECT_EQ(HazardClock::cycle_index(3.0, -1.0), 0);
}

TEST(HazardClockTest, DoubleKeepsAdvancingAfterDaysAndIsSentAsFloat) {
  HazardClock clock;
  clock.time = 10.0 * 24 * 3600;  // ten days of uptime
  const double before = clock.time;
  for (int i = 0; i < 60; ++i) clock.advance(1.0 / 60.0);
  EXPECT_NEAR(clock.time - before, 1.0, 1e-6);
  // A float32 clock at this age would not move at all by one tick.
  float f = static_cast<float>(before);
  f += 1.0f / 60.0f;
  EXPECT_EQ(f, static_cast<float>(before)) << "the float fault this clock avoids";
  EXPECT_NEAR(clock.sent(), static_cast<float>(clock.time), 0.05f);
}

}  // namespace
}  // namespace tez::test
