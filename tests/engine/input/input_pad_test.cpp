// Gamepads through SDL's virtual game controllers: connection and device numbers, axes,
// triggers and dead zones, direct reading, the binding strip and restore, rumble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/event_pump.h"
#include "engine/scene/scene_tree.h"
#include "tests/engine/input/game_bindings.h"
#include "tests/engine/input/sdl_session.h"
#include "tests/support/virtual_pad.h"

namespace {

using eng::Input;
using eng::InputBinding;
using eng::PadAxis;
using eng::PadButton;

// The rumble callback records its last call here, so a test can see what reached the device. These
// outlive a single test, so the counter has to be reset before counting.
int g_rumble_calls = 0;
Uint16 g_rumble_low = 0;
Uint16 g_rumble_high = 0;

// Returning 0 reports success to SDL.
int rumble(void*, Uint16 lo, Uint16 hi) {
  ++g_rumble_calls;
  g_rumble_low = lo;
  g_rumble_high = hi;
  return 0;
}

struct VirtualPad : tez::test::VirtualPad {
  explicit VirtualPad(const char* name) : tez::test::VirtualPad(name, rumble) {}
};

// Runs a real event pump and input service inside a scene tree, so a change on a virtual pad
// travels through SDL's event queue to the actions. The tree takes ownership of both services; the
// pointers kept here only borrow them.
class InputPads : public test_input::SdlSession {
 protected:
  void SetUp() override {
    SdlSession::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // services would be built on a failed session.
    if (HasFatalFailure()) return;
    pump = tree.add_service(std::make_unique<eng::EventPump>());
    input = tree.add_service(std::make_unique<Input>(&tree));
    input->set_map(test_input::game_bindings());
    input->listen(*pump);
  }
  // Polls events and runs one tick, as one rendered frame with one tick does.
  void frame() {
    // Polling comes first so that this tick already sees the new events; a just-pressed or
    // just-released check after frame() refers to them.
    pump->poll();
    tree.tick();
  }
  eng::SceneTree tree;
  eng::EventPump* pump = nullptr;
  Input* input = nullptr;
};

TEST_F(InputPads, DevicesGetTheLowestFreeNumberWithTheirNames) {
  std::vector<std::pair<int, bool>> changes;
  input->pad_connection_changed.connect([&](int d, bool c) { changes.emplace_back(d, c); });
  // Held by pointer so that it can be unplugged in the middle of the test.
  auto first = std::make_unique<VirtualPad>("Pad One");
  VirtualPad second("Pad Two");
  ASSERT_TRUE(first->joystick && second.joystick);
  frame();
  EXPECT_EQ(input->connected_pads(), (std::vector<int>{0, 1}));
  EXPECT_EQ(input->pad_name(0), "Pad One");
  EXPECT_EQ(input->pad_name(1), "Pad Two");
  EXPECT_EQ(input->pad_name(5), "");
  first.reset();
  frame();
  // The remaining pad keeps number 1 rather than moving down, which leaves 0 free for the next
  // pad.
  EXPECT_EQ(input->connected_pads(), (std::vector<int>{1}));
  VirtualPad third("Pad Three");
  frame();
  EXPECT_EQ(input->pad_name(0), "Pad Three");
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {0, false}, {0, true}}));
}

TEST_F(InputPads, SticksAndTriggersPassTheirActionsDeadZones) {
  VirtualPad pad("Pad");
  frame();
  ASSERT_TRUE(input->is_pad_connected(0));
  EXPECT_FLOAT_EQ(input->pad_axis(0, PadAxis::TRIGGER_LEFT), 0.0f);  // released at rest
  EXPECT_FALSE(input->is_action_pressed("grab_left"));
  struct Case {
    PadAxis axis;
    float value;
    const char* action;
    bool held;
    float strength;  // past the dead zone, rescaled
  };
  // Strength is (value - dead zone) / (1 - dead zone): -0.9 on the stick gives 0.7 / 0.8 = 0.875,
  // and a trigger at 0.45 gives 0.05 / 0.6 = 0.0833. A trigger exactly at 0.4 is not yet held.
  const std::vector<Case> cases = {
      {PadAxis::LEFT_X, 0.19f, "move_right", false, 0.0f},
      {PadAxis::LEFT_X, 0.6f, "move_right", true, 0.5f},  // (0.6 - 0.2) / 0.8
      {PadAxis::LEFT_X, -1.0f, "move_left", true, 1.0f},
      {PadAxis::LEFT_Y, -0.9f, "move_forward", true, 0.875f},
      {PadAxis::TRIGGER_LEFT, 0.4f, "grab_left", false, 0.0f},
      {PadAxis::TRIGGER_LEFT, 0.45f, "grab_left", true, 0.0833f},
      {PadAxis::TRIGGER_RIGHT, 1.0f, "grab_right", true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.value));
    pad.axis(c.axis, c.value);
    frame();
    EXPECT_NEAR(input->pad_axis(0, c.axis), c.value, 1e-4f);
    EXPECT_EQ(input->is_action_pressed(c.action), c.held);
    EXPECT_NEAR(input->action_strength(c.action), c.strength, 1e-3f);
    // Back to rest, so that the next row starts with nothing held.
    pad.axis(c.axis, 0.0f);
    frame();
    EXPECT_FALSE(input->is_action_pressed(c.action));
  }
  // Two sticks' worth of move: a radial dead zone, then length at most 1.
  pad.axis(PadAxis::LEFT_X, 0.12f);
  pad.axis(PadAxis::LEFT_Y, -0.12f);  // length 0.17: inside the dead zone
  frame();
  EXPECT_EQ(input->vector("move_left", "move_right", "move_back", "move_forward"), glm::vec2(0.0f));
  pad.axis(PadAxis::LEFT_X, 1.0f);
  pad.axis(PadAxis::LEFT_Y, -1.0f);
  frame();
  // Pushing the stick up reads as -1 on LEFT_Y, which is move_forward, passed last as the positive
  // y. The raw (1, 1) has length 1.414 and is scaled to length 1, hence 0.7071 each.
  const glm::vec2 full = input->vector("move_left", "move_right", "move_back", "move_forward");
  EXPECT_NEAR(full.x, 0.7071f, 1e-3f);
  EXPECT_NEAR(full.y, 0.7071f, 1e-3f);
}

TEST_F(InputPads, ButtonsPressOnceAndBindingsMayNameOneDevice) {
  VirtualPad one("One");
  VirtualPad two("Two");
  frame();
  input->map().add_action("only_second", 0.5f);
  // The last argument limits the binding to device 1, so START on the first pad triggers "pause",
  // which accepts any pad, but not this action.
  input->map().add_event("only_second", InputBinding::pad_button(PadButton::START, 1));
  one.button(PadButton::START, true);
  one.button(PadButton::A, true);
  frame();
  EXPECT_TRUE(input->is_action_just_pressed("pause"));
  EXPECT_TRUE(input->is_action_just_pressed("jump"));
  EXPECT_FALSE(input->is_action_pressed("only_second"));
  EXPECT_TRUE(input->pad_button(0, PadButton::A));
  EXPECT_FALSE(input->pad_button(1, PadButton::A));
  frame();
  EXPECT_FALSE(input->is_action_just_pressed("jump"));  // holding A is one press
  EXPECT_TRUE(input->is_action_pressed("jump"));
  two.button(PadButton::START, true);
  frame();
  EXPECT_TRUE(input->is_action_just_pressed("only_second"));
}

TEST_F(InputPads, SplitScreenStripsGamepadEventsAndPutsThemBack) {
  VirtualPad pad("Pad");
  frame();
  pad.axis(PadAxis::TRIGGER_LEFT, 1.0f);
  frame();
  ASSERT_TRUE(input->is_action_pressed("grab_left"));
  EXPECT_EQ(input->map().gamepad_events("jump"), (std::vector<InputBinding>{InputBinding::pad_button(PadButton::A)}));
  EXPECT_EQ(input->map().gamepad_events("move_forward"),
            (std::vector<InputBinding>{InputBinding::pad_axis(PadAxis::LEFT_Y, -1)}));

  // The taken bindings exist only in this backup until they are restored below.
  eng::InputMap::Backup backup = input->map().take_gamepad_events();
  // The trigger is still physically down, but its action has lost the binding, so this tick
  // reports a release.
  frame();
  // The shared actions now answer keyboard and mouse only; the pad is still read directly.
  EXPECT_TRUE(input->is_action_just_released("grab_left"));
  EXPECT_FLOAT_EQ(input->pad_axis(0, PadAxis::TRIGGER_LEFT), 1.0f);
  for (const auto& a : input->map().actions()) EXPECT_TRUE(input->map().gamepad_events(a.name).empty()) << a.name;
  EXPECT_EQ(input->map().events("jump").size(), 1u);  // Space stays
  for (const auto& [name, list] : backup) EXPECT_NE(name, "emote");  // no gamepad event to take
  // A stays down from here on, which the check after the restore relies on.
  pad.button(PadButton::A, true);
  frame();
  EXPECT_FALSE(input->is_action_pressed("jump"));
  input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, true));
  frame();
  EXPECT_TRUE(input->is_action_just_pressed("grab_left"));
  // Let go before the restore, so that the trigger alone can account for "grab_left" being held
  // afterwards.
  input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, false));

  // Restoring skips actions that are gone and doubles nothing.
  input->map().erase_action("team_warp");
  const int restored = input->map().restore_events(backup);
  int taken = 0;
  for (const auto& [name, list] : backup) taken += static_cast<int>(list.size());
  // The erased "team_warp" had one gamepad binding, DPAD_UP, so exactly one event finds no action
  // to return to.
  EXPECT_EQ(restored, taken - 1);
  // A second restore adds nothing because the events are already bound.
  EXPECT_EQ(input->map().restore_events(backup), 0);
  frame();
  EXPECT_TRUE(input->is_action_pressed("grab_left"));  // the trigger is still down
  // A has been held since before the restore; regaining the binding makes it count as a new press
  // on this tick.
  EXPECT_TRUE(input->is_action_just_pressed("jump"));
  EXPECT_EQ(input->map().gamepad_events("pause"), (std::vector<InputBinding>{InputBinding::pad_button(PadButton::START)}));
}

TEST_F(InputPads, RumbleReachesTheDeviceAndDisconnectLetsItsButtonsGo) {
  auto pad = std::make_unique<VirtualPad>("Pad");
  frame();
  g_rumble_calls = 0;
  EXPECT_TRUE(input->vibrate_pad(0, 0.5f, 1.0f, 100));
  EXPECT_EQ(g_rumble_calls, 1);
  // Half of 65535 is 32767.5, so the tolerance of 1 accepts rounding either way.
  EXPECT_NEAR(g_rumble_low, 32767, 1);
  EXPECT_EQ(g_rumble_high, 65535);
  // No pad has number 3, so the request reports failure.
  EXPECT_FALSE(input->vibrate_pad(3, 1.0f, 1.0f, 100));
  pad->button(PadButton::X, true);
  frame();
  EXPECT_TRUE(input->is_action_pressed("tuck_legs"));
  // Unplugged with X still down: no button-up is sent by the test, yet the action must be released
  // and the axes must read zero, or it would stay stuck.
  pad.reset();
  frame();
  EXPECT_FALSE(input->is_pad_connected(0));
  EXPECT_TRUE(input->is_action_just_released("tuck_legs"));
  EXPECT_FLOAT_EQ(input->pad_axis(0, PadAxis::LEFT_X), 0.0f);
}

}  // namespace
