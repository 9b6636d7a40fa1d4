// The rope ladder: the kick deferred to the end of the climber's tick, the unrolling timeline
// (121 ticks, 33 rungs opening top-down), the announcement once, degenerate pitches, the
// interaction offer, and the host's array through the shared decoder.
#include "world/mech/rope_ladder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "hazard_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Calls interact on the ladder from its own fixed-rate update, as a climber's step does.
class Kicker : public eng::Node {
 public:
  Kicker() : eng::Node("Kicker") { set_physics_process(true); }
  eng::Handle<RopeLadder> ladder;
  Climber* by = nullptr;
  bool armed = false;
  std::string kind;
  // Starts as true, so the false expected by the test can only come from an update that really
  // made the call.
  bool unrolling_right_after = true;

 protected:
  void _physics_process(double) override {
    if (!armed) return;
    // Disarmed before the call, so one arming gives one kick however many ticks follow.
    armed = false;
    kind = ladder->interact(*by);
    // Read in the same update as the kick, before the deferred start can run. A ladder that
    // started inside interact would show up here.
    unrolling_right_after = ladder->is_unrolling();
  }
};

class RopeLadderTest : public ::testing::Test {
 protected:
  RopeLadderTest() {
    kicker = s.tree.root()->add_child(std::make_unique<Kicker>());
    ladder = add(s);
    // The handle can only be filled once the ladder is in the tree, so the kicker must stay
    // unarmed until then.
    kicker->ladder = eng::Handle<RopeLadder>(ladder);
  }
  // Static and given its scene, so a test can build ladders with other measures away from the
  // fixture's own. Length and pitch are set before add_child because the tests find the rungs in
  // place without running a tick.
  static RopeLadder* add(HazardScene& scene, float length = 14.0f, float step = 0.42f) {
    auto l = std::make_unique<RopeLadder>();
    l->length = length;
    l->rung_step = step;
    l->set_position(Vector3(0.0f, 20.0f, 0.0f));
    return scene.tree.root()->add_child(std::move(l));
  }
  int open_rungs() const {
    int n = 0;
    for (const auto& r : ladder->rungs()) n += r.hold->is_hold_enabled();
    return n;
  }
  HazardScene s;
  Kicker* kicker = nullptr;
  RopeLadder* ladder = nullptr;
};

TEST_F(RopeLadderTest, ThirtyThreeClosedRungsWithThresholds) {
  ASSERT_EQ(ladder->rungs().size(), 33u);
  EXPECT_EQ(RopeLadder::rung_count(14.0f, 0.42f), 33);
  // Rungs start half a step down, so the last of the 33 hangs at 0.21 + 32 · 0.42 = 13.65, and
  // 13.65 / 14 = 0.975 of the way.
  EXPECT_NEAR(ladder->rungs().back().threshold, 0.975f, 1e-6f);
  for (const auto& r : ladder->rungs()) {
    EXPECT_FALSE(r.hold->is_hold_enabled());
    EXPECT_FALSE(r.hold->is_visible());
    EXPECT_FLOAT_EQ(r.hold->grip_multiplier, 0.7f);
  }
  EXPECT_NEAR(ladder->rungs()[0].hold->position().y, -0.21f, 1e-6f);
  EXPECT_NEAR(ladder->rungs()[0].hold->position().z, 0.11f, 1e-6f);
}

TEST_F(RopeLadderTest, TheKickStartsAtTheEndOfTheTickAndUnrollsIn121Ticks) {
  Climber* c = s.climber(Vector3(0.0f, 20.3f, -0.7f));
  kicker->by = c;
  kicker->armed = true;
  s.ticks(1);
  EXPECT_EQ(kicker->kind, "kick");
  EXPECT_FALSE(kicker->unrolling_right_after) << "the start waits for the end of the frame";
  EXPECT_TRUE(ladder->is_unrolling());
  EXPECT_EQ(ladder->progress(), 0.0f);
  EXPECT_FALSE(ladder->can_interact(*c));
  int ticks = 0;
  int last_open = 0;
  // The cap of 500 ticks ends the loop if the ladder never finishes, and the count below then
  // fails.
  while (!ladder->unrolled && ticks < 500) {
    s.ticks(1);
    ++ticks;
    // Rungs open from the top down, each once the roll has passed it.
    const int n = open_rungs();
    EXPECT_GE(n, last_open);
    for (int k = 0; k < 33; ++k)
      EXPECT_EQ(ladder->rungs()[static_cast<std::size_t>(k)].hold->is_hold_enabled(),
                ladder->rungs()[static_cast<std::size_t>(k)].threshold <= ladder->progress());
    last_open = n;
    if (!ladder->unrolled) {
      EXPECT_NEAR(ladder->roll()->position().y, -ladder->progress() * 14.0f, 1e-4f);
    }
  }
  // The unrolling lasts 2 s, or 120 ticks of 1/60 s, and the finish is seen on the tick after
  // those. The tick of the kick is not counted, as it left the progress at 0.
  EXPECT_EQ(ticks, 121);
  EXPECT_EQ(open_rungs(), 33);
  EXPECT_FALSE(ladder->roll()->is_visible());
  EXPECT_THAT(s.hud->take(), ElementsAre("Лестница размоталась — короткий путь открыт!|3.0"));
  // Never again.
  ladder->start();
  // Neither a direct start nor a host array that says "started, not finished" may restart a
  // finished ladder. The 200 ticks after this exceed a full unrolling, so a restart would have
  // time to announce itself again.
  ladder->net_apply(std::vector<float>{1.0f, 0.0f});
  s.ticks(200);
  EXPECT_THAT(s.hud->take(), IsEmpty());
  EXPECT_FALSE(ladder->is_unrolling());
}

TEST_F(RopeLadderTest, TheRollThinsButNeverBelowAFifthOfItsSize) {
  ladder->start();
  s.ticks(60);
  const float u = ladder->progress();
  EXPECT_NEAR(ladder->roll()->scale().y, std::sqrt(1.0f - u), 1e-4f);
  s.ticks(60);
  // The vertical scale is the root of the part still rolled up, and that part is held at 0.05 or
  // more. Near the end the scale thus stays at about 0.224 instead of shrinking to nothing.
  EXPECT_NEAR(ladder->roll()->scale().y, std::sqrt(0.05f), 1e-4f);
}

TEST_F(RopeLadderTest, OfferedOnlyNearThePointBehindTheEdge) {
  // The two climbers stand 2.1 and 2.3 from the point, on either side of the reach limit.
  Climber* near = s.climber(ladder->get_interact_point() + Vector3(0.0f, 0.0f, -2.1f));
  Climber* far = s.climber(ladder->get_interact_point() + Vector3(0.0f, 0.0f, -2.3f));
  EXPECT_NEAR(glm::distance(ladder->get_interact_point(), Vector3(0.0f, 20.3f, -0.7f)), 0.0f, 1e-5f);
  EXPECT_EQ(near->find_interactable(), static_cast<IInteractable*>(ladder));
  EXPECT_EQ(far->find_interactable(), nullptr);
  EXPECT_EQ(ladder->get_interact_hint(), "пнуть свёрнутую лестницу вниз (короткий путь)");
  ladder->start();
  // The near climber has not moved; the offer goes away because the unrolling has begun.
  EXPECT_EQ(near->find_interactable(), nullptr);
}

TEST_F(RopeLadderTest, DegeneratePitchesWarnAndStillUnrollAndAnnounce) {
  std::vector<std::string> warnings;
  auto old = eng::Log::set_sink([&](eng::Log::Level level, std::string_view text) {
    if (level == eng::Log::Level::Warning) warnings.emplace_back(text);
  });
  HazardScene scene;
  RopeLadder* zero = add(scene, 14.0f, 0.0f);
  // The length is less than one step, so not even a single rung fits.
  RopeLadder* short_one = add(scene, 0.40f, 0.42f);
  RopeLadder* negative = add(scene, 14.0f, -0.42f);
  // The sink holds a reference to the local warnings list, so the old one is put back as soon as
  // the ladders are built.
  eng::Log::set_sink(old);
  // Three ladders but two warnings: one of them ends up without rungs and says nothing.
  EXPECT_EQ(warnings.size(), 2u);
  for (RopeLadder* l : {zero, short_one, negative}) {
    EXPECT_TRUE(l->rungs().empty());
    l->start();
  }
  scene.ticks(121);
  for (RopeLadder* l : {zero, short_one, negative}) EXPECT_TRUE(l->unrolled);
  // The finish depends on time and not on rungs, so each of the three still makes its
  // announcement.
  EXPECT_EQ(scene.hud->take().size(), 3u);
}

TEST_F(RopeLadderTest, HostArrayStartsTheLocalUnrollingOnItsOwnTime) {
  // The array holds two flags, started and finished: {0, 0} at rest, {1, 0} while unrolling and
  // {1, 1} when down.
  EXPECT_THAT(ladder->net_state(), ElementsAre(0.0f, 0.0f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const std::vector<float>& bad : {std::vector<float>{}, std::vector<float>{1.0f}, std::vector<float>{nan, 1.0f},
                                        std::vector<float>{1.0f, nan}, std::vector<float>{0.4f, 1.0f}}) {
    // Arrays that are too short or hold a NaN are dropped whole. {0.4, 1} can be read, but 0.4
    // counts as not started, and the finished flag alone starts nothing.
    ladder->net_apply(bad);
    EXPECT_FALSE(ladder->is_unrolling());
  }
  // The host's ladder is already down: the client still unrolls from 0 over its own 2 s.
  ladder->net_apply(std::vector<float>{1.0f, 1.0f});
  EXPECT_TRUE(ladder->is_unrolling());
  EXPECT_EQ(ladder->progress(), 0.0f);
  EXPECT_THAT(ladder->net_state(), ElementsAre(1.0f, 0.0f));
  s.ticks(120);
  EXPECT_FALSE(ladder->unrolled);
  s.ticks(1);
  EXPECT_TRUE(ladder->unrolled);
  EXPECT_THAT(ladder->net_state(), ElementsAre(1.0f, 1.0f));
}

}  // namespace
}  // namespace tez::test
