// The keyboard-and-mouse source through the real input service and the rig that pushes its
// frames: the capture click that never grabs, presses that pass with the pointer released,
// the emote key with its wheel, the move vector, touch mode.
#include "player/input/local_input_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "coop/team.h"
#include "player/i_emote_wheel.h"
#include "tests/support/rig_fixture.h"

namespace tez::test {
namespace {

using eng::Key;
using eng::MouseButton;

using LocalInputSourceTest = RigFixture;

TEST_F(LocalInputSourceTest, TheClickThatCapturesThePointerNeverGrabsAndAHeldGrabNeedsAFreshPress) {
  spawn();
  ASSERT_TRUE(input->is_mouse_captured()) << "the rig captures the pointer when ready";
  // Showing the pointer before a tick is what arms the block: the tick below samples with the
  // pointer free and sets _block_grab_until_release, before any button is down.
  input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);  // a menu was open
  EXPECT_FALSE(tick().grab_left);
  EXPECT_TRUE(source->_block_grab_until_release);

  mouse(MouseButton::LEFT, true);  // the click into the game
  // The press event itself captures the pointer, with no tick in between. By the next sample the
  // pointer is captured and the button is down, which would read as a grab if the flag were not
  // set.
  EXPECT_TRUE(input->is_mouse_captured());
  std::vector<bool> grabs;
  // Three ticks show that the block lasts as long as the button is held, and does not merely
  // swallow the first sample after the capture.
  for (int i = 0; i < 3; ++i) grabs.push_back(tick().grab_left);
  EXPECT_EQ(grabs, std::vector<bool>({false, false, false})) << "held through the capture: no grab";
  mouse(MouseButton::LEFT, false);
  // The flag is cleared by a tick that samples the button up, so this tick has to run between the
  // release and the new press. It yields no grab itself.
  EXPECT_FALSE(tick().grab_left);
  EXPECT_FALSE(source->_block_grab_until_release);
  mouse(MouseButton::LEFT, true);
  EXPECT_TRUE(tick().grab_left) << "a fresh press grabs";
  // The left button is still down from the fresh press, so this also shows that a second hand's
  // press does not disturb the first grab.
  mouse(MouseButton::RIGHT, true);
  const ClimbInputFrame& both = tick();
  EXPECT_TRUE(both.grab_left);
  EXPECT_TRUE(both.grab_right);
}

TEST_F(LocalInputSourceTest, WithThePointerReleasedGrabsAreOffWhileEveryOtherControlPasses) {
  spawn();
  tick();
  mouse(MouseButton::LEFT, true);  // held while captured: no capture click
  mouse(MouseButton::RIGHT, true);
  // Proves that the grab works while the pointer is captured, so the false values further down
  // come from the released pointer and not from the setup.
  EXPECT_TRUE(tick().grab_left);
  // Both halves of the Escape push arrive before a tick, and the pointer is already free when
  // checked: the release happens on the event, not on the next sample.
  key(Key::ESCAPE, true);  // pause releases the pointer
  key(Key::ESCAPE, false);
  EXPECT_FALSE(input->is_mouse_captured());
  for (Key k : {Key::SPACE, Key::C, Key::E, Key::R, Key::T, Key::LSHIFT, Key::Q, Key::W}) key(k, true);
  const ClimbInputFrame& f = tick();
  EXPECT_FALSE(f.grab_left);
  EXPECT_FALSE(f.grab_right);
  EXPECT_TRUE(f.jump_pressed);
  EXPECT_TRUE(f.chalk_pressed);
  EXPECT_TRUE(f.clip_pressed);
  EXPECT_TRUE(f.respawn_pressed);
  EXPECT_TRUE(f.warp_pressed);
  EXPECT_TRUE(f.pull);
  EXPECT_TRUE(f.tuck);
  EXPECT_NEAR(f.move.y, 1.0f, 1e-5f);
  // The keys were not let go. Jump is an edge and reads false on the second tick, while pull is a
  // level and stays true as long as LSHIFT is down.
  const ClimbInputFrame& next = tick();
  EXPECT_FALSE(next.jump_pressed) << "a press shows on one tick only";
  EXPECT_TRUE(next.pull);
}

TEST_F(LocalInputSourceTest, APressHeldFromCodeBetweenTicksIsOneWarpPressOnTheNextTick) {
  spawn();
  // The overlay's warp button holds the action for a few rendered frames that may hold no
  // tick at all, then lets go: the next tick still sees one press, and only one.
  input->action_press("team_warp");
  scene.tree.frame(1.0 / 60.0);
  input->action_release("team_warp");
  scene.tree.frame(1.0 / 60.0);
  int presses = 0;
  // Summing over four ticks catches both failures: 0 would mean that the press was lost because it
  // ended before a tick, and 2 or more that it was repeated.
  for (int i = 0; i < 4; ++i) presses += tick().warp_pressed ? 1 : 0;
  EXPECT_EQ(presses, 1);
}

TEST_F(LocalInputSourceTest, WAndDTogetherGiveLengthOneAndStickForwardWalksAwayFromTheCamera) {
  spawn();
  // A yaw other than zero makes the stick's direction differ from the world direction, so a
  // missing rotation cannot pass unnoticed.
  rig->yaw = 0.7f;
  key(Key::W, true);
  key(Key::D, true);
  const ClimbInputFrame& f = tick();
  // W and D give the raw vector (1, 1) of length about 1.41. It has to be cut back to 1, or
  // walking diagonally would be faster than walking straight.
  EXPECT_NEAR(glm::length(f.move), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(f.move_world), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(f.look_yaw, 0.7f);
  key(Key::D, false);
  const ClimbInputFrame& w = tick();
  // With D up, only forward is left. At yaw 0.7 it points to about (-0.64, 0, -0.76) in the world.
  EXPECT_VEC_NEAR(w.move_world, eng::Vector3(-std::sin(0.7f), 0.0f, -std::cos(0.7f)), 1e-5f);
  EXPECT_VEC_NEAR(w.look_origin, rig->get_look_origin(), 1e-5f);
  EXPECT_VEC_NEAR(w.look_dir, rig->get_look_direction(), 1e-5f);
  // The counter is read after the tick has finished, so it already includes that tick. If it reads
  // 5 here, the frame was stamped 4.
  EXPECT_EQ(w.tick, static_cast<std::int64_t>(scene.tree.physics_frames()) - 1) << "ticks completed before this one";
}

TEST_F(LocalInputSourceTest, WithoutACameraRigTheLookFieldsKeepTheirDefaultsAndMoveIsTakenAtYawZero) {
  spawn();
  source->camera_rig.reset();
  key(Key::A, true);
  const ClimbInputFrame& f = tick();
  // No rig means no look ray: the origin stays at zero and the direction at -z. At yaw zero the
  // stick's left is the world's -x, which is what the A key gives below.
  EXPECT_EQ(f.look_origin, eng::Vector3(0.0f));
  EXPECT_EQ(f.look_dir, eng::Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_VEC_NEAR(f.move_world, eng::Vector3(-1.0f, 0.0f, 0.0f), 1e-5f);
}

// A wheel that records its calls and closes with a preset choice.
class FakeWheel : public eng::Node, public IEmoteWheel {
 public:
  // The tests never hand the wheel to the source, so joining the group is what makes it reachable.
  FakeWheel() : eng::Node("Wheel") { add_to_group(GROUP); }
  void open_wheel() override { log += "open "; }
  int close_wheel() override {
    log += "close ";
    return choice;
  }
  int choice = 2;
  std::string log;
};

TEST_F(LocalInputSourceTest, EmoteKeyTapHoldWheelNumberKeysAndPendingEmotes) {
  // Each step: keys down (+) or up (-) before the tick, the clock (ms) at the tick, and the
  // frame's emote expected.
  struct Step {
    std::vector<std::pair<Key, bool>> keys;
    std::uint64_t ms;
    int emote;
    // Zero leaves pending_emote untouched in that step, because the loop assigns only nonzero
    // values.
    int pending = 0;
  };
  struct Case {
    const char* name;
    int wheel_choice;
    std::vector<Step> steps;
    const char* wheel_log;
  };
  // The hold limit is tested on both sides: with G down at 1000, the tick at 1249 is 249 ms in and
  // the one at 1250 is exactly 250 ms in. A release at 1200 is a 200 ms tap and gives 9, the smart
  // emote, with the wheel log left empty.
  const std::vector<Case> cases = {
      {"a short tap is the smart emote on its release tick",
       2,
       {{{{Key::G, true}}, 1000, 0}, {{}, 1100, 0}, {{{Key::G, false}}, 1200, 9}, {{}, 1300, 0}},
       ""},
      {"held 0.25 s opens the wheel; the release gives its choice",
       2,
       {{{{Key::G, true}}, 1000, 0}, {{}, 1249, 0}, {{}, 1250, 0}, {{}, 1400, 0}, {{{Key::G, false}}, 1500, 2}},
       "open close "},
      {"a wheel choice of none gives no emote",
       0,
       {{{{Key::G, true}}, 1000, 0}, {{}, 1300, 0}, {{{Key::G, false}}, 1400, 0}},
       "open close "},
      {"a wheel choice of none keeps the number key of that tick",
       0,
       {{{{Key::G, true}}, 1000, 0}, {{}, 1300, 0}, {{{Key::G, false}, {Key::NUM_3, true}}, 1400, 3}},
       "open close "},
      {"number keys", 2, {{{{Key::NUM_1, true}}, 0, 1}, {{{Key::NUM_1, false}, {Key::NUM_2, true}}, 10, 2}}, ""},
      {"ping pressed on the tick a tap is released gives smart",
       2,
       {{{{Key::G, true}}, 1000, 0}, {{{Key::G, false}, {Key::NUM_1, true}}, 1100, 9}},
       ""},
      {"a number key wins over a pending emote", 2, {{{{Key::NUM_2, true}}, 0, 2, 3}}, ""},
      {"a pending emote alone", 2, {{{}, 0, 3, 3}, {{}, 10, 0}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new rig, team and wheel in the same world.
    if (root) scene.root()->remove_child(root);
    // The pending emote is static and so outlives the rig of the previous case. Without this reset
    // a leftover could play in the first step of the next one.
    LocalInputSource::pending_emote = 0;
    spawn();
    // Emote keys give nothing without a team, so each case needs one before its first tick.
    auto* team = scene.root()->make_child<Team>();
    auto* wheel = scene.root()->make_child<FakeWheel>();
    wheel->choice = c.wheel_choice;
    std::uint64_t now = 0;
    // The lambda holds now by reference, so assigning now moves the source's clock and no real
    // time has to pass.
    source->clock_msec = [&now] { return now; };
    int i = 0;
    for (const Step& s : c.steps) {
      // Keys, clock and pending emote are all set before the tick, so a single sample sees them
      // together. That is how two keys can compete within one step.
      for (const auto& [k, down] : s.keys) key(k, down);
      now = s.ms;
      if (s.pending) LocalInputSource::pending_emote = s.pending;
      EXPECT_EQ(tick().emote, s.emote) << "step " << i;
      ++i;
    }
    EXPECT_EQ(wheel->log, c.wheel_log);
    // The input service outlives the rig, so a key left down would leak into the next case. Every
    // key a case pressed is let go here, even if a step already did so.
    for (const auto& s : c.steps)
      for (const auto& [k, down] : s.keys)
        if (down) key(k, false);
    tick();
    scene.root()->remove_child(team);
    scene.root()->remove_child(wheel);
  }
}

TEST_F(LocalInputSourceTest, WithoutATeamEmoteKeysDoNothingAndAPendingEmoteIsDropped) {
  spawn();
  std::uint64_t now = 0;
  source->clock_msec = [&now] { return now; };
  LocalInputSource::pending_emote = 2;
  key(Key::G, true);
  key(Key::NUM_1, true);
  EXPECT_EQ(tick().emote, 0);
  // The pending emote is thrown away and not kept, so it cannot play late once a team appears.
  EXPECT_EQ(LocalInputSource::pending_emote, 0);
  now = 2000;
  key(Key::G, false);
  EXPECT_EQ(tick().emote, 0);
  // -1 marks that no press of the emote key is being timed. The key was down for two seconds of
  // clock time, yet neither a wheel choice nor a smart emote came out.
  EXPECT_EQ(source->_emote_down_at, -1.0);
}

TEST_F(LocalInputSourceTest, LosingTheTeamClosesOurOpenWheel) {
  spawn();
  auto* team = scene.root()->make_child<Team>();
  auto* wheel = scene.root()->make_child<FakeWheel>();
  std::uint64_t now = 0;
  source->clock_msec = [&now] { return now; };
  key(Key::G, true);
  tick();
  // The press was sampled at 0 ms, so 400 ms is past the 250 ms hold limit and this tick opens the
  // wheel.
  now = 400;
  tick();
  EXPECT_TRUE(source->_wheel_mine);
  team->queue_free();
  // queue_free only marks the team. Flushing removes it now, so the next sample finds no team
  // while G is still held.
  scene.tree.flush_frees();
  EXPECT_EQ(tick().emote, 0);
  EXPECT_FALSE(source->_wheel_mine);
  // The wheel is closed once, and its choice of 2 is dropped: the frame's emote above is 0.
  EXPECT_EQ(wheel->log, "open close ");
}

TEST_F(LocalInputSourceTest, InTouchModeKeyboardMovePullAndTuckPassButGrabsAreBlocked) {
  spawn();
  TouchMode::set_enabled(true, &scene.tree, false);
  EXPECT_FALSE(input->is_mouse_captured()) << "touch mode shows the pointer";
  EXPECT_TRUE(rig->auto_turn);
  mouse(MouseButton::LEFT, true);
  key(Key::S, true);
  key(Key::LSHIFT, true);
  key(Key::LCTRL, true);
  // Several ticks show that the grab stays blocked for as long as the button is held, while the
  // move and the held keys keep passing.
  for (int i = 0; i < 3; ++i) {
    const ClimbInputFrame& f = tick();
    EXPECT_FALSE(f.grab_left);
    EXPECT_NEAR(f.move.y, -1.0f, 1e-5f);
    EXPECT_TRUE(f.pull);
    EXPECT_TRUE(f.tuck);
  }
  // Touch mode is static state shared with other tests, so it is switched off again. The same call
  // has to undo both effects: the pointer is captured and the camera stops turning by itself.
  TouchMode::set_enabled(false, &scene.tree, false);
  EXPECT_TRUE(input->is_mouse_captured());
  EXPECT_FALSE(rig->auto_turn);
}

}  // namespace
}  // namespace tez::test
