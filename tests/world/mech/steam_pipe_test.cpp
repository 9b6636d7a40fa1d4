// The steam pipe: its heat cycle on a hand-stepped clock (hot from about 4.43 s to 6.57 s, to
// the tick), glow uniforms, jets, offsets and the row stagger, burns through load reports, and
// the copied network state through the shared decoder.
#include "world/mech/steam_pipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hazard_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;

// Steps pipes through their heat cycle one tick at a time, or jumps them to a chosen moment by
// writing clock.time and heat, then reads phase, heat, jets and burns. A jump shows in the phase
// only after the next tick, since the phase is worked out from the clock during the update.
class SteamPipeTest : public ::testing::Test {
 protected:
  // The offset is set before the pipe joins the tree, so it is in place from the pipe's first
  // update. The tree owns the pipe; the returned pointer is only for access.
  SteamPipe* add(double offset = 0.0) {
    auto p = std::make_unique<SteamPipe>();
    p->offset = offset;
    return s.tree.root()->add_child(std::move(p));
  }
  HazardScene s;
};

// A period of 7.4 s is 444 ticks, and the extra one shows the pipe cool again in the next cycle.
// Hot runs from tick 266 (266 / 60 = 4.43 s) to tick 394 (6.57 s). The warning peaks at a heat of
// 0.45, which must not yet count as hot.
TEST_F(SteamPipeTest, HotFromAbout443To657OfEachCycle) {
  SteamPipe* p = add();
  EXPECT_NEAR(p->period(), 7.4, 1e-6);
  int first = -1, last = -1, runs = 0;
  bool was_hot = false;
  float warn_peak = 0.0f;
  for (int n = 1; n <= 445; ++n) {  // one whole cycle (7.4 s) and a tick
    s.ticks(1);
    if (p->phase == SteamPipe::WARN) {
      EXPECT_FALSE(p->is_hot()) << n;
      warn_peak = std::max(warn_peak, p->heat);
    }
    if (p->is_hot()) {
      // Counting runs makes first and last meaningful: with exactly one run they bound a single
      // unbroken hot stretch, not two with a cool gap between them.
      if (!was_hot) ++runs, first = n;
      last = n;
    }
    was_hot = p->is_hot();
  }
  EXPECT_EQ(runs, 1);
  EXPECT_NEAR(first * s.dt(), 4.43, 1.0 / 60.0);
  EXPECT_NEAR(last * s.dt(), 6.57, 1.0 / 60.0);
  EXPECT_EQ(first, 266);
  EXPECT_EQ(last, 394);
  EXPECT_NEAR(warn_peak, 0.45f, 0.01f);
  EXPECT_EQ(p->phase, SteamPipe::COOL);
}

TEST_F(SteamPipeTest, PhasesJetsAndGlow) {
  SteamPipe* p = add();
  ASSERT_NE(p->jet(0), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(p->jet(i)->is_emitting());
  EXPECT_EQ(p->jet(0)->amount(), 28);
  EXPECT_EQ(p->jet(2)->amount(), 16);
  s.ticks(266);  // 4.43 s: the burst has begun
  EXPECT_EQ(p->phase, SteamPipe::BURST);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(p->jet(i)->is_emitting());
  // Tick 362 in total. The jets have already stopped, although the pipe stays hot until tick 394,
  // so the jets alone do not tell whether it burns.
  s.ticks(96);  // 6.0 s: cooling
  EXPECT_EQ(p->phase, SteamPipe::COOLING);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(p->jet(i)->is_emitting());
  // The glow at the end of a warning (heat 0.45): emission energy about 0.63, albedo part-way.
  p->clock.time = 4.38;
  // Heat is set to 0 just before the end of the warning. One tick reaches about 4.397 s, still
  // short of the burst at 4.4 s, and heat is back at 0.45: during the warning it follows from the
  // clock and is not built up tick by tick.
  p->heat = 0.0f;
  s.ticks(1);
  EXPECT_EQ(p->phase, SteamPipe::WARN);
  EXPECT_NEAR(p->heat, 0.45f, 0.01f);
  EXPECT_NEAR(p->material()->param_float("emission_energy"), 0.63f, 0.02f);
  const eng::Color albedo = p->material()->param_color("albedo");
  EXPECT_LT(albedo.g, SteamPipe::C_IRON.g);
  EXPECT_GT(albedo.g, SteamPipe::C_HOT.g);
  EXPECT_EQ(p->material()->param_color("emission_color"), SteamPipe::EMISSION);
  // Each pipe glows on its own.
  SteamPipe* other = add();
  EXPECT_NE(other->material().get(), p->material().get());
}

TEST_F(SteamPipeTest, HoldIsASolidBeamOnTheWall) {
  SteamPipe* p = add();
  ASSERT_NE(p->hold(), nullptr);
  EXPECT_TRUE(p->hold()->solid);
  EXPECT_TRUE(p->hold()->is_hold_enabled());
  EXPECT_FLOAT_EQ(p->hold()->grip_multiplier, 0.85f);
  EXPECT_NEAR(p->hold()->position().z, 0.34f, 1e-6f);
  const IHotOwner* owner = p;
  EXPECT_FALSE(owner->is_hot());
}

// An offset moves the pipe ahead in its cycle. Starting at 4.0 s with the burst at 4.4 s leaves
// 0.4 s, or 24 ticks; n starts at 1 for the tick already run.
TEST_F(SteamPipeTest, OffsetFourStartsInTheWarningAndBurstsAfterFourTenths) {
  SteamPipe* p = add(4.0);
  s.ticks(1);
  EXPECT_EQ(p->phase, SteamPipe::WARN);
  int n = 1;
  while (p->phase != SteamPipe::BURST && n < 100) {
    s.ticks(1);
    ++n;
  }
  EXPECT_NEAR(n * s.dt(), 0.4, 1.0 / 60.0);
}

// Each pipe's offset is 7.4 / 3, about 2.467 s, less than the one before: 8.0, 5.533, 3.067. A
// smaller offset means bursting later. Pipe 0 starts 0.6 s into its cycle (8.0 - 7.4) and bursts
// after 3.8 s; pipe 1 follows at about 6.27 s.
TEST_F(SteamPipeTest, ARowAThirdOfAPeriodApartBurstsInTurn) {
  std::vector<SteamPipe*> row;
  for (int j = 0; j < 3; ++j) row.push_back(add(SteamPipe::row_offset(7.4, j)));
  EXPECT_NEAR(row[0]->offset, 8.0, 1e-9);
  EXPECT_NEAR(row[1]->offset, 5.5333, 1e-3);
  EXPECT_NEAR(row[2]->offset, 3.0667, 1e-3);
  std::vector<std::vector<double>> starts(3);
  std::vector<SteamPipe::Phase> before(3, SteamPipe::COOL);
  for (int n = 1; n <= 2 * 444; ++n) {
    s.ticks(1);
    for (int j = 0; j < 3; ++j) {
      // Only a change from WARN to BURST counts as a start, so a pipe already bursting at the
      // first tick is not recorded with a false start time. Two full periods give each pipe at
      // least one real start.
      if (row[j]->phase == SteamPipe::BURST && before[j] == SteamPipe::WARN) starts[j].push_back(n * s.dt());
      before[j] = row[j]->phase;
    }
    int bursting = 0;
    for (SteamPipe* p : row) bursting += p->phase == SteamPipe::BURST;
    EXPECT_LE(bursting, 1) << n;  // never two at once: a third of a period exceeds a burst
  }
  // Pipe j bursts a third of a period after pipe j - 1: the row bursts in turn along it.
  for (int j = 0; j < 3; ++j) {
    ASSERT_FALSE(starts[j].empty());
    // (j + 2) % 3 is the pipe before j in the row, so pipe 2 for j = 0. Pipe 2's first burst, at
    // about 1.33 s, comes before pipe 1's at 6.27 s; the gap of -4.93 s becomes 2.47 s once a
    // period is added.
    const int next = (j + 2) % 3;
    ASSERT_FALSE(starts[next].empty());
    double gap = starts[j][0] - starts[next][0];
    if (gap < 0) gap += 7.4;
    EXPECT_NEAR(gap, 7.4 / 3.0, 1.5 / 60.0) << j;
  }
}

// The gripper reports twice per tick, half its weight for each hand. The stander loads the pipe
// without gripping it and the puppet grips it too, so only the gripper meets both conditions for a
// burn. The first hot report already burns and releases both hands, which leaves nothing for the
// second.
TEST_F(SteamPipeTest, BurnsGrippingHandsOnceAndSparesStandersAndPuppets) {
  SteamPipe* p = add();
  auto gripper = cheap_climber("Gripper");
  auto stander = cheap_climber("Stander");
  auto puppet = cheap_climber("Puppet", false, true);
  std::vector<int> burned;
  gripper->hand_burned.connect([&](int side) { burned.push_back(side); });
  for (HandGrip& h : gripper->hands) h.attach(p->hold(), p->hold()->global_position(), Vector3(0, 1, 0), 0.5f);
  for (HandGrip& h : puppet->hands) h.attach(p->hold(), p->hold()->global_position(), Vector3(0, 1, 0), 0.5f);
  auto report = [&] {
    const Vector3 at = p->hold()->global_position();
    p->hold()->add_load(at, weight(0.5f), gripper.get());
    p->hold()->add_load(at, weight(0.5f), gripper.get());
    p->hold()->add_load(at, weight(1.0f), stander.get());
    p->hold()->add_load(at, weight(1.0f), puppet.get());
  };
  // Cool: nothing burns.
  report();
  s.ticks(2);
  EXPECT_TRUE(burned.empty());
  // Hot: the first report burns both hands, the second finds none.
  p->clock.time = 5.0;
  p->heat = 1.0f;
  report();
  s.ticks(1);
  EXPECT_THAT(burned, ::testing::ElementsAre(0, 1));
  EXPECT_EQ(gripper->burns, 2);
  for (const HandGrip& h : gripper->hands) {
    EXPECT_FALSE(h.is_gripped());
    EXPECT_GE(h.cooldown, 0.9f);
    EXPECT_GE(h.ignore_timer, 1.0f);
  }
  EXPECT_EQ(stander->burns, 0);
  EXPECT_EQ(puppet->burns, 0);
  EXPECT_TRUE(puppet->hands[0].is_gripped());
}

// The host's clock is 1000 periods on, at 7405 s. A float there has steps of about 0.0005 s, which
// is why the times are compared to within 0.001.
TEST_F(SteamPipeTest, NetApplyCopiesClockAndHeatAndThePhaseFollows) {
  SteamPipe* p = add();
  SteamPipe* host = add();
  host->clock.time = 1000.0 * 7.4 + 5.0;
  host->heat = 0.8f;
  p->net_apply(host->net_state());
  EXPECT_NEAR(p->heat, 0.8f, 1e-6f);
  EXPECT_NEAR(p->clock.time, host->clock.time, 1e-3);
  EXPECT_EQ(p->phase, SteamPipe::COOL) << "the phase follows in the next tick";
  s.ticks(1);
  EXPECT_EQ(p->phase, SteamPipe::BURST);
  EXPECT_TRUE(p->jet(0)->is_emitting());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double kept = p->clock.time;
  // Both values must be finite before either is used: {1.0, nan} has a usable time, and the clock
  // must still keep its old one.
  for (const std::vector<float>& bad :
       {std::vector<float>{}, std::vector<float>{3.0f}, std::vector<float>{nan, 0.5f}, std::vector<float>{1.0f, nan},
        std::vector<float>{std::numeric_limits<float>::infinity(), 0.5f}}) {
    p->net_apply(bad);
    EXPECT_EQ(p->clock.time, kept);
  }
  p->net_apply(std::vector<float>{10.0f, 7.0f});
  EXPECT_EQ(p->heat, 1.0f);
  p->net_apply(std::vector<float>{10.0f, -2.0f});
  EXPECT_EQ(p->heat, 0.0f);
  // A hugely negative clock is accepted, but cycle_time must still wrap it into 0 up to 7.4, where
  // a plain remainder would come out negative.
  p->net_apply(std::vector<float>{-1.0e30f, 0.0f});
  EXPECT_GE(p->cycle_time(), 0.0);
  EXPECT_LT(p->cycle_time(), 7.4);
}

}  // namespace
}  // namespace tez::test
