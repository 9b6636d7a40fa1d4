// The rock chute: a lane's stages on a hand-stepped clock, rock flights and sizes, lanes offset
// by half a period, negative lane clocks, hits with their cooldown, the players' warning once
// per cycle, and the clock sync through the shared decoder.
#include "world/mech/rock_chute.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hazard_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Vector3 TOP(0.0f, 10.0f, 0.0f);
const Vector3 BOTTOM(0.0f, 0.0f, 0.0f);

class RockChuteTest : public ::testing::Test {
 protected:
  RockChuteTest() {
    chute = s.tree.root()->add_child(std::make_unique<RockChute>());
    chute->add_lane(TOP, BOTTOM, 0.0, Vector3(2.0f, 0.0f, 0.0f));
  }
  // The ticks until the lane clock reaches t (s) from 0.
  int ticks_to(double t) const { return static_cast<int>(std::ceil(t / s.dt() - 1e-9)); }
  HazardScene s;
  RockChute* chute = nullptr;
};

TEST_F(RockChuteTest, LaneStagesOnTheDefaultCycle) {
  struct Stage {
    double t;
    bool warning, falling;
  };
  for (const Stage& st : {Stage{0.0, false, false}, Stage{2.799, false, false}, Stage{2.801, true, false},
                          Stage{3.899, true, false}, Stage{3.901, false, true}, Stage{5.399, false, true},
                          Stage{5.401, false, false}, Stage{5.4 + 2.801, true, false}}) {
    chute->clock.time = st.t;
    EXPECT_EQ(chute->is_warning(0), st.warning) << st.t;
    EXPECT_EQ(chute->is_falling(0), st.falling) << st.t;
  }
  EXPECT_EQ(glm::length(chute->lanes()[0].side), 1.0f);
}

TEST_F(RockChuteTest, RocksFlyInTurnAndSpeedUp) {
  // Rock k flies from 3.9 + 0.26 k for 0.98 s.
  for (int k = 0; k < RockChute::ROCKS; ++k) {
    const double start = 3.9 + 0.26 * k;
    chute->clock.time = start - 0.01;
    EXPECT_FALSE(chute->rock_pos(0, k).has_value()) << k;
    chute->clock.time = start + 0.001;
    ASSERT_TRUE(chute->rock_pos(0, k).has_value()) << k;
    EXPECT_NEAR(chute->rock_pos(0, k)->y, 10.0f, 0.01f);
    chute->clock.time = start + 0.49;  // half the flight: u = 0.5 (0.35 + 0.325) = 0.3375
    EXPECT_NEAR(chute->rock_pos(0, k)->y, 10.0f - 3.375f, 1e-3f);
    chute->clock.time = start + 0.98 + 0.01;
    EXPECT_FALSE(chute->rock_pos(0, k).has_value()) << k;
  }
  EXPECT_NEAR(chute->rock_size(1), 0.3096f, 1e-6f);
  EXPECT_NEAR(chute->rock_size(2), 0.2592f, 1e-6f);
  // The sideways line is the same every peer computes: a fixed function of cycle, rock, lane.
  chute->clock.time = 3.9 + 0.49;
  const float x0 = chute->rock_pos(0, 0)->x;
  EXPECT_NEAR(x0, std::sin(0.0 * 1.7) * 0.4f, 1e-5f);
  chute->clock.time = 5.4 + 3.9 + 0.49;
  EXPECT_NEAR(chute->rock_pos(0, 0)->x, std::sin(7.0 * 1.7) * 0.4f, 1e-5f);
}

TEST_F(RockChuteTest, NegativeLaneClocksCountCyclesByFloor) {
  // A lane offset beyond the clock: clock - offset = -1.5, lane clock 3.9 of cycle -1.
  chute->add_lane(TOP, BOTTOM, 1.5, Vector3(1.0f, 0.0f, 0.0f));
  chute->clock.time = 0.0;
  EXPECT_NEAR(chute->lane_clock(1), 3.9, 1e-6);
  EXPECT_EQ(chute->lane_cycle(1), -1);
  EXPECT_TRUE(chute->is_falling(1));
  chute->clock.time = 0.49;
  ASSERT_TRUE(chute->rock_pos(1, 0).has_value());
  EXPECT_NEAR(chute->rock_pos(1, 0)->x, std::sin((7.0 * -1 + 5.0) * 1.7) * 0.4f, 1e-5f);
  // A host clock below zero works the same way.
  chute->clock.time = -0.1;
  EXPECT_NEAR(chute->lane_clock(0), 5.3, 1e-6);
  EXPECT_EQ(chute->lane_cycle(0), -1);
}

TEST_F(RockChuteTest, TwoLanesHalfAPeriodApartAlternate) {
  chute->add_lane(TOP + Vector3(3, 0, 0), BOTTOM + Vector3(3, 0, 0), 2.7, Vector3(1.0f, 0.0f, 0.0f));
  int both = 0, either = 0;
  for (int i = 0; i < ticks_to(5.4); ++i) {
    s.ticks(1);
    if (chute->is_falling(0) && chute->is_falling(1)) ++both;
    if (chute->is_falling(0) || chute->is_falling(1)) ++either;
  }
  EXPECT_EQ(both, 0);
  EXPECT_NEAR(either * s.dt(), 3.0, 2.0 / 60.0);
}

TEST_F(RockChuteTest, WarnsTheNearLocalPlayerOncePerCycle) {
  s.climber(Vector3(0.0f, 5.0f, 9.5f));  // 9.5 m from the lane's middle: too far
  s.climber(Vector3(0.0f, 5.0f, 8.5f), false);  // near but not local
  s.ticks(ticks_to(2.8) + 1);
  EXPECT_THAT(s.hud->take(), IsEmpty());
  HazardScene near;
  RockChute* c = near.tree.root()->add_child(std::make_unique<RockChute>());
  c->add_lane(TOP, BOTTOM, 0.0, Vector3(1.0f, 0.0f, 0.0f));
  near.climber(Vector3(0.0f, 5.0f, 8.5f));
  near.ticks(ticks_to(2.8) + 1);
  EXPECT_THAT(near.hud->take(), ElementsAre("Камнепад! Жди под козырьком|1.5"));
  EXPECT_THAT(near.juice->shakes, ElementsAre("0.12/20"));
  EXPECT_GT(near.juice->dust_puffs, 0);
  near.ticks(ticks_to(5.4) - ticks_to(2.8) - 1);  // rest of the cycle: no second warning
  EXPECT_THAT(near.hud->take(), IsEmpty());
  near.ticks(ticks_to(2.8) + 1);
  EXPECT_THAT(near.hud->take(), ElementsAre("Камнепад! Жди под козырьком|1.5"));
}

TEST_F(RockChuteTest, RocksShowOnlyInFlight) {
  const auto& rocks = chute->lanes()[0].rocks;
  s.ticks(ticks_to(3.9) - 1);
  for (const auto& r : rocks) EXPECT_FALSE(r->is_visible());
  s.ticks(2);
  EXPECT_TRUE(rocks[0]->is_visible());
  EXPECT_FALSE(rocks[1]->is_visible());
  EXPECT_NEAR(rocks[0]->global_position().y, 10.0f, 0.1f);
  s.ticks(ticks_to(5.4) - ticks_to(3.9));
  for (const auto& r : rocks) EXPECT_FALSE(r->is_visible());
}

TEST_F(RockChuteTest, ARockShovesOnceAndTheCooldownRunsOnTheChuteClock) {
  // A climber on the ledge in the lane: every rock of the fall reaches it.
  Climber* c = s.climber(Vector3(0.0f, 0.5f, 0.0f));
  chute->out_dir = Vector3(0.0f, 0.0f, 2.0f);
  s.ticks(ticks_to(5.4));
  EXPECT_THAT(s.take_knocks(), ElementsAre("C0|Камнепад сбил с полки! Пережди под козырьком"));
  const double* until = chute->cooldown_of(c);
  ASSERT_NE(until, nullptr);
  // Hit by rock 0 near the end of its flight; the cooldown ends a second of chute clock later.
  EXPECT_NEAR(*until, 4.79 + 1.0, 0.05);
  // The warning's small shake, then the hit's.
  EXPECT_THAT(s.juice->shakes, ElementsAre("0.12/20", "0.40/60"));
}

TEST_F(RockChuteTest, ClockSyncRoundTripAndHostileArrays) {
  RockChute* host = s.tree.root()->add_child(std::make_unique<RockChute>());
  host->clock.time = 100.3;
  chute->clock.time = 100.0;
  chute->net_apply(host->net_state());
  EXPECT_NEAR(chute->clock.time, 100.075, 1e-4);
  chute->clock.time = 100.0;
  host->clock.time = 99.5;
  chute->net_apply(host->net_state());
  EXPECT_NEAR(chute->clock.time, 99.5, 1e-4);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const std::vector<float>& bad : {std::vector<float>{}, std::vector<float>{nan},
                                        std::vector<float>{std::numeric_limits<float>::infinity()}}) {
    chute->net_apply(bad);
    EXPECT_NEAR(chute->clock.time, 99.5, 1e-4);
  }
  chute->net_apply(std::vector<float>{-3.0e30f});
  EXPECT_GE(chute->clock.time, -HazardClock::MAX_NET_CLOCK);
  EXPECT_GE(chute->lane_clock(0), 0.0);
  EXPECT_LT(chute->lane_clock(0), 5.4);
}

}  // namespace
}  // namespace tez::test
