/*
 * Exercises the table that ties action names to bindings, without any input device. One test edits
 * an action through its whole life and checks that refused edits report false; the other hands
 * single axis events to the map and asks whether each presses or releases an action.
 */
#include "engine/input/input_map.h"

#include <gtest/gtest.h>

namespace {

using eng::InputBinding;
using eng::InputEvent;
using eng::InputMap;
using eng::Key;
using eng::PadAxis;
using eng::PadButton;

TEST(InputMap, EditingRefusesDuplicatesAndUnknownActions) {
  InputMap map;
  EXPECT_TRUE(map.add_action("jump", 0.3f));
  EXPECT_FALSE(map.add_action("jump", 0.9f));
  // The refused second add must leave the first dead zone, 0.3, in place.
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
  // The dead zone is clamped, so 7.0 is stored as 1.0.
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
  // Device 1 is bound in the positive direction with a dead zone of 0.25. A value exactly on the
  // edge is a release, and so is a push the other way; an event from another device is neither.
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
