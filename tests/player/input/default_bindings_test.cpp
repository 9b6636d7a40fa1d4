// The default bindings: every action the game reads exists, and the keys the help texts name
// are bound to the actions they name.
#include "player/input/default_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace tez {
namespace {

using eng::InputBinding;
using eng::Key;

// Compares whole bindings with operator==, so an event for the same key on another device or with
// any other differing part does not count as found.
bool has(const eng::InputMap& map, std::string_view action, const InputBinding& b) {
  const auto events = map.events(action);
  return std::find(events.begin(), events.end(), b) != events.end();
}

TEST(DefaultBindingsTest, TheKeysTheHelpTextsNameDriveTheirActions) {
  const eng::InputMap map = default_bindings();
  const char* names[] = {"move_left", "move_right", "move_forward", "move_back", "look_left", "look_right",
                         "look_up", "look_down", "grab_left", "grab_right", "pull_up", "tuck_legs", "jump",
                         "chalk", "clip_rope", "respawn", "team_warp", "emote", "emote_ping", "emote_wave",
                         "emote_help", "pause", "toggle_debug", "toggle_help", "toggle_touch", "ui_accept"};
  // The literal 26 and the size of the list above have to agree, so adding an action means
  // changing both. The 26 names are distinct, so equal counts plus the has_action check on each
  // name prove that the map holds no further action.
  EXPECT_EQ(map.actions().size(), 26u);
  EXPECT_EQ(map.actions().size(), std::size(names));
  for (const char* n : names) EXPECT_TRUE(map.has_action(n)) << n;
  struct Row {
    const char* action;
    InputBinding binding;
  };
  // tuck_legs has two rows because either LCTRL or Q must drive it. toggle_help and toggle_touch
  // have no row here; the event table further down covers them with F1 and F2.
  const Row rows[] = {
      {"move_forward", InputBinding::key(Key::W)},      {"move_left", InputBinding::key(Key::A)},
      {"move_back", InputBinding::key(Key::S)},         {"move_right", InputBinding::key(Key::D)},
      {"grab_left", InputBinding::mouse(eng::MouseButton::LEFT)},
      {"grab_right", InputBinding::mouse(eng::MouseButton::RIGHT)},
      {"pull_up", InputBinding::key(Key::LSHIFT)},      {"jump", InputBinding::key(Key::SPACE)},
      {"respawn", InputBinding::key(Key::R)},           {"chalk", InputBinding::key(Key::C)},
      {"clip_rope", InputBinding::key(Key::E)},         {"team_warp", InputBinding::key(Key::T)},
      {"tuck_legs", InputBinding::key(Key::LCTRL)},     {"tuck_legs", InputBinding::key(Key::Q)},
      {"emote_ping", InputBinding::key(Key::NUM_1)},    {"emote_wave", InputBinding::key(Key::NUM_2)},
      {"emote_help", InputBinding::key(Key::NUM_3)},    {"emote", InputBinding::key(Key::G)},
      {"toggle_debug", InputBinding::key(Key::F3)},     {"pause", InputBinding::key(Key::ESCAPE)},
  };
  // Tests membership, not the full list of events, so an action may carry more bindings, such as
  // gamepad ones, without failing here.
  for (const Row& r : rows) EXPECT_TRUE(has(map, r.action, r.binding)) << r.action;
  // Each named key, pressed, reads as its action.
  struct Named {
    const char* action;
    eng::InputEvent event;
  };
  using eng::InputEvent;
  // The rows above compare stored bindings. These send a press through the map's own matching, so
  // a binding that is stored correctly but matched wrongly still fails.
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
  // The look actions stand in neither table, so their existence is what is checked, not a key for
  // them.
  for (const char* look : {"look_left", "look_right", "look_up", "look_down"}) EXPECT_TRUE(map.has_action(look));
  // A key names one game action only (ui_accept shares Space with jump on purpose).
  for (const auto& a : map.actions())
    for (const auto& b : map.actions())
      if (&a != &b && a.name != "ui_accept" && b.name != "ui_accept") {
        // Each pair is visited in both orders, so one shared key is reported twice, once from each
        // side. Gamepad events are skipped, which lets two actions share a pad button, while mouse
        // buttons are compared just like keys.
        for (const InputBinding& e : a.events)
          EXPECT_FALSE(!e.is_gamepad() && has(map, b.name, e)) << a.name << " and " << b.name;
      }
}

}  // namespace
}  // namespace tez
