// The race to the observatory (countdown, run, winner) on the authority and on a client, and
// the finale of team mode once everybody is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coop/team_stats.h"
#include "tests/coop/team_rules_fixture.h"

namespace tez::test {
namespace {

using eng::Vector3;

// Drives a small team tick by tick and compares its state with what the recording receivers got.
// On the authority the clock turns the countdown into the run and the first arrival ends it; a
// client counts time itself but changes phase through apply_race. Arrivals are made by emitting
// checkpoint_reached, so nobody has to climb. Tick counts matter, since each tick moves the race
// clock by 1/60 s.
constexpr int COUNTDOWN_TICKS = 216;  // 3.6 s at 60 ticks a second

TEST(TeamRaceTest, TheCountdownFreezesEveryoneThenTheRunStartsAndIsTimed) {
  RulesScene r(3);
  // Leftovers of team play are planted first, so that the start of the race has something to
  // clear.
  r.team().set_rope_mode(true, 9.0f);
  r.team().pstats[1]["catches"] = 4.0;
  r.team().arrivals = {1};
  r.team().finale_done = true;
  r.team().start_race();
  EXPECT_EQ(r.team().mode, "race");
  EXPECT_FALSE(r.team().rope_mode);
  EXPECT_FLOAT_EQ(r.team().rope_length, 6.5f);
  EXPECT_EQ(r.team().race_phase, Team::COUNTDOWN);
  EXPECT_TRUE(Team::race_active());
  EXPECT_EQ(r.team().pstats[1]["catches"], 0.0);
  EXPECT_TRUE(r.team().arrivals.empty());
  EXPECT_FALSE(r.team().finale_done);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.at(i).input_frozen) << i;
  // The recorded text is phase, seconds and winner: phase 1 is the countdown, and -1 means no
  // winner yet.
  EXPECT_EQ(r.net->races, (std::vector<std::string>{"1 3.60 -1"}));

  // 215 of the 216 ticks leave 1/60 s on the clock; the next tick both starts the run and lifts
  // the freeze.
  r.s.tick(COUNTDOWN_TICKS - 1);
  EXPECT_EQ(r.team().race_phase, Team::COUNTDOWN);
  EXPECT_NEAR(r.team().race_time, 1.0 / 60.0, 1e-9);
  EXPECT_TRUE(r.at(2).input_frozen);
  r.s.tick(1);
  EXPECT_EQ(r.team().race_phase, Team::RUN);
  EXPECT_EQ(r.team().race_time, 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.at(i).input_frozen) << i;
  // From here the clock counts up from zero: 120 / 60 = 2.0 s.
  r.s.tick(120);
  EXPECT_NEAR(r.team().race_time, 2.0, 1e-9);
  EXPECT_EQ(r.net->races, (std::vector<std::string>{"1 3.60 -1", "2 0.00 -1"})) << "one message per phase";
}

TEST(TeamRaceTest, AClientHoldsAtZeroUntilTheHostsRunArrives) {
  RulesScene r(2, false);
  r.team().start_race();
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(r.at(i).input_frozen) << "only the authority freezes";
  EXPECT_TRUE(r.net->races.empty()) << "a client sends no race";
  r.team().finale_done = true;
  r.team().apply_race(Team::COUNTDOWN, 1.0, -1);
  EXPECT_FALSE(r.team().finale_done);
  // 60 ticks use up the 1.0 s that was left; the other 156 show that the clock stays at zero and
  // does not start the run.
  r.s.tick(COUNTDOWN_TICKS);
  EXPECT_EQ(r.team().race_phase, Team::COUNTDOWN);
  EXPECT_EQ(r.team().race_time, 0.0);
  // The host's time becomes the starting value: 0.25 + 30 / 60 = 0.75 s.
  r.team().apply_race(Team::RUN, 0.25, -1);
  r.s.tick(30);
  EXPECT_EQ(r.team().race_phase, Team::RUN);
  EXPECT_NEAR(r.team().race_time, 0.75, 1e-9);
  // What cannot be is dropped: a phase out of range, a clock that is no number.
  r.team().apply_race(7, 1.0, 0);
  r.team().apply_race(Team::DONE, std::nan(""), 0);
  EXPECT_EQ(r.team().race_phase, Team::RUN);
  // Slot 9 does not exist in a team of two, so the winner becomes -1 while the phase is still
  // accepted.
  r.team().apply_race(Team::DONE, 42.0, 9);
  EXPECT_EQ(r.team().race_phase, Team::DONE);
  EXPECT_EQ(r.team().race_winner, -1);
  EXPECT_FALSE(Team::race_active());
}

TEST(TeamRaceTest, TheFirstArrivalWinsAndTheOthersCardsReadNotArrivedByHeight) {
  RulesScene r(3);
  // The heights go against slot order, so the cards show which one decides: slot 2 at 30 m comes
  // before slot 0 at 12 m.
  r.at(0).set_global_position(Vector3(0, 12, 0));
  r.at(2).set_global_position(Vector3(4, 30, 0));
  r.team().start_race();
  // An arrival during the countdown is only recorded.
  r.at(0).checkpoint_reached.emit("Вершина Тезы");
  EXPECT_EQ(r.team().race_phase, Team::COUNTDOWN);
  EXPECT_EQ(r.team().arrivals, (std::vector<int>{0}));
  // Starting over clears slot 0's early arrival, which is why its card reads as not arrived. 216
  // ticks then use up the countdown and 90 give the run its 1.5 s.
  r.team().start_race();
  r.s.tick(COUNTDOWN_TICKS + 90);

  r.at(1).checkpoint_reached.emit("Вершина Тезы");
  EXPECT_EQ(r.team().race_phase, Team::DONE);
  EXPECT_EQ(r.team().race_winner, 1);
  EXPECT_TRUE(r.team().finale_done);
  EXPECT_EQ(r.net->races.back(), "3 1.50 1");
  ASSERT_EQ(r.net->finales.size(), 1u);
  ASSERT_EQ(r.team_hud->shown.size(), 1u) << "without a game flow the team overlay shows it";
  const TeamSummary& sum = r.team_hud->shown.front();
  EXPECT_EQ(sum.mode, "race");
  EXPECT_EQ(sum.winner, 1);
  EXPECT_NEAR(sum.time, 1.5, 1e-9);
  ASSERT_EQ(sum.cards.size(), 3u);
  EXPECT_EQ(sum.cards[0].name, "Борис");
  EXPECT_EQ(sum.cards[0].title, "Король горы");
  EXPECT_EQ(TeamStats::fmt_time(sum.cards[0].time), "0:01.5");
  EXPECT_EQ(sum.cards[1].name, "Вера");
  EXPECT_EQ(sum.cards[2].name, "Аня");
  EXPECT_EQ(TeamStats::fmt_time(sum.cards[1].time), "—");
  EXPECT_EQ(TeamStats::fmt_time(sum.cards[2].time), "—");

  // Later arrivals change nothing.
  r.at(2).checkpoint_reached.emit("Вершина Тезы");
  EXPECT_EQ(r.net->finales.size(), 1u);
  EXPECT_EQ(r.team().race_winner, 1);
}

TEST(TeamRaceTest, InTeamModeTheFinaleWaitsForEveryLiveMember) {
  {
    // Alone: no message, no finale.
    RulesScene r(1);
    r.at(0).checkpoint_reached.emit("Вершина Тезы");
    EXPECT_TRUE(r.hud->said.empty());
    EXPECT_FALSE(r.team().finale_done);
    EXPECT_TRUE(r.team_hud->shown.empty());
  }
  {
    // Three: the third arrival starts it, through the game flow when there is one.
    RulesScene r(3);
    auto* flow = r.s.scene.root()->make_child<FinaleFlowRecorder>();
    // The expected finale time adds up from here: 60 + 10 + 10 = 80 ticks until the last arrival.
    r.s.tick(60);
    r.at(2).checkpoint_reached.emit("Вершина Тезы");
    r.s.tick(10);
    r.at(0).checkpoint_reached.emit("Вершина Тезы");
    // A repeated arrival must not count twice: three signals would otherwise start the finale
    // while slot 1 is still missing, and a fourth message would appear.
    r.at(0).checkpoint_reached.emit("Вершина Тезы");
    EXPECT_FALSE(r.team().finale_done);
    r.s.tick(10);
    r.at(1).checkpoint_reached.emit("Вершина Тезы");
    EXPECT_TRUE(r.team().finale_done);
    ASSERT_EQ(flow->shown.size(), 1u);
    EXPECT_TRUE(r.team_hud->shown.empty());
    EXPECT_EQ(r.net->finales.size(), 1u);
    const TeamSummary& sum = flow->shown.front();
    EXPECT_EQ(sum.mode, "coop");
    EXPECT_EQ(sum.winner, -1);
    EXPECT_NEAR(sum.time, 80.0 / 60.0, 1e-9);
    // Cards follow the order of arrival, here slots 2, 0, 1.
    EXPECT_EQ(sum.cards[0].slot, 2);
    EXPECT_EQ(sum.cards[2].slot, 1);
    ASSERT_EQ(r.hud->said.size(), 3u);
    EXPECT_EQ(r.hud->said.back(), "Борис на вершине! Ждём остальных: 3 из 3|3.5");
  }
  {
    // The third leaves instead: the finale starts at once.
    RulesScene r(3);
    r.at(2).checkpoint_reached.emit("Вершина Тезы");
    r.at(0).checkpoint_reached.emit("Вершина Тезы");
    // No further arrival signal comes, so the removal itself has to notice that both remaining
    // members are up.
    r.team().remove_member(&r.at(1));
    EXPECT_TRUE(r.team().finale_done);
    ASSERT_EQ(r.team_hud->shown.size(), 1u);
    EXPECT_EQ(r.team_hud->shown.front().cards.size(), 2u);
  }
  {
    // Nor on a client, which only applies the host's finale.
    RulesScene r(2, false);
    r.at(0).checkpoint_reached.emit("Вершина Тезы");
    r.at(1).checkpoint_reached.emit("Вершина Тезы");
    r.team().start_finale();
    EXPECT_FALSE(r.team().finale_done);
    TeamSummary host;
    host.cards.resize(2);
    // Applying the host's finale shows it and marks it done, but does not broadcast it again.
    r.team().apply_finale(host);
    EXPECT_TRUE(r.team().finale_done);
    EXPECT_EQ(r.team_hud->shown.size(), 1u);
    EXPECT_TRUE(r.net->finales.empty());
  }
}

}  // namespace
}  // namespace tez::test
