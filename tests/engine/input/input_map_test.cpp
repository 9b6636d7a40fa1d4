#include "engine/input/input_map.h"

#include <gtest/gtest.h>

#include "tests/engine/input/game_bindings.h"

namespace {

using eng::InputBinding;
using eng::InputEvent;
using eng::InputMap;
using eng::Key;
using eng::PadAxis;
using eng::PadButton;

TEST(InputMap, GameTableHoldsEveryActionWithTheKeysTheHelpTextsName) {
  const InputMap map = test_input::game_bindings();
  const char* names[] = {"move_left", "move_right", "move_forward", "move_back", "look_left", "look_right",
                         "look_up", "look_down", "grab_left", "grab_right", "pull_up", "tuck_legs", "jump",
                         "chalk", "clip_rope", "respawn", "team_warp", "emote", "emote_ping", "emote_wave",
                         "emote_help", "pause", "toggle_debug", "toggle_help", "toggle_touch", "ui_accept"};
  EXPECT_EQ(map.actions().size(), std::size(names));
  for (const char* n : names) EXPECT_TRUE(map.has_action(n)) << n;
  struct Named {
    const char* action;
    InputEvent event;
  };
  const Named named[] = {
      {"move_forward", InputEvent::make_key(Key::W, true)}, {"move_left", InputEvent::make_key(Key::A, true)},
      {"move_back", InputEvent::make_key(Key::S, true)},    {"move_right", InputEvent::make_key(Key::D, true)},
      {"grab_left", InputEvent::make_mouse_button(eng::MouseButton::LEFT, true)},
      {"grab_right", InputEvent::make_mouse_button(eng::MouseButton::RIGHT, true)},
      {"pull_up", InputEvent::make_key(Key::LSHIFT, true)}, {"jump", InputEvent::make_key(Key::SPACE, true)},
      {"respawn", InputEvent::make_key(Key::R, true)},      {"chalk", InputEvent::make_key(Key::C, true)},
      {"clip_rope", InputEvent::make_key(Key::E, true)},    {"team_warp", InputEvent::make_key(Key::T, true)},
      {"tuck_legs", InputEvent::make_key(Key::LCTRL, true)}, {"tuck_legs", InputEvent::make_key(Key::Q, true)},
      {"emote_ping", InputEvent::make_key(Key::NUM_1, true)}, {"emote_wave", InputEvent::make_key(Key::NUM_2, true)},
      {"emote_help", InputEvent::make_key(Key::NUM_3, true)}, {"emote", InputEvent::make_key(Key::G, true)},
      {"toggle_debug", InputEvent::make_key(Key::F3, true)}, {"toggle_help", InputEvent::make_key(Key::F1, true)},
      {"toggle_touch", InputEvent::make_key(Key::F2, true)}, {"pause", InputEvent::make_key(Key::ESCAPE, true)},
  };
  for (const Named& n : named) EXPECT_TRUE(map.event_is_action_pressed(n.event, n.action)) << n.action;
}

TEST(InputMap, EditingRefusesDuplicatesAndUnknownActions) {
  InputMap map;
  EXPECT_TRUE(map.add_action("jump", 0.3f));
  EXPECT_FALSE(map.add_action("jump", 0.9f));
  EXPECT_FLOAT_EQ(map.deadzone("jump"), 0.3f);
  EXPECT_FALSE(map.add_action(""));
  EXPECT_TRUE(map.add_event("jump", InputBinding::key(Key::SPACE)));
  EXPECT_FALSE(map.add_event("jump", InputBinding::key(Key::SPACE)));
  EXPECT_FALSE(map.add_event("fly", InputBinding::key(Key::F)));
  EXPECT_TRUE(map.add_event("jump", InputBinding::pad_button(PadButton::A, 2)));
  EXPECT_TRUE(map.add_event("jump", InputBinding::pad_button(PadButton::A)));  // all devices: another event
  EXPECT_EQ(map.events("jump").size(), 3u);
  EXPECT_TRUE(map.erase_event("jump", InputBinding::pad_button(PadButton::A, 2)));
  EXPECT_FALSE(map.erase_event("jump", InputBinding::pad_button(PadButton::A, 2)));
  EXPECT_TRUE(map.events("fly").empty());
  EXPECT_TRUE(map.set_deadzone("jump", 7.0f));
  EXPECT_FLOAT_EQ(map.deadzone("jump"), 1.0f);
  const unsigned rev = map.revision();
  EXPECT_TRUE(map.erase_action("jump"));
  EXPECT_GT(map.revision(), rev);
  EXPECT_FALSE(map.has_action("jump"));
}

TEST(InputMap, AxisEventsPressAndReleaseAcrossTheDeadZoneInTheirDirection) {
  InputMap map;
  map.add_action("right", 0.25f);
  map.add_event("right", InputBinding::pad_axis(PadAxis::LEFT_X, +1, 1));
  struct Case {
    int device;
    float value;
    bool pressed;
    bool released;
  };
  const Case cases[] = {
      {1, 0.5f, true, false}, {1, 0.25f, false, true}, {1, -0.9f, false, true},
      {0, 0.9f, false, false},  // another device
  };
  for (const Case& c : cases) {
    const InputEvent ev = InputEvent::make_pad_axis(c.device, PadAxis::LEFT_X, c.value);
    EXPECT_EQ(map.event_is_action_pressed(ev, "right"), c.pressed) << c.value;
    EXPECT_EQ(map.event_is_action_released(ev, "right"), c.released) << c.value;
  }
}

}  // namespace
