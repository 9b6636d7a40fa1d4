// The touch assistant driving a real climber on hand-built headless walls: the hand-tap table,
// regrabs, taps between ticks, respawns, automatic catches and their block, the magnet,
// pulling, hoisting, the auto mantle, tuck hints, dynos, and the questions the touch controls
// ask (jump label, free side, chalk and clip glows, the shown target).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/phys_layers.h"
#include "player/belay_rope.h"
#include "player/orbit_camera.h"
#include "tests/player/input/touch_fixture.h"
#include "world/belay_ring.h"

namespace tez::test {

namespace {

using eng::Vector2;
using eng::Vector3;

using TouchInputTest = TouchFixture;

constexpr int L = TouchInput::LEFT;
constexpr int R = TouchInput::RIGHT;

// The climber floats at (0, 1, 0) facing -z; hold H sits where the idle search looks (up and
// ahead, in reach of the left hand), hold H2 out to the right for a sideways stick.
struct FloatWorld : TouchWorld {
  FloatWorld() {
    const Vector3 c = center();
    h = hold(c + Vector3(-0.1f, 0.5f, -0.3f));
    h2 = hold(c + Vector3(0.45f, 0.1f, -0.3f));
    step();
  }
  // Taps the left hand onto H and waits for the grip.
  void grip_h() {
    tap(L);
    ASSERT_TRUE(step_until_gripped(L));
    ASSERT_EQ(hand(L).body.get(), h);
  }
  Hold* h = nullptr;
  Hold* h2 = nullptr;
};

TEST_F(TouchInputTest, WithoutALiveClimberFramesPassAndQueriesAreNeutral) {
  TouchInput touch;
  ClimbInputFrame base;
  base.grab_left = true;
  base.move = Vector2(0.5f, 0.0f);
  touch.press(TouchInput::JUMP);
  const ClimbInputFrame out = touch.process(base);
  EXPECT_TRUE(out.same_fields(base));
  EXPECT_EQ(out.serial(), base.serial());
  EXPECT_EQ(touch.jump_label(), "Прыжок");
  EXPECT_EQ(touch.free_side(), -1);
  EXPECT_FALSE(touch.chalk_wanted());
  EXPECT_FALSE(touch.clip_wanted());
  EXPECT_TRUE(touch.display_target().empty());
  // Out-of-range buttons are ignored.
  touch.press(99);
  touch.press(-1);
  EXPECT_FALSE(touch.is_held(99));
  EXPECT_EQ(touch._taps.size(), 1u);
}

struct TapCase {
  const char* name;
  // Brings the left hand into the state of the row.
  std::function<void(FloatWorld&)> setup;
  Vector2 stick;
  // After the tap and a few ticks.
  bool latched;
  bool gripped;
  // The held body afterwards: 0 none, 1 H, 2 H2.
  int body;
};

TEST_F(TouchInputTest, AHandTapDoesWhatTheHandsStateAndTheStickSay) {
  const TapCase cases[] = {
      {"free: grab the target", [](FloatWorld&) {}, Vector2(0.0f), true, true, 1},
      {"tired: nothing",
       [](FloatWorld& w) {
         w.climber->hands[L].tired = true;
         w.climber->hands[L].strength = 0.0f;
         w.climber->hands[L].recover_delay = 10.0f;
       },
       Vector2(0.0f), false, false, 0},
      {"reaching: cancel",
       [](FloatWorld& w) {
         w.h->set_hold_enabled(false);  // nothing to catch: the hand keeps reaching
         w.tap(L);
         w.step();
         ASSERT_TRUE(w.touch.latch[L]);
       },
       Vector2(0.0f), false, false, 0},
      {"gripping, stick idle: release", [](FloatWorld& w) { w.grip_h(); }, Vector2(0.0f), false, false, 0},
      {"gripping, stick down with no other hold: release", [](FloatWorld& w) { w.grip_h(); }, Vector2(0.0f, -0.8f),
       false, false, 0},
      {"gripping, stick up with no other hold: keep", [](FloatWorld& w) {
         w.grip_h();
         w.h2->set_hold_enabled(false);
       },
       Vector2(0.0f, 0.8f), true, true, 1},
      {"gripping, stick toward another hold: regrab there", [](FloatWorld& w) { w.grip_h(); }, Vector2(1.0f, 0.0f),
       true, true, 2},
  };
  for (const TapCase& k : cases) {
    SCOPED_TRACE(k.name);
    FloatWorld w;
    k.setup(w);
    w.touch.stick = k.stick;
    w.step();
    w.tap(L);
    w.steps(20);
    EXPECT_EQ(w.touch.latch[L], k.latched);
    EXPECT_EQ(w.gripped(L), k.gripped);
    const eng::Node* want = k.body == 1 ? w.h : k.body == 2 ? w.h2 : nullptr;
    if (k.gripped) {
      EXPECT_EQ(w.hand(L).body.get(), want);
    }
  }
}

TEST_F(TouchInputTest, ATappedFreeHandWithNothingNearReachesAlongTheAimThenGivesUp) {
  TouchWorld w;
  w.step();
  w.tap(L);
  const ClimbInputFrame f = w.step();
  EXPECT_TRUE(f.grab_left);
  EXPECT_TRUE(w.touch._forced[L].empty());
  EXPECT_NEAR(w.touch._try[L], TouchInput::REACH_TRY - 1.0f / 60.0f, 1e-5f);
  int latched_ticks = 1;
  while (w.touch.latch[L] && latched_ticks < 100) {
    w.step();
    ++latched_ticks;
  }
  // 0.7 s at 60 ticks a second.
  EXPECT_NEAR(latched_ticks, 42, 1);
  EXPECT_FALSE(w.step().grab_left);
}

TEST_F(TouchInputTest, ReleasingTheOnlyHandBlocksCatchesAndTheReleasedHoldIsSkippedForHalfASecond) {
  FloatWorld w;
  w.grip_h();
  const Vector3 anchor = w.hand(L).anchor_world;
  w.tap(L);
  w.step();
  EXPECT_FLOAT_EQ(w.touch._catch_block, 0.6f);
  ASSERT_EQ(w.touch._released.size(), 1u);
  EXPECT_EQ(w.touch._released[0].point, anchor);
  // H is skipped while remembered (the tap's own tick searched before the release).
  w.step();
  int skipped = 1;
  while (w.touch.target.collider.get() != w.h && skipped < 60) {
    EXPECT_FALSE(w.touch.latch[L]) << "no catch during the block";
    w.step();
    ++skipped;
  }
  EXPECT_NEAR(skipped, 30, 1);  // 0.5 s
  // The catch block (0.6 s) still holds a few ticks longer, then both hands catch H.
  EXPECT_FALSE(w.touch.latch[L]);
  w.steps(8);
  EXPECT_TRUE(w.touch.latch[L]);
  EXPECT_TRUE(w.touch.latch[R]);
  EXPECT_TRUE(w.step_until_gripped(L));
}

TEST_F(TouchInputTest, ReleasingOneOfTwoHandsDoesNotBlockCatches) {
  FloatWorld w;
  w.grip_h();
  w.touch.stick = Vector2(1.0f, 0.0f);
  w.tap(R);
  ASSERT_TRUE(w.step_until_gripped(R));
  w.touch.stick = Vector2(0.0f);
  w.step();
  w.tap(R);
  w.step();
  EXPECT_FALSE(w.touch.latch[R]);
  EXPECT_FLOAT_EQ(w.touch._catch_block, 0.0f);
}

TEST_F(TouchInputTest, ARegrabForcesTheGrabOffForTwoTicksThenReachesWithoutATimeLimit) {
  FloatWorld w;
  w.grip_h();
  w.touch.stick = Vector2(1.0f, 0.0f);
  w.step();
  ASSERT_EQ(w.touch.target.collider.get(), w.h2);
  w.take_events();
  w.tap(L);
  std::vector<bool> grabs;
  for (int i = 0; i < 4; ++i) grabs.push_back(w.step().grab_left);
  EXPECT_EQ(grabs, (std::vector<bool>{false, false, true, true}));
  EXPECT_FLOAT_EQ(w.touch._try[L], 0.0f) << "the same tick's upkeep found the hand still gripping";
  EXPECT_TRUE(w.step_until_gripped(L));
  EXPECT_EQ(w.hand(L).body.get(), w.h2);
  const std::vector<std::string> events = w.take_events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], "release 0");
  EXPECT_EQ(events[1], "grip 0");
  EXPECT_TRUE(w.touch._forced[L].empty()) << "forgotten once gripping";
}

TEST_F(TouchInputTest, SeveralTapsBetweenTwoTicksAreHandledOnceInPressOrder) {
  FloatWorld w;
  // Left: grab, then cancel. Right: grab. Chalk and clip pass as presses.
  w.touch.press(L);
  w.touch.press(TouchInput::CHALK);
  w.touch.release(L);
  w.touch.press(L);
  w.touch.press(R);
  w.touch.press(TouchInput::CLIP);
  const ClimbInputFrame f = w.step();
  EXPECT_FALSE(w.touch.latch[L]);
  EXPECT_TRUE(w.touch.latch[R]);
  EXPECT_FALSE(f.grab_left);
  EXPECT_TRUE(f.grab_right);
  EXPECT_TRUE(f.chalk_pressed);
  EXPECT_TRUE(f.clip_pressed);
  EXPECT_TRUE(w.touch._taps.empty());
  // Held buttons stay held, but nothing is pressed again.
  EXPECT_TRUE(w.touch.is_held(L));
  const ClimbInputFrame g = w.step();
  EXPECT_FALSE(g.chalk_pressed);
  EXPECT_FALSE(g.clip_pressed);
  EXPECT_TRUE(w.touch.latch[R]);
}

TEST_F(TouchInputTest, AfterARespawnBothHandsAreFree) {
  FloatWorld w;
  w.grip_h();
  w.tap(R);
  w.step();
  ASSERT_TRUE(w.touch.latch[L] && w.touch.latch[R]);
  w.tap(TouchInput::RESPAWN);
  const ClimbInputFrame f = w.step();
  EXPECT_TRUE(f.respawn_pressed);
  EXPECT_FALSE(w.touch.latch[L]);
  EXPECT_FALSE(w.touch.latch[R]);
  EXPECT_TRUE(w.touch._forced[L].empty() && w.touch._forced[R].empty());
  const ClimbInputFrame g = w.step();
  EXPECT_FALSE(g.grab_left);
  EXPECT_FALSE(g.grab_right);
  // A respawn from elsewhere (a fall below the world) frees them too.
  w.tap(L);
  w.step();
  ASSERT_TRUE(w.touch.latch[L]);
  w.climber->respawn();
  EXPECT_FALSE(w.touch.latch[L]);
}

TEST_F(TouchInputTest, InFlightBothFreeHandsCatchAHoldInReachAfterMoreThanEightyMilliseconds) {
  TouchWorld fresh;  // floating is flying: the climber is AIRBORNE from its first tick
  fresh.hold(fresh.center() + Vector3(-0.1f, 0.5f, -0.3f));
  std::vector<bool> latched;
  float attempt = 0.0f;
  for (int i = 0; i < 6; ++i) {
    fresh.step();
    latched.push_back(fresh.touch.latch[L] && fresh.touch.latch[R]);
    if (i == 4) attempt = fresh.touch._try[L];
  }
  // 4 ticks = 0.067 s, 5 ticks = 0.083 s.
  EXPECT_EQ(latched, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_FLOAT_EQ(attempt, TouchInput::AIR_TRY);
  EXPECT_TRUE(fresh.step_until_gripped(L));
  EXPECT_TRUE(fresh.step_until_gripped(R));
}

TEST_F(TouchInputTest, WithoutTheEasyDifficultyThereIsNoCatchAndNoMagnet) {
  for (const int level : {Difficulty::NORMAL, Difficulty::EASY}) {
    SCOPED_TRACE(level);
    Difficulty::set_level_raw(level);
    TouchWorld w;
    const Hold* near_hold = w.hold(w.center() + Vector3(-0.1f, 0.5f, -0.3f));
    const bool easy = level == Difficulty::EASY;
    // In flight before the catch: the magnet pulls toward the air target.
    const ClimbInputFrame f = w.step();
    EXPECT_EQ(f.assist, easy);
    EXPECT_EQ(f.magnet, easy);
    if (easy) {
      EXPECT_EQ(w.touch.air_target.collider.get(), near_hold);
      EXPECT_EQ(f.magnet_point, w.touch.air_target.point);
    } else {
      EXPECT_TRUE(w.touch.air_target.empty());
    }
    w.steps(20);
    EXPECT_EQ(w.touch.latch[L], easy);
    EXPECT_EQ(w.gripped(L), easy);
  }
}

TEST_F(TouchInputTest, TheAimRayStartsJustBeforeTheChosenHoldAndHitsIt) {
  FloatWorld w;
  ClimbInputFrame base;
  base.look_origin = Vector3(0.0f, 2.0f, 4.0f);
  base.look_dir = Vector3(0.0f, 0.0f, -1.0f);
  const ClimbInputFrame f = w.step(base);
  ASSERT_EQ(w.touch.target.collider.get(), w.h);
  const Vector3 p = w.touch.target.point;
  const Vector3 c = w.center();
  EXPECT_NEAR(glm::length(f.look_dir), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(f.look_origin + f.look_dir * 0.3f, p), 0.0f, 1e-3f);
  EXPECT_GT(glm::dot(f.look_dir, glm::normalize(p - c)), 0.9999f);
  EXPECT_TRUE(w.climber->aim_hit_hold);
  EXPECT_EQ(w.climber->aim_collider.get(), w.h);
}

TEST_F(TouchInputTest, PullingAndHoistingFollowTheStickUp) {
  {
    SCOPED_TRACE("hanging in the air");
    TouchWorld w(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    w.hold(w.center() + Vector3(-0.1f, 0.5f, -0.3f));
    w.tap(L);
    ASSERT_TRUE(w.step_until_gripped(L, 20));
    w.steps(20);
    w.touch.stick = Vector2(0.0f, 0.5f);
    EXPECT_FALSE(w.step().pull);
    w.touch.stick = Vector2(0.0f, 0.6f);
    EXPECT_TRUE(w.step().pull);
    ClimbInputFrame base;
    base.pull = true;
    w.touch.stick = Vector2(0.0f);
    EXPECT_TRUE(w.step(base).pull) << "the keyboard's pull passes";
  }
  for (const bool car : {true, false}) {
    SCOPED_TRACE(car ? "standing in a car with a chain" : "standing on a plain moving floor");
    TouchWorld w(Vector3(0.0f, 0.95f, 0.0f), 1.0f);
    MechBody* floor = HoldWall::mech_body(w.scene.root(), Vector3(0.0f, -0.5f, 0.0f), Vector3(4.0f, 1.0f, 4.0f));
    if (car) floor->set_meta("hoist_car", true);
    w.steps(30);
    ASSERT_TRUE(w.climber->grounded);
    w.hold(w.center() + Vector3(-0.1f, 0.5f, -0.3f));
    w.tap(L);
    ASSERT_TRUE(w.step_until_gripped(L, 20));
    w.touch.stick = Vector2(0.0f, 0.8f);
    const ClimbInputFrame f = w.step();
    EXPECT_EQ(f.pull, car);
    EXPECT_EQ(glm::length(f.move_world) < 1e-6f, car);
  }
}

// A block whose face looks along +z at z = -1 with its top at 2 m, a jug on its lip, and the
// climber floating in front of it with the left hand on the jug.
struct LedgeWorld : TouchWorld {
  LedgeWorld() : TouchWorld(Vector3(0.0f, 1.1f, -0.6f)) {
    HoldWall::rock(scene.root(), Vector3(0.0f, 1.0f, -2.0f), Vector3(4.0f, 2.0f, 2.0f));
    jug = hold(Vector3(0.0f, 1.94f, -0.94f));
    step();
    tap(L);
  }
  Hold* jug = nullptr;
};

TEST_F(TouchInputTest, HoldingTheStickUpAtALedgeMantlesAfterAThirdOfASecond) {
  LedgeWorld w;
  ASSERT_TRUE(w.step_until_gripped(L));
  w.step();
  ASSERT_TRUE(w.climber->can_mantle);
  EXPECT_EQ(w.touch.jump_label(), "Вылезти");
  // Pushed up, let go early, pushed again: the hold time starts over.
  const auto hold_up = [&](int ticks) {
    int jump_at = -1;
    for (int i = 1; i <= ticks && jump_at < 0; ++i)
      if (w.step().jump_pressed) jump_at = i;
    return jump_at;
  };
  w.touch.stick = Vector2(0.0f, 0.7f);
  EXPECT_EQ(hold_up(15), -1);
  w.touch.stick = Vector2(0.0f, 0.5f);  // up, but not enough for a mantle
  EXPECT_EQ(hold_up(5), -1);
  EXPECT_FLOAT_EQ(w.touch._mantle_hold, 0.0f);
  w.touch.stick = Vector2(0.0f, 0.7f);
  const int at = hold_up(30);
  EXPECT_GE(at, 21);  // 0.35 s
  EXPECT_LE(at, 22);
  EXPECT_FALSE(w.touch.latch[L]) << "a mantle drops both hands";
  EXPECT_FALSE(w.touch.latch[R]);
  w.touch.stick = Vector2(0.0f);
  w.steps(60);
  EXPECT_NE(std::find(w.events.begin(), w.events.end(), "jumped 3"), w.events.end());
  EXPECT_GT(w.climber->global_position().y, 2.0f) << "on the ledge";
}

TEST_F(TouchInputTest, TheJumpLabelFollowsItsOrderOfPrecedence) {
  struct Case {
    bool gripping, mantle, feet, grounded;
    const char* label;
  };
  const Case cases[] = {
      {true, true, true, true, "Вылезти"},    {true, false, true, true, "Толчок"},
      {true, false, false, false, "Рывок"},   {true, false, false, true, "Прыжок"},
      {false, true, true, false, "Прыжок"},
  };
  TouchWorld w;
  Hold* jug = w.hold(w.center() + Vector3(-0.1f, 0.5f, -0.3f));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    HandGrip& h = w.climber->hands[L];
    if (k.gripping)
      h.attach(jug, jug->global_position(), Vector3(0.0f, 0.0f, 1.0f), 0.68f);
    else
      h.detach();
    w.climber->can_mantle = k.mantle;
    w.climber->feet_planted = k.feet;
    w.climber->grounded = k.grounded;
    EXPECT_EQ(w.touch.jump_label(), k.label);
  }
}

TEST_F(TouchInputTest, FreeSideAndTheShownTargetFollowTheHands) {
  FloatWorld w;
  EXPECT_EQ(w.touch.free_side(), -1);
  EXPECT_EQ(w.touch.display_target().collider.get(), w.h);
  w.grip_h();
  EXPECT_EQ(w.touch.free_side(), R);
  // The right hand tapped with the stick toward H2 is forced there; with the stick back at
  // rest the tick's best is H again, but the reaching hand's target is the one shown.
  w.touch.stick = Vector2(1.0f, 0.0f);
  w.tap(R);
  w.touch.process(ClimbInputFrame());
  ASSERT_EQ(w.touch._forced[R].collider.get(), w.h2);
  w.touch.stick = Vector2(0.0f);
  w.touch.process(ClimbInputFrame());
  ASSERT_FALSE(w.gripped(R));
  EXPECT_EQ(w.touch.target.collider.get(), w.h);
  EXPECT_EQ(w.touch.display_target().collider.get(), w.h2);
  ASSERT_TRUE(w.step_until_gripped(R));
  EXPECT_EQ(w.touch.free_side(), -1);
  EXPECT_EQ(w.touch.display_target().collider.get(), w.touch.target.collider.get());
}

TEST_F(TouchInputTest, TheChalkButtonGlowsWhenAFreeHandCouldHelpAGrippingOne) {
  FloatWorld w;
  w.grip_h();
  HandGrip& free_hand = w.climber->hands[R];
  HandGrip& holder = w.climber->hands[L];
  free_hand.chalk = 0.2f;
  holder.strength = 100.0f;
  EXPECT_FALSE(w.touch.chalk_wanted()) << "the gripping hand is fine";
  holder.strength = 50.0f;
  EXPECT_TRUE(w.touch.chalk_wanted()) << "weak";
  holder.strength = 100.0f;
  holder.wet = 0.4f;
  EXPECT_TRUE(w.touch.chalk_wanted()) << "wet";
  holder.wet = 0.0f;
  holder.slip = 0.2f;
  EXPECT_TRUE(w.touch.chalk_wanted()) << "slipping";
  holder.slip = 0.0f;
  holder.surface = static_cast<int>(Hold::Surface::SLOPER);
  EXPECT_TRUE(w.touch.chalk_wanted()) << "on a sloper";
  free_hand.chalk = 0.6f;
  EXPECT_FALSE(w.touch.chalk_wanted()) << "the free hand is chalked enough";
  free_hand.chalk = 0.2f;
  free_hand.chalk_timer = 0.3f;
  EXPECT_FALSE(w.touch.chalk_wanted()) << "already chalking";
}

TEST_F(TouchInputTest, TheClipButtonGlowsNearABelayRingUnlessAirborne) {
  TouchWorld w;
  auto* rope = w.scene.root()->add_child(std::make_unique<BelayRope>());
  rope->climber = w.climber;
  w.climber->tether = rope;
  auto* ring = w.scene.root()->add_child(std::make_unique<BelayRing>());
  ring->set_position(w.climber->global_position() + Vector3(5.0f, 0.0f, 0.0f));
  w.step();
  EXPECT_FALSE(w.touch.clip_wanted());
  ring->set_position(w.climber->global_position() + Vector3(0.0f, 0.4f, -0.3f));
  ASSERT_NE(rope->nearest_ring_in_reach(), nullptr);
  w.climber->state = Climber::AIRBORNE;
  EXPECT_FALSE(w.touch.clip_wanted());
  w.climber->state = Climber::HANGING;
  EXPECT_TRUE(w.touch.clip_wanted());
}

TEST_F(TouchInputTest, ATuckHintOnAHeldHookTucksTheLegs) {
  FloatWorld w;
  w.grip_h();
  EXPECT_FALSE(w.step().tuck);
  w.h->set_meta("tuck_hint", true);
  EXPECT_TRUE(w.step().tuck);
  ClimbInputFrame base;
  base.tuck = true;
  w.h->remove_meta("tuck_hint");
  EXPECT_TRUE(w.step(base).tuck) << "the keyboard's tuck passes";
}

TEST_F(TouchInputTest, AJumpWhileHangingSearchesFarAheadAndAimsTheDynoThere) {
  TouchWorld w(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
  w.hold(w.center() + Vector3(-0.1f, 0.5f, -0.3f));
  w.tap(L);
  ASSERT_TRUE(w.step_until_gripped(L, 20));
  w.tap(R);
  ASSERT_TRUE(w.step_until_gripped(R, 30));
  w.steps(60);  // settle hanging
  ASSERT_EQ(w.climber->state, Climber::HANGING);
  // Up and ahead of the hands, out of the everyday search's range; one more hold beside the
  // hands (within 0.45 m of the anchors: ignored).
  const Vector3 anchor = w.hand(L).anchor_world;
  Hold* high = w.hold(anchor + Vector3(0.0f, 0.7f, -0.35f));
  w.hold(anchor + Vector3(0.3f, 0.2f, 0.0f));
  w.tap(TouchInput::JUMP);
  const ClimbInputFrame f = w.touch.process(ClimbInputFrame());
  EXPECT_TRUE(f.jump_pressed);
  ASSERT_EQ(w.touch.air_target.collider.get(), high);
  EXPECT_EQ(f.look_dir, w.touch._dyno_aim(w.touch.air_target.point));
  EXPECT_EQ(f.look_origin, w.center());
  EXPECT_TRUE(w.touch.latch[L] && w.touch.latch[R]);
  EXPECT_FLOAT_EQ(w.touch._try[L], 0.0f);
  EXPECT_EQ(w.touch._released.size(), 2u);
  w.climber->push_input(f);
  w.scene.ticks(1);
  EXPECT_NE(std::find(w.events.begin(), w.events.end(), "jumped 2"), w.events.end());
  // The latched hands catch the high hold in flight.
  bool caught = false;
  for (int i = 0; i < 60 && !caught; ++i) {
    w.step();
    caught = (w.gripped(L) && w.hand(L).body.get() == high) || (w.gripped(R) && w.hand(R).body.get() == high);
  }
  EXPECT_TRUE(caught);
}

}  // namespace
}  // namespace tez::test

namespace tez::test {
namespace {

TEST_F(TouchInputTest, AForcedHoldThatBrokeAwayNoLongerSteersTheAimButTheLatchStays) {
  FloatWorld w;
  // The left hand reaches for H2 (stick right), but H2 breaks before the hand gets there.
  w.touch.stick = Vector2(1.0f, 0.0f);
  w.tap(L);
  ClimbInputFrame f = w.touch.process(ClimbInputFrame());
  ASSERT_EQ(w.touch._forced[L].collider.get(), w.h2);
  EXPECT_GT(glm::dot(f.look_dir, glm::normalize(w.touch._forced[L].point - w.center())), 0.9999f);
  w.h2->set_hold_enabled(false);
  w.touch.stick = Vector2(0.0f);
  f = w.touch.process(ClimbInputFrame());
  EXPECT_TRUE(w.touch.latch[L]);
  EXPECT_FALSE(w.touch._valid(w.touch._forced[L]));
  ASSERT_EQ(w.touch.target.collider.get(), w.h);
  EXPECT_GT(glm::dot(f.look_dir, glm::normalize(w.touch.target.point - w.center())), 0.9999f) << "aims at H now";
}

TEST_F(TouchInputTest, TheCameraIsFocusedOnTheShownTarget) {
  FloatWorld w;
  auto* rig = w.scene.root()->add_child(std::make_unique<OrbitCamera>());
  rig->set_target(w.climber);
  w.touch.camera_rig = rig;
  w.step();
  EXPECT_TRUE(rig->focus_valid);
  EXPECT_EQ(rig->focus_point, w.touch.display_target().point);
  w.h->set_hold_enabled(false);
  w.h2->set_hold_enabled(false);
  w.step();
  EXPECT_FALSE(rig->focus_valid);
}

TEST_F(TouchInputTest, OnTheWallTheFeetStepTowardAFarTargetButNoHigherThanTheHands) {
  // A wall face at z = -0.45 in front of the climber, one jug in reach and one far above.
  TouchWorld w(Vector3(0.0f, 1.0f, 0.0f));
  HoldWall::rock(w.scene.root(), Vector3(0.0f, 2.0f, -1.0f), Vector3(4.0f, 4.0f, 1.1f));
  Hold* jug = w.hold(Vector3(-0.1f, 1.55f, -0.4f));
  w.step();
  w.tap(L);
  ASSERT_TRUE(w.step_until_gripped(L));
  ASSERT_EQ(w.hand(L).body.get(), jug);
  w.step();
  ASSERT_TRUE(w.climber->feet_planted);
  const Vector3 n = w.climber->wall_normal;

  // The right hand latched toward a hold beyond the arm: with the stick idle the feet step up.
  Hold* far = w.hold(Vector3(0.3f, 2.6f, -0.4f));
  TouchInput::Target t;
  t.found = true;
  t.collider = far;
  t.point = far->global_position();
  w.touch.latch[R] = true;
  w.touch._forced[R] = t;
  ClimbInputFrame f = w.touch.process(ClimbInputFrame());
  EXPECT_GT(-glm::dot(f.move_world, n), 0.5f) << "stepping up the wall";
  EXPECT_GT(f.move_world.x, 0.0f) << "and toward the target's side";

  // With the centre as high as the hand, nothing steps into the wall.
  w.climber->set_position(Vector3(0.0f, 1.5f, 0.0f));
  f = w.touch.process(ClimbInputFrame());
  EXPECT_LE(-glm::dot(f.move_world, n), 1e-5f);
}

}  // namespace
}  // namespace tez::test

namespace tez::test {
namespace {

TEST_F(TouchInputTest, OnlyTheCurrentClimbersRespawnFreesTheHands) {
  FloatWorld w;
  w.step();
  auto made = std::make_unique<Climber>();
  made->config.gravity_scale = 0.0f;
  made->set_position(Vector3(3.0f, 1.0f, 0.0f));
  Climber* other = w.scene.root()->add_child(std::move(made));
  w.touch.climber = other;
  w.touch.process(ClimbInputFrame());
  w.tap(L);
  w.touch.process(ClimbInputFrame());
  ASSERT_TRUE(w.touch.latch[L]);
  w.climber->respawn();
  EXPECT_TRUE(w.touch.latch[L]) << "the first climber is no longer ours";
  other->respawn();
  EXPECT_FALSE(w.touch.latch[L]);
}

}  // namespace
}  // namespace tez::test
