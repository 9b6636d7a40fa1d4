// A small table of game-like actions for the input tests: the actions and bindings those
// tests press, with the dead zones they measure against (moves 0.2, triggers 0.4, buttons
// 0.5). Some actions carry both a key and a gamepad binding, for the split-screen tests that
// take the gamepad's away; "emote" has none to take; "toggle_help" is bound to another key
// than "toggle_debug".
#pragma once

#include <vector>

#include "engine/input/input_map.h"

namespace test_input {

using eng::InputBinding;
using eng::Key;
using eng::MouseButton;
using eng::PadAxis;
using eng::PadButton;

inline std::vector<eng::InputMap::Row> game_binding_rows() {
  using B = InputBinding;
  return {
      {"move_left", 0.2f, {B::key(Key::A), B::pad_axis(PadAxis::LEFT_X, -1)}},
      {"move_right", 0.2f, {B::key(Key::D), B::pad_axis(PadAxis::LEFT_X, +1)}},
      {"move_forward", 0.2f, {B::key(Key::W), B::pad_axis(PadAxis::LEFT_Y, -1)}},
      {"move_back", 0.2f, {B::key(Key::S), B::pad_axis(PadAxis::LEFT_Y, +1)}},
      {"grab_left", 0.4f, {B::mouse(MouseButton::LEFT), B::pad_axis(PadAxis::TRIGGER_LEFT, +1)}},
      {"grab_right", 0.4f, {B::mouse(MouseButton::RIGHT), B::pad_axis(PadAxis::TRIGGER_RIGHT, +1)}},
      {"pull_up", 0.5f, {B::key(Key::LSHIFT)}},
      {"tuck_legs", 0.5f, {B::pad_button(PadButton::X)}},
      {"jump", 0.5f, {B::key(Key::SPACE), B::pad_button(PadButton::A)}},
      {"team_warp", 0.5f, {B::key(Key::T), B::pad_button(PadButton::DPAD_UP)}},
      {"emote", 0.5f, {B::key(Key::G)}},
      {"pause", 0.5f, {B::key(Key::ESCAPE), B::pad_button(PadButton::START)}},
      {"toggle_debug", 0.5f, {B::key(Key::F3)}},
      {"toggle_help", 0.5f, {B::key(Key::F1)}},
      {"ui_accept", 0.5f, {B::key(Key::SPACE)}},
  };
}

inline eng::InputMap game_bindings() {
  const std::vector<eng::InputMap::Row> rows = game_binding_rows();
  return eng::InputMap::from_table(rows);
}

}  // namespace test_input
