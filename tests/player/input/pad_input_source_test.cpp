// The gamepad source of a split-screen player, fed through the input service from a virtual
// controller: the stick's and triggers' thresholds, one press per push, the signal buttons in
// one tick, Start asking the game for its pause menu after the tick, the move turned by the
// camera, and a climber that keeps holding on while its gamepad is unplugged.
#include "player/input/pad_input_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/event_pump.h"
#include "game/i_game_flow.h"
#include "tests/support/rig_fixture.h"
#include "tests/support/virtual_pad.h"

namespace tez::test {
namespace {

using eng::InputEvent;
using eng::PadAxis;
using eng::PadButton;

// Stands in for the game at the other end of the Start button. It joins the game's group on
// entering the tree, since the source is never given a pointer to it.
class PauseRecorder : public eng::Node, public IGameFlow {
 public:
  PauseRecorder() : eng::Node("Game") {}
  void _enter_tree() override { add_to_group(IGameFlow::GROUP); }
  bool menu_available() const override { return true; }
  void open_camps_menu(std::string_view) override {}
  // The name arrives as a string_view and is stored as a string, so the record stays valid after
  // the caller's text is gone.
  void open_pause_menu(std::string_view screen) override { screens.emplace_back(screen); }
  std::vector<std::string> screens;
};

class PadInputSourceTest : public RigFixture {
 public:
  static constexpr Uint32 SDL_PARTS = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

  void SetUp() override {
    // The last argument 0 keeps a driver that the environment already names. The variable has to
    // be set before SDL's video part starts, because the driver is chosen then.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_PARTS), 0) << SDL_GetError();
    // Drops events queued during start-up, so that the first poll below delivers the arrival of
    // the virtual pad and nothing older.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    RigFixture::SetUp();
    pump = scene.tree.add_service(std::make_unique<eng::EventPump>());
    // The service has to listen before the pad is created and polled, or it would miss the
    // connection and slot 0 would stay empty.
    input->listen(*pump);
    spawn();
    root->use_local_input = false;  // the test samples the gamepad source itself
    pad = std::make_unique<VirtualPad>("Pad");
    ASSERT_TRUE(pad->joystick) << SDL_GetError();
    pump->poll();
    ASSERT_TRUE(input->is_pad_connected(0));
    // The root owns the node from here on; the member is a plain pointer that is valid while the
    // rig lives.
    source = root->add_child(std::make_unique<PadInputSource>("PadSource"));
    source->setup(climber, rig);
  }
  void TearDown() override {
    // The pad goes first, while SDL is still running, then the scene with its pump, and SDL last.
    pad.reset();
    RigFixture::TearDown();
    SDL_QuitSubSystem(SDL_PARTS);
    SDL_Quit();
  }

  // Control values are fed straight to the input service as device 0. The virtual pad itself
  // supplies only the connection, so unplugging it is a separate step from moving a control.
  void axis(PadAxis a, float value) { input->feed_event(InputEvent::make_pad_axis(0, a, value)); }
  void button(PadButton b, bool down) { input->feed_event(InputEvent::make_pad_button(0, b, down)); }
  // One physics tick and the frame the source makes in it.
  ClimbInputFrame step() {
    // Polling comes first, so a pad plugged in or pulled out since the last step is known before
    // the tick and the sample. The sample comes after the tick, so anything the source defers runs
    // in the following tick.
    pump->poll();
    scene.ticks(1);
    return source->sample();
  }

  eng::EventPump* pump = nullptr;
  std::unique_ptr<VirtualPad> pad;
  // Hides the rig fixture's member of the same name, which is the keyboard source.
  PadInputSource* source = nullptr;
};

TEST_F(PadInputSourceTest, TheStickAndTriggersActOnlyPastTheirThresholds) {
  struct Case {
    PadAxis axis;
    float value;
    eng::Vector2 move;
    bool left, right;
  };
  // The pairs sit close around each limit: the stick is ignored at 0.19 and passes at 0.21,
  // unscaled. A trigger at exactly 0.4 is still off and 0.41 is on, so the comparison is strict.
  const std::vector<Case> cases = {
      {PadAxis::LEFT_X, 0.19f, {0.0f, 0.0f}, false, false},
      {PadAxis::LEFT_X, 0.21f, {0.21f, 0.0f}, false, false},
      {PadAxis::LEFT_Y, -0.6f, {0.0f, 0.6f}, false, false},  // pushed forward reads positive
      {PadAxis::LEFT_Y, 1.0f, {0.0f, -1.0f}, false, false},
      {PadAxis::TRIGGER_LEFT, 0.4f, {0.0f, 0.0f}, false, false},
      {PadAxis::TRIGGER_LEFT, 0.41f, {0.0f, 0.0f}, true, false},
      {PadAxis::TRIGGER_RIGHT, 0.4f, {0.0f, 0.0f}, false, false},
      {PadAxis::TRIGGER_RIGHT, 1.0f, {0.0f, 0.0f}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.axis)) + " at " + std::to_string(c.value));
    axis(c.axis, c.value);
    const ClimbInputFrame f = step();
    EXPECT_NEAR(f.move.x, c.move.x, 1e-5f);
    EXPECT_NEAR(f.move.y, c.move.y, 1e-5f);
    EXPECT_EQ(f.grab_left, c.left);
    EXPECT_EQ(f.grab_right, c.right);
    // Puts the axis back to rest, or its value would add to the next case, which may use another
    // axis.
    axis(c.axis, 0.0f);
  }
  // A diagonal full push is no longer than 1, and the camera's yaw turns it into the world:
  // forward with the camera looking along -x is -x.
  rig->yaw = 1.5707963f;
  // Both axes full give a raw length of about 1.41, which has to come out as 1.
  axis(PadAxis::LEFT_X, 1.0f);
  axis(PadAxis::LEFT_Y, -1.0f);
  ClimbInputFrame f = step();
  EXPECT_NEAR(glm::length(f.move), 1.0f, 1e-5f);
  // Only the forward push is left. Forward is (-sin yaw, 0, -cos yaw), which at a quarter turn is
  // (-1, 0, 0).
  axis(PadAxis::LEFT_X, 0.0f);
  f = step();
  EXPECT_NEAR(f.look_yaw, 1.5707963f, 1e-5f);
  EXPECT_VEC_NEAR(f.move_world, eng::Vector3(-1.0f, 0.0f, 0.0f), 1e-4f);
}

TEST_F(PadInputSourceTest, ButtonsGiveOnePressPerPushAndHeldControlsWhileDown) {
  struct Case {
    PadButton button;
    // A pointer to member lets one loop check a different field of the frame for each button.
    bool ClimbInputFrame::*field;
  };
  const std::vector<Case> presses = {
      {PadButton::A, &ClimbInputFrame::jump_pressed},   {PadButton::BACK, &ClimbInputFrame::respawn_pressed},
      {PadButton::Y, &ClimbInputFrame::chalk_pressed},  {PadButton::B, &ClimbInputFrame::clip_pressed},
      {PadButton::DPAD_UP, &ClimbInputFrame::warp_pressed},
  };
  for (const Case& c : presses) {
    SCOPED_TRACE(static_cast<int>(c.button));
    button(c.button, true);
    std::vector<bool> seen;
    for (int i = 0; i < 3; ++i) seen.push_back(step().*c.field);
    EXPECT_EQ(seen, std::vector<bool>({true, false, false})) << "held down: one press only";
    button(c.button, false);
    // This step also lets the source see the button up, which ends the push.
    EXPECT_FALSE(step().*c.field);
  }
  const std::vector<Case> holds = {
      {PadButton::LEFT_SHOULDER, &ClimbInputFrame::pull},
      {PadButton::RIGHT_SHOULDER, &ClimbInputFrame::pull},
      {PadButton::X, &ClimbInputFrame::tuck},
  };
  for (const Case& c : holds) {
    SCOPED_TRACE(static_cast<int>(c.button));
    button(c.button, true);
    // Two steps in a row separate a held control from a press, which would read false on the
    // second one.
    EXPECT_TRUE(step().*c.field);
    EXPECT_TRUE(step().*c.field);
    button(c.button, false);
    EXPECT_FALSE(step().*c.field);
  }
  const ClimbInputFrame f = step();
  EXPECT_FALSE(f.magnet);
  EXPECT_EQ(f.emote, ClimbInputFrame::EMOTE_NONE);
}

TEST_F(PadInputSourceTest, SignalButtonsInOneTickGivePingThenWaveThenHelp) {
  struct Case {
    std::vector<PadButton> down;
    int emote;
  };
  // Right is ping, left is wave and down is help. When several are pushed in one tick the first in
  // that order wins, whatever order the events came in: left with down gives wave, and all three
  // give ping.
  const std::vector<Case> cases = {
      {{PadButton::DPAD_RIGHT, PadButton::DPAD_LEFT}, ClimbInputFrame::EMOTE_PING},
      {{PadButton::DPAD_LEFT, PadButton::DPAD_DOWN}, ClimbInputFrame::EMOTE_WAVE},
      {{PadButton::DPAD_DOWN}, ClimbInputFrame::EMOTE_HELP},
      {{PadButton::DPAD_RIGHT, PadButton::DPAD_LEFT, PadButton::DPAD_DOWN}, ClimbInputFrame::EMOTE_PING},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    for (PadButton b : cases[i].down) button(b, true);
    EXPECT_EQ(step().emote, cases[i].emote);
    // Every button was sampled: none fires late while it is still held.
    EXPECT_EQ(step().emote, ClimbInputFrame::EMOTE_NONE);
    for (PadButton b : cases[i].down) button(b, false);
    // The source has to sample the buttons up once, or the next case's push of the same button
    // would look like one long hold.
    step();
  }
}

TEST_F(PadInputSourceTest, StartAsksTheGameForItsPauseMenuOncePerPushAfterTheTick) {
  auto* game = scene.root()->add_child(std::make_unique<PauseRecorder>());
  button(PadButton::START, true);
  pump->poll();
  // Sampled directly and not through step(), because step() would hide the moment between the
  // sample and the next tick, which is where the request must still be waiting.
  source->sample();
  EXPECT_TRUE(game->screens.empty()) << "not in the middle of the tick";
  scene.ticks(1);
  EXPECT_EQ(game->screens, std::vector<std::string>({"main"}));
  step();
  step();
  EXPECT_EQ(game->screens.size(), 1u) << "held: no second menu";
  button(PadButton::START, false);
  step();
  button(PadButton::START, true);
  step();
  // step() samples after its tick, so the second push is only noticed at the end of the step
  // above. This extra tick delivers the request.
  scene.ticks(1);
  EXPECT_EQ(game->screens.size(), 2u);
}

TEST_F(PadInputSourceTest, AnUnpluggedGamepadHoldsOnUntilItIsBack) {
  axis(PadAxis::TRIGGER_LEFT, 1.0f);
  axis(PadAxis::TRIGGER_RIGHT, 1.0f);
  axis(PadAxis::LEFT_Y, -1.0f);
  button(PadButton::X, true);
  button(PadButton::LEFT_SHOULDER, true);
  // Kept as a copy, so the frames made while the pad is away can be compared with the last one
  // made while it was connected.
  const ClimbInputFrame before = step();
  ASSERT_TRUE(before.grab_left && before.grab_right && before.tuck && before.pull);

  // Destroying the virtual pad detaches it, and the poll inside the next step() reports that. No
  // control is released by an event first, so the source has to decide what to keep.
  pad.reset();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ClimbInputFrame away = step();
    EXPECT_FALSE(input->is_pad_connected(0));
    EXPECT_TRUE(away.grab_left);
    EXPECT_TRUE(away.grab_right);
    EXPECT_TRUE(away.tuck);
    EXPECT_FLOAT_EQ(away.look_yaw, before.look_yaw);
    EXPECT_VEC_NEAR(away.look_dir, before.look_dir, 1e-6f);
    // Only what keeps the climber on the wall is held: both grabs, the tuck and the look. Move and
    // pull drop to zero, so it does not wander or climb while nobody is steering.
    EXPECT_EQ(away.move, eng::Vector2(0.0f));
    EXPECT_EQ(away.move_world, eng::Vector3(0.0f));
    EXPECT_FALSE(away.pull);
    EXPECT_FALSE(away.jump_pressed || away.clip_pressed || away.chalk_pressed || away.respawn_pressed);
    // The tick number keeps rising, so these are new frames and not the last one sent again.
    EXPECT_GT(away.tick, before.tick);
  }

  pad = std::make_unique<VirtualPad>("Pad again");  // back, every control at rest
  const ClimbInputFrame back = step();
  ASSERT_TRUE(input->is_pad_connected(0));
  // The triggers were at full when the pad was pulled out. Reading false here shows that neither
  // those old values nor the held grip survive the reconnection.
  EXPECT_FALSE(back.grab_left);
  EXPECT_FALSE(back.tuck);
}

}  // namespace
}  // namespace tez::test
