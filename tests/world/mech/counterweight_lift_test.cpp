// The counterweight lift: the weight's pull against the riders, the phase machine with holds
// and descents, trip credits and messages, travel times and easing, and the network state.
#include "world/mech/counterweight_lift.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "mech_fakes.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Drives a counterweight lift by hand-made loads and follows it through its phases, together with
// the messages, credits and network state that go with them. The fixture adds a fake HUD and a
// fake team to the same scene as the lift, and they record what it announces and awards. Loads are
// given afresh before every tick, so leaving a climber out of the load callback is how a test lets
// go of the bar or steps off the platform. Most tests chain these timed stretches, and each one
// starts from the phase and the recorded messages the previous one left, which is why messages are
// taken out between steps.
class CounterweightLiftTest : public ::testing::Test {
 protected:
  CounterweightLiftTest() {
    hud = scene.root()->add_child(std::make_unique<FakeHud>());
    team = scene.root()->add_child(std::make_unique<FakeTeam>());
    lift = scene.root()->add_child(std::make_unique<CounterweightLift>());
    // The names C0 to C3 turn up again in the credits, as in "C0:lifts".
    for (int i = 0; i < 4; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
  }
  Climber* c(int i) { return climbers[static_cast<std::size_t>(i)].get(); }
  void hang(int i, float units = 1.0f) { lift->bar()->add_load(lift->bar()->global_position(), weight(units), c(i)); }
  void ride(int i, float units = 1.0f) { lift->car()->add_load(lift->car()->global_position(), weight(units), c(i)); }
  void run(double seconds, const std::function<void()>& load = {}) {
    // Adding a half rounds to the nearest tick, so 0.2 s gives 12 ticks even if the product lands
    // slightly under 12.
    const int n = static_cast<int>(seconds * 60.0 + 0.5);
    for (int k = 0; k < n; ++k) {
      if (load) load();
      scene.ticks(1);
    }
  }
  // Ticks with load until the phase is p; the seconds it took, or -1 after limit.
  double until(CounterweightLift::Phase p, const std::function<void()>& load, double limit = 40.0) {
    // Returns 0 at once if the lift is already in phase p, so a wait for a phase that should be
    // left and entered again needs a step in between.
    int n = 0;
    while (lift->phase != p && n < limit * 60) {
      if (load) load();
      scene.ticks(1);
      ++n;
    }
    // The -1 fails both a comparison with an expected time and a check for at least 0, so a
    // timeout can't pass as a result.
    return lift->phase == p ? n * scene.dt() : -1.0;
  }

  PhysicsScene scene;
  // The scene's root owns these three nodes; the plain pointers are good for as long as the scene
  // is.
  FakeHud* hud = nullptr;
  FakeTeam* team = nullptr;
  CounterweightLift* lift = nullptr;
  // Declared after the scene and so destroyed before it: the lift outlives the climbers that
  // loaded it.
  std::vector<std::unique_ptr<Climber>> climbers;
};

TEST_F(CounterweightLiftTest, AHangerAloneRaisesTheEmptyPlatformWithoutCreditOrMessage) {
  // The weight passes 0.9 of its travel after about 0.35 s; then the platform starts.
  const double start = until(CounterweightLift::UP, [&] { hang(0); });
  EXPECT_NEAR(start, 0.9 / 2.6, 1.5 / 60.0);
  const double rise = until(CounterweightLift::TOP, [&] { hang(0); });
  // 16 m at 1.8 m/s is 8.89 s. Easing changes the speed along the way but not the total time.
  EXPECT_NEAR(rise, 16.0 / 1.8, 2.0 / 60.0);
  EXPECT_FLOAT_EQ(lift->progress(), 1.0f);
  // At the top it stays while the bar is pulled.
  run(5.0, [&] { hang(0); });
  EXPECT_EQ(lift->phase, CounterweightLift::TOP);
  // Let go: 2.5 s, then down at 0.9 m/s (about 17.8 s) to the bottom.
  const double wait = until(CounterweightLift::DOWN, {});
  EXPECT_NEAR(wait, 2.5, 2.0 / 60.0);
  const double descent = until(CounterweightLift::BOTTOM, {});
  EXPECT_NEAR(descent, 16.0 / 0.9, 2.0 / 60.0);
  // With nobody on the platform the rise is not a trip, so even the hanger earns nothing.
  EXPECT_THAT(team->credits, IsEmpty());
  EXPECT_THAT(hud->take(), IsEmpty());
}

TEST_F(CounterweightLiftTest, OneHangerAndOneRiderCompleteATripWithCreditsAndTheLadderMessage) {
  for (float rider_units : {1.0f, 1.8f}) {
    SCOPED_TRACE(rider_units);
    // Each weight gets its own scene, because the lift must start at the bottom with no messages
    // or credits. Only the climbers come from the fixture, whose own lift is never ticked here.
    PhysicsScene s;
    auto* h = s.root()->add_child(std::make_unique<FakeHud>());
    auto* t = s.root()->add_child(std::make_unique<FakeTeam>());
    auto* l = s.root()->add_child(std::make_unique<CounterweightLift>());
    int ticks = 0;
    // The limit is 20 s, about twice the 9.2 s needed for the weight to sink and the platform to
    // rise.
    while (l->phase != CounterweightLift::TOP && ticks < 1200) {
      // One hanger of 1.0 unit has to raise a rider of 1.8 units too, so the pull need not match
      // the load on the platform.
      l->bar()->add_load(Vector3(0.0f), weight(1.0f), c(0));
      l->car()->add_load(Vector3(0.0f), weight(rider_units), c(1));
      s.ticks(1);
      ++ticks;
    }
    ASSERT_EQ(l->phase, CounterweightLift::TOP);
    EXPECT_THAT(h->toasts, ElementsAre(std::string(CounterweightLift::SAY_START) + "|2.6",
                                       std::string(CounterweightLift::SAY_TOP) + "|2.6"));
    EXPECT_THAT(t->credits, UnorderedElementsAre("C0:lifts", "C1:rides"));
    // The list is emptied on arrival, so these riders are not carried over into the next trip.
    EXPECT_THAT(l->trip_riders(), IsEmpty());
  }
}

TEST_F(CounterweightLiftTest, TwoRidersNeedASecondHangerAndTheShortMessageRepeatsOnlyAfterRelease) {
  const auto short_load = [&] {
    hang(0);
    ride(1);
    ride(2);
  };
  // A strong enough pull starts the platform after about 0.35 s, so a full second at the bottom
  // shows that this one is too weak.
  run(1.0, short_load);
  EXPECT_EQ(lift->phase, CounterweightLift::BOTTOM);
  // A weak pull still moves the weight, but only to 0.3, well short of the 0.9 at which the
  // platform starts.
  EXPECT_NEAR(lift->sink(), 0.3f, 1e-5f);
  EXPECT_THAT(hud->take(), ElementsAre(std::string(CounterweightLift::SAY_SHORT) + "|2.6"));
  // The same pull goes on without a break, so the message must not come again.
  run(1.0, short_load);
  EXPECT_THAT(hud->take(), IsEmpty());
  // A light touch (0.25) keeps the flag; a real release (below 0.2) clears it.
  run(0.2, [&] { hang(0, 0.25f); ride(1); ride(2); });
  run(0.2, short_load);
  EXPECT_THAT(hud->take(), IsEmpty());
  // The riders stay on; it is the empty bar alone that clears the flag.
  run(0.2, [&] { ride(1); ride(2); });
  EXPECT_FALSE(lift->said_short());
  run(0.2, short_load);
  EXPECT_THAT(hud->take(), ElementsAre(std::string(CounterweightLift::SAY_SHORT) + "|2.6"));
  // A second hanger makes it strong.
  const double start = until(CounterweightLift::UP, [&] { short_load(); hang(3); });
  // Only reaching UP matters here: the helper gives -1 if the lift never starts.
  EXPECT_GE(start, 0.0);
}

TEST_F(CounterweightLiftTest, AHandShareBelowAThirdDoesNotMoveTheWeight) {
  // The load is there for all 120 ticks, yet the weight must not creep down even slightly, hence
  // the exact zero.
  run(2.0, [&] { hang(0, 0.29f); });
  EXPECT_FLOAT_EQ(lift->sink(), 0.0f);
  EXPECT_EQ(lift->phase, CounterweightLift::BOTTOM);
}

TEST_F(CounterweightLiftTest, LettingGoHalfWayHoldsThenDescendsAndGrabbingAgainResumesTheTrip) {
  const auto both = [&] { hang(0); ride(1); };
  until(CounterweightLift::UP, both);
  // Drops the start message, so that the check at the end of the test sees only what follows.
  hud->take();
  run(4.0, both);
  const float mid = lift->progress();
  // 4 s of an 8.89 s rise is about 0.45, and the wide bounds just make sure the lift is stopped
  // well away from both ends.
  ASSERT_GT(mid, 0.3f);
  ASSERT_LT(mid, 0.7f);
  // Let go: HOLD at once (the weight lifts off below 0.9 after a few ticks).
  const double held = until(CounterweightLift::HOLD, [&] { ride(1); });
  EXPECT_LT(held, 0.2);
  const float stop = lift->progress();
  // The rider stays aboard and the wait still runs out after 2.5 s. In HOLD only the bar counts,
  // unlike at the top, where riders keep the platform up.
  const double wait = until(CounterweightLift::DOWN, [&] { ride(1); });
  EXPECT_NEAR(wait, 2.5, 2.0 / 60.0);
  EXPECT_NEAR(lift->progress(), stop, 1e-6f);
  // Descending at down_speed along the line.
  const float before = lift->progress();
  run(1.0, [&] { ride(1); });
  // Progress is a share of the 16 m line, so one second at 0.9 m/s takes off about 0.056.
  EXPECT_NEAR((before - lift->progress()) * 16.0f, 0.9f, 0.01f);
  // Grab again: the rise resumes with no new start message, and the same trip arrives.
  until(CounterweightLift::UP, both);
  ASSERT_EQ(until(CounterweightLift::TOP, both) >= 0.0, true);
  EXPECT_THAT(hud->take(), ElementsAre(std::string(CounterweightLift::SAY_TOP) + "|2.6"));
  // One credit for each climber, although the trip was broken off and taken up again.
  EXPECT_THAT(team->credits, UnorderedElementsAre("C0:lifts", "C1:rides"));
  // Riders staying at the top hold it there.
  run(6.0, [&] { ride(1); });
  EXPECT_EQ(lift->phase, CounterweightLift::TOP);
}

TEST_F(CounterweightLiftTest, MessagesOnlyWhereAClimberIsHere) {
  // All climbers are puppets, so nobody here should read a message. The credits below must come
  // all the same.
  for (auto& cl : climbers) cl->puppet = true;
  until(CounterweightLift::TOP, [&] { hang(0); ride(1); });
  EXPECT_THAT(hud->take(), IsEmpty());
  EXPECT_THAT(team->credits, UnorderedElementsAre("C0:lifts", "C1:rides"));
}

TEST(CounterweightLiftEase, ThreeQuartersOfTheSpeedAtTheEndsAndOneAndAnEighthMidWay) {
  const float h = 1e-3f;
  // The slope is taken inward at both ends, to stay within 0 to 1, and across the middle. It is a
  // factor on the mean speed: at 1.8 m/s, 0.75 would mean 1.35 m/s.
  EXPECT_NEAR((CounterweightLift::ease(h) - CounterweightLift::ease(0.0f)) / h, 0.75f, 1e-2f);
  EXPECT_NEAR((CounterweightLift::ease(1.0f) - CounterweightLift::ease(1.0f - h)) / h, 0.75f, 1e-2f);
  EXPECT_NEAR((CounterweightLift::ease(0.5f + h) - CounterweightLift::ease(0.5f - h)) / (2 * h), 1.125f, 1e-2f);
  // The curve must end at 1, or the platform would stop off its top position.
  EXPECT_FLOAT_EQ(CounterweightLift::ease(1.0f), 1.0f);
}

TEST_F(CounterweightLiftTest, NetApplyRunsTheLocalArrivalForAHostTopAndClampsPhases) {
  until(CounterweightLift::UP, [&] { hang(0); ride(1); });
  run(1.0, [&] { hang(0); ride(1); });
  hud->take();
  // The values are phase, progress, sink and wait time; 3 is TOP. The local lift is about a second
  // into its rise, so it is taken straight to the arrival.
  lift->net_apply(std::vector<float>{3.0f, 1.0f, 1.0f, 0.0f});
  EXPECT_EQ(lift->phase, CounterweightLift::TOP);
  EXPECT_THAT(hud->take(), ElementsAre(std::string(CounterweightLift::SAY_TOP) + "|2.6"));
  // The credits go to the climbers this lift had gathered itself, since the message carries no
  // names.
  EXPECT_THAT(team->credits, UnorderedElementsAre("C0:lifts", "C1:rides"));
  EXPECT_NEAR(lift->car()->global_position().y, 16.0f, 1e-4f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One value short, a NaN phase, and nothing at all: each leaves the lift at the top.
  for (const auto& bad : std::vector<std::vector<float>>{{1.0f, 0.5f, 0.5f}, {nan, 0.5f, 0.5f, 0.0f}, {}}) {
    lift->net_apply(bad);
    EXPECT_EQ(lift->phase, CounterweightLift::TOP);
  }
  struct Case {
    float phase;
    CounterweightLift::Phase expect;
  };
  for (const Case& k : {Case{7.0f, CounterweightLift::DOWN}, Case{-3.0f, CounterweightLift::BOTTOM},
                        Case{2.4f, CounterweightLift::HOLD}}) {
    // The other three values are out of range every time: progress 2 becomes 1, sink -1 becomes 0,
    // and the huge wait is cut to an hour at most. A fractional phase of 2.4 counts as 2, HOLD.
    lift->net_apply(std::vector<float>{k.phase, 2.0f, -1.0f, 1e9f});
    EXPECT_EQ(lift->phase, k.expect);
    EXPECT_FLOAT_EQ(lift->progress(), 1.0f);
    EXPECT_FLOAT_EQ(lift->sink(), 0.0f);
    EXPECT_LE(lift->wait_time(), 3600.0f);
  }
  EXPECT_EQ(lift->net_state().size(), 4u);
}

TEST_F(CounterweightLiftTest, GeometryTagsAndHints) {
  EXPECT_EQ(lift->car()->mech_tag, 0);
  EXPECT_EQ(lift->bar()->mech_tag, 1);
  EXPECT_EQ(lift->bar()->kind, Hold::Kind::BEAM);
  EXPECT_EQ(lift->car()->get_meta("hint").as_string(), CounterweightLift::HINT_PLATFORM);
  EXPECT_EQ(lift->bar()->get_meta("hint").as_string(), CounterweightLift::HINT_BAR);
  // No load has been given and no tick run, so this is where the bar rests by default.
  EXPECT_NEAR(glm::distance(lift->bar()->global_position(), Vector3(2.4f, 3.3f, 1.15f)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace tez::test
