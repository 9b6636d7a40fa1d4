// The cable line: hook count and loop time, the grippable stretch of each hook, the cradle's
// timetable, degenerate stations and spacing, and the network state.
#include "world/mech/cable_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/phys_layers.h"
#include "engine/core/log.h"
#include "mech_fakes.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;

// Puts one cable line at a time into a fresh physics scene and checks it in its two modes, hooks
// on a loop and a cradle on a timetable. The helper runs the setup callback before the line joins
// the tree, so changed stations, spacing or mode are in place by then; the scene owns the line and
// the returned pointer lasts as long as the scene. Movement comes from ticking at 60 steps a
// second and comparing positions and times with values worked out by hand. The network tests skip
// ticking and push values through net_apply, so what they read back is its direct effect.
CableLine* add_line(PhysicsScene& s, const std::function<void(CableLine&)>& setup = {}) {
  auto l = std::make_unique<CableLine>();
  if (setup) setup(*l);
  return s.root()->add_child(std::move(l));
}

TEST(CableLineTest, DefaultsGiveThreeHooksOnAnEightPointNineSixSecondLoop) {
  PhysicsScene s;
  CableLine* line = add_line(s);
  EXPECT_NEAR(line->length(), std::sqrt(109.0f), 1e-4f);
  ASSERT_EQ(line->hook_count(), 3);
  const float loop = line->loop_length();
  // The loop is longer than the cable: 10.44 m of cable plus the 3 m a hook covers in its 2 s out
  // of sight at 1.5 m/s.
  EXPECT_NEAR(loop, 13.44f, 0.01f);
  // Hooks share the loop evenly, 13.44 / 3 = 4.48 m apart, so the gap across the wrap equals the
  // others.
  EXPECT_NEAR(line->hook_positions()[1] - line->hook_positions()[0], loop / 3.0f, 1e-4f);
  EXPECT_NEAR(loop / 1.5f, 8.96f, 0.01f);
  // Hook 0 comes back to its start after one loop time.
  const int loop_ticks = static_cast<int>(std::lround(loop / 1.5f * 60.0f));
  s.ticks(loop_ticks);
  const float p = line->hook_positions()[0];
  // The 8.96 s loop is 537.6 ticks, rounded to 538, so the hook may end just before or just after
  // the wrap. Taking the shorter way round accepts both, within one tick of travel (0.025 m).
  EXPECT_LT(std::min(p, loop - p), 1.5f / 60.0f + 1e-3f);
  for (int i = 0; i < 3; ++i) {
    Hold* h = line->hook_hold(i);
    EXPECT_EQ(h->mech_tag, i);
    EXPECT_FLOAT_EQ(h->grip_multiplier, 0.8f);
    EXPECT_EQ(h->get_meta("hint").as_string(), CableLine::HINT_HOOK);
    EXPECT_FALSE(h->has_meta("tuck_hint"));
  }
}

TEST(CableLineTest, AHookIsGrippableOnlyUpToTheReleaseMarginAndHiddenForTwoSeconds) {
  PhysicsScene s;
  CableLine* line = add_line(s, [](CableLine& l) { l.has_obstacles = true; });
  EXPECT_TRUE(line->hook_hold(0)->get_meta("tuck_hint").as_bool());
  const float len = line->length();
  int hidden_ticks = 0;
  // 540 ticks are slightly more than one 537.6 tick loop, so hook 0 goes through its whole hidden
  // stretch exactly once.
  for (int t = 0; t < 60 * 9; ++t) {
    s.ticks(1);
    const float p = line->hook_positions()[0];
    const bool grippable = line->hook_hold(0)->collision_layer() == PhysLayers::HOLDS;
    const bool visible = line->hook(0)->is_visible();
    EXPECT_EQ(visible, p <= len) << p;
    // Grip ends before sight does: with 10.44 m of cable the layer is dropped at 9.84 m, while the
    // hook stays visible for the last 0.6 m.
    EXPECT_EQ(grippable, visible && p < len - 0.6f) << p;
    if (!visible) {
      ++hidden_ticks;
      EXPECT_NEAR(glm::distance(line->hook(0)->position(), line->b), 0.0f, 1e-4f);  // waits at b
    }
  }
  // 3 m at 1.5 m/s is 120 ticks. The slack of two ticks covers the hook crossing each end of the
  // stretch between ticks.
  EXPECT_NEAR(hidden_ticks / 60.0, 2.0, 2.0 / 60.0);
  // The handle hangs handle_drop below the cable along its horizontal direction.
  EXPECT_NEAR(glm::distance(line->handle_point(2.0f), line->a + glm::normalize(line->b - line->a) * 2.0f -
                                                           Vector3(0, 0.55f, 0)),
              0.0f, 1e-5f);
}

TEST(CableLineTest, HookCountsAndDegenerateLines) {
  struct Case {
    const char* what;
    Vector3 b;
    float spacing;
    int hooks;
    bool active;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"a loop shorter than spacing still gets one hook", Vector3(1, 0, 0), 10.0f, 1, true, nullptr},
      {"spacing 0 is skipped", Vector3(10, 3, 0), 0.0f, 0, false, "spacing"},
      {"negative spacing is skipped", Vector3(10, 3, 0), -1.0f, 0, false, "spacing"},
      {"equal stations are skipped", Vector3(0, 0, 0), 4.2f, 0, false, "stations"},
      {"stations one above the other are skipped", Vector3(0, 5, 0), 4.2f, 0, false, "stations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The capture has to exist before the line is added, or a warning given while the line sets
    // itself up would be missed.
    eng::Log::Capture log;
    PhysicsScene s;
    CableLine* line = add_line(s, [&](CableLine& l) {
      l.b = c.b;
      l.spacing = c.spacing;
    });
    EXPECT_EQ(line->hook_count(), c.hooks);
    EXPECT_EQ(line->is_active(), c.active);
    // A null warning marks the one valid row. Its loop is about 1 + 3 = 4 m against a spacing of
    // 10 m, so dividing and rounding down would give no hook at all; at least one is required.
    if (c.warning) {
      EXPECT_TRUE(log.contains(eng::Log::Level::Warning, c.warning));
      EXPECT_TRUE(line->net_state().empty());  // never synced
      s.ticks(5);
      // Nothing is expected after these calls: a skipped line has no hooks to move, and the point
      // is that ticks and incoming state get through it without a crash.
      line->net_apply(std::vector<float>{1.0f, 2.0f, 3.0f});
    }
  }
}

TEST(CableLineTest, TheCradleWaitsTravelsEasedAndReturnsIgnoringRiders) {
  PhysicsScene s;
  CableLine* line = add_line(s, [](CableLine& l) {
    l.mode = CableLine::CRADLE;
    l.b = Vector3(10, 0, 0);
    l.speed = 1.3f;
    l.wait_time = 3.0f;
  });
  ASSERT_NE(line->cradle(), nullptr);
  EXPECT_EQ(line->cradle()->get_meta("hint").as_string(), CableLine::HINT_CRADLE);
  EXPECT_EQ(line->cradle()->collision_layer(), PhysLayers::MECHANISMS);
  EXPECT_NEAR(line->cradle()->global_position().y, -1.8f, 1e-5f);
  auto rider = cheap_climber("Rider");
  std::vector<int> phase_at;
  float fastest = 0.0f;
  Vector3 last = line->cradle()->global_position();
  // Indexed by the phase being entered and holding the tick of its first entry; -1 means not
  // reached yet.
  int changes_at[4] = {-1, -1, -1, -1};
  int prev = line->cradle_phase();
  // One cycle takes 3 + 7.69 + 3 + 7.69 = 21.38 s, so 22 s is enough to see the return to phase 0.
  for (int t = 1; t <= 60 * 22; ++t) {
    // The load is renewed before every tick, so the times below are measured with a rider aboard
    // throughout; a cradle that waited for or reacted to riders would miss them.
    line->cradle()->add_load(line->cradle()->global_position(), weight(2.0f), rider.get());
    s.ticks(1);
    const Vector3 p = line->cradle()->global_position();
    fastest = std::max(fastest, glm::distance(p, last) * 60.0f);
    last = p;
    if (line->cradle_phase() != prev) {
      prev = line->cradle_phase();
      if (changes_at[prev] < 0) changes_at[prev] = t;
    }
  }
  const double travel = 10.0 / 1.3;
  // Each later change is allowed more slack, since every phase can end up to a tick late and the
  // delays add up.
  EXPECT_NEAR(changes_at[1] / 60.0, 3.0, 1.5 / 60.0);
  EXPECT_NEAR(changes_at[2] / 60.0, 3.0 + travel, 2.0 / 60.0);
  EXPECT_NEAR(changes_at[3] / 60.0, 6.0 + travel, 3.0 / 60.0);
  EXPECT_NEAR(changes_at[0] / 60.0, 6.0 + 2 * travel, 4.0 / 60.0);
  // Easing keeps the mean speed at 1.3 m/s but makes the cradle peak at 1.5 times that, 1.95 m/s,
  // in mid travel.
  EXPECT_NEAR(fastest, 1.5f * 1.3f, 0.02f);
}

TEST(CableLineTest, NetStateOfHooksNeedsExactlyOneValuePerHook) {
  PhysicsScene s;
  CableLine* line = add_line(s);
  // A copy, so that the comparison is with the state from before any bad message.
  const std::vector<float> mine = line->hook_positions();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Too few, too many, one NaN among good values, and none. A message is refused as a whole: the 1
  // and 3 around the NaN must not be applied either.
  for (const auto& bad : std::vector<std::vector<float>>{{1, 2}, {1, 2, 3, 4}, {1, nan, 3}, {}}) {
    line->net_apply(bad);
    EXPECT_EQ(line->hook_positions(), mine);
  }
  // 11 m is past b (hidden, not grippable); -4 clamps to a; a huge value to the loop's end.
  line->net_apply(std::vector<float>{11.0f, -4.0f, 1e9f});
  EXPECT_FLOAT_EQ(line->hook_positions()[0], 11.0f);
  EXPECT_FLOAT_EQ(line->hook_positions()[1], 0.0f);
  // The upper limit is the loop's end and not the cable's, and the value stays there instead of
  // wrapping to 0.
  EXPECT_FLOAT_EQ(line->hook_positions()[2], line->loop_length());
  EXPECT_FALSE(line->hook(0)->is_visible());
  EXPECT_EQ(line->hook_hold(0)->collision_layer(), 0u);
  EXPECT_EQ(line->hook_hold(1)->collision_layer(), PhysLayers::HOLDS);
  // What is sent on is the clamped state, not the numbers that came in.
  EXPECT_EQ(line->net_state(), (std::vector<float>{11.0f, 0.0f, line->loop_length()}));
}

TEST(CableLineTest, NetStateOfTheCradleClampsThePhase) {
  PhysicsScene s;
  CableLine* line = add_line(s, [](CableLine& l) { l.mode = CableLine::CRADLE; });
  // The cradle needs three values, phase, timer and u, so two are ignored and it stays in phase 0.
  line->net_apply(std::vector<float>{1.0f, 0.5f});
  EXPECT_EQ(line->cradle_phase(), 0);
  line->net_apply(std::vector<float>{9.0f, 1.0f, 0.5f});
  EXPECT_EQ(line->cradle_phase(), 3);
  EXPECT_FLOAT_EQ(line->cradle_u(), 0.5f);
  // The length cancels out, leaving half of b.x. No tick has run, so net_apply itself must have
  // moved the cradle.
  EXPECT_NEAR(line->cradle()->global_position().x, 0.5f * line->length() * line->b.x / line->length(), 1e-4f);
  // Each value is clamped on its own: phase -2 to 0, timer -1 to 0, and u 7 to 1.
  line->net_apply(std::vector<float>{-2.0f, -1.0f, 7.0f});
  EXPECT_EQ(line->cradle_phase(), 0);
  EXPECT_FLOAT_EQ(line->cradle_timer(), 0.0f);
  EXPECT_FLOAT_EQ(line->cradle_u(), 1.0f);
  EXPECT_EQ(line->net_state(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

}  // namespace
}  // namespace tez::test
