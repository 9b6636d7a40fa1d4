// A real climber on the start area's bars in the built world: from the boulder's top it swings
// along the bars hand over hand, dynos over the last, widest gap and dynos again from the last
// bar up onto the deck beyond (the deck lies too far behind and below the bar for a mantle).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "tests/player/climber_fixture.h"
#include "tests/support/node_query.h"
#include "world/hold.h"
#include "tests/support/built_level.h"
#include "world/level_builder.h"

namespace tez::test {
namespace {

using eng::Vector3;

class StartAreaBarsClimbTest : public ClimberFixture {
 protected:
  void SetUp() override {
    world = build_level(*scene.root());
  }
  void TearDown() override { reset_after_built_level(); }

  // The bars from the boulder's side to the deck's.
  std::vector<Hold*> bars() const {
    std::vector<Hold*> out = descendants_of<Hold>(world->get_node("Route_FirstAscent/2_Bars"));
    std::sort(out.begin(), out.end(), [](Hold* a, Hold* b) { return a->global_position().z > b->global_position().z; });
    return out;
  }
  // A frame looking from behind and above at target, the stick pushed toward the deck.
  static ClimbInputFrame aim(const Vector3& target, bool left, bool right) {
    ClimbInputFrame f = aim_frame(target + Vector3(0.0f, 0.8f, 2.5f), target, left, right);
    f.move_world = FORWARD;
    f.move = eng::Vector2(0.0f, 1.0f);
    return f;
  }
  static void grab(ClimbInputFrame& f, int hand, bool on) { (hand == Climber::LEFT ? f.grab_left : f.grab_right) = on; }
  static bool holds(Climber* c, int hand, Hold* h) { return c->hands[hand].is_gripped() && c->hands[hand].body.get() == h; }
  static bool holds(Climber* c, Hold* h) { return holds(c, Climber::LEFT, h) || holds(c, Climber::RIGHT, h); }

  static constexpr Vector3 FORWARD{0.0f, 0.0f, -1.0f};
  eng::Log::Capture quiet;
  LevelBuilder* world = nullptr;
};

TEST_F(StartAreaBarsClimbTest, AClimberSwingsAlongTheBarsAndDynosOverTheLastGapOntoTheDeck) {
  const std::vector<Hold*> bar = bars();
  ASSERT_EQ(bar.size(), 6u);
  // On the boulder's top at its back edge, under the first bar.
  Climber* c = spawn(Vector3(0.0f, 3.8f, 6.35f), 1.0f);
  hold_frame(c, ClimbInputFrame(), 60);
  ASSERT_TRUE(c->grounded);
  int hand = Climber::RIGHT;
  const ClimbInputFrame first = aim(bar[0]->global_position(), false, true);
  for (int i = 0; i < 60 && !holds(c, hand, bar[0]); ++i) hold_frame(c, first, 1);
  ASSERT_TRUE(holds(c, hand, bar[0])) << "the first bar is out of reach from the boulder";

  // Hand over hand: hanging from one bar the body swings forward, and the free hand reaches
  // only as the swing carries its shoulder near the next bar (reaching early takes the bar
  // behind). The aim moves on before the hand reaches.
  for (std::size_t i = 1; i + 1 < bar.size(); ++i) {
    const int next = 1 - hand;
    ClimbInputFrame f = aim(bar[i]->global_position(), false, false);
    grab(f, hand, true);
    hold_frame(c, f, 2);
    for (int t = 0; t < 400 && !holds(c, next, bar[i]); ++t) {
      const Vector3 s = c->get_shoulder_world(next);
      grab(f, next, glm::distance(s, bar[i]->closest_point(s)) < c->config.reach_length + c->config.grab_assist_radius);
      hold_frame(c, f, 1);
    }
    ASSERT_TRUE(holds(c, next, bar[i])) << "bar " << i << " not reached by a swing";
    grab(f, hand, false);
    f.move_world = Vector3(0.0f);
    hold_frame(c, f, 30);
    hand = next;
  }
  EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("jumped"); }))
      << "the gaps up to the last are swung, not jumped";

  // The last gap, three metres and higher: swinging forward, a dyno at the target.
  Hold* last = bar.back();
  ClimbInputFrame swing = aim(last->global_position(), false, false);
  grab(swing, hand, true);
  hold_frame(c, swing, 2);
  for (int t = 0; t < 600 && !(c->global_position().z < bar[4]->global_position().z - 0.15f && c->get_body_velocity().z < -1.0f); ++t)
    hold_frame(c, swing, 1);
  take_events();
  ClimbInputFrame dyno = aim(last->global_position(), true, true);
  dyno.jump_pressed = true;
  hold_frame(c, dyno, 1);
  dyno.jump_pressed = false;
  for (int t = 0; t < 120 && !holds(c, last); ++t) hold_frame(c, dyno, 1);
  ASSERT_TRUE(holds(c, last)) << "the dyno falls short of the last bar";
  EXPECT_THAT(events, ::testing::Contains(eng::fmt("jumped %d", int(Climber::DYNO))));
  hold_frame(c, dyno, 30);

  // Pulled in and pressed forward, the climber hangs against the deck's front edge clear of the
  // bar: a dyno looking up and ahead lands on the deck.
  ClimbInputFrame in = aim(last->global_position(), true, true);
  in.pull = true;
  for (int t = 0; t < 240 && !(c->global_position().z < last->global_position().z - 0.25f && !c->feet_planted); ++t)
    hold_frame(c, in, 1);
  ASSERT_FALSE(c->feet_planted) << "feet on the deck's front would turn the jump into a kick away";
  const Vector3 p = c->global_position();
  ClimbInputFrame off = aim_frame(p, p + Vector3(0.0f, 1.0f, -1.0f), true, true);
  off.jump_pressed = true;
  off.move_world = FORWARD;
  off.move = eng::Vector2(0.0f, 1.0f);
  hold_frame(c, off, 1);
  off.jump_pressed = false;
  off.grab_left = off.grab_right = false;
  for (int t = 0; t < 120 && !c->grounded; ++t) hold_frame(c, off, 1);
  hold_frame(c, ClimbInputFrame(), 30);
  EXPECT_TRUE(c->grounded);
  EXPECT_NEAR(c->global_position().y, 3.6f + 0.6f, 0.1f) << "standing on the deck";
  EXPECT_LT(c->global_position().z, -3.0f) << "behind the deck's front edge";
}

}  // namespace
}  // namespace tez::test
