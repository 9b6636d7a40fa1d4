// The default bindings: every action the game reads exists, and the keys the help texts name
// are bound to the actions they name.
#include "player/input/default_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tez {
namespace {

using eng::InputBinding;
using eng::Key;

bool has(const eng::InputMap& map, std::string_view action, const InputBinding& b) {
  const auto events = map.events(action);
  return std::find(events.begin(), events.end(), b) != events.end();
}

TEST(DefaultBindingsTest, TheKeysTheHelpTextsNameDriveTheirActions) {
  const eng::InputMap map = default_bindings();
  EXPECT_EQ(map.actions().size(), 26u);
  struct Row {
    const char* action;
    InputBinding binding;
  };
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
  for (const Row& r : rows) EXPECT_TRUE(has(map, r.action, r.binding)) << r.action;
  for (const char* look : {"look_left", "look_right", "look_up", "look_down"}) EXPECT_TRUE(map.has_action(look));
  // A key names one game action only (ui_accept shares Space with jump on purpose).
  for (const auto& a : map.actions())
    for (const auto& b : map.actions())
      if (&a != &b && a.name != "ui_accept" && b.name != "ui_accept")
        for (const InputBinding& e : a.events)
          EXPECT_FALSE(!e.is_gamepad() && has(map, b.name, e)) << a.name << " and " << b.name;
}

}  // namespace
}  // namespace tez
