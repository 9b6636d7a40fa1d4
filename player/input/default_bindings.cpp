/*
 * Holds the table that ties each action name to its keys, mouse buttons and gamepad controls, and
 * hands it out either as read-only rows or as a new input map. The input sources ask for actions
 * by these exact strings, so a name changed here has to change there as well.
 */
#include "player/input/default_bindings.h"

#include <vector>

namespace tez {

namespace {

using B = eng::InputBinding;
using eng::Key;
using eng::MouseButton;
using eng::PadAxis;
using eng::PadButton;

// The table is built on the first call and lives until the program ends, so the span that
// default_binding_rows returns stays valid for its callers.
const std::vector<eng::InputMap::Row>& rows() {
  // Stick forward is the negative LEFT_Y direction, matching the sign flip in
  // PadInputSource::sample. One control may serve two actions: Space and A appear under both jump
  // and ui_accept. The emote row has no gamepad button.
  static const std::vector<eng::InputMap::Row> table = {
      {"move_left", 0.2f, {B::key(Key::A), B::pad_axis(PadAxis::LEFT_X, -1)}},
      {"move_right", 0.2f, {B::key(Key::D), B::pad_axis(PadAxis::LEFT_X, +1)}},
      {"move_forward", 0.2f, {B::key(Key::W), B::pad_axis(PadAxis::LEFT_Y, -1)}},
      {"move_back", 0.2f, {B::key(Key::S), B::pad_axis(PadAxis::LEFT_Y, +1)}},
      {"look_left", 0.2f, {B::key(Key::LEFT), B::pad_axis(PadAxis::RIGHT_X, -1)}},
      {"look_right", 0.2f, {B::key(Key::RIGHT), B::pad_axis(PadAxis::RIGHT_X, +1)}},
      {"look_up", 0.2f, {B::key(Key::UP), B::pad_axis(PadAxis::RIGHT_Y, -1)}},
      {"look_down", 0.2f, {B::key(Key::DOWN), B::pad_axis(PadAxis::RIGHT_Y, +1)}},
      {"grab_left", 0.4f, {B::mouse(MouseButton::LEFT), B::pad_axis(PadAxis::TRIGGER_LEFT, +1)}},
      {"grab_right", 0.4f, {B::mouse(MouseButton::RIGHT), B::pad_axis(PadAxis::TRIGGER_RIGHT, +1)}},
      {"pull_up", 0.5f,
       {B::key(Key::LSHIFT), B::key(Key::RSHIFT), B::pad_button(PadButton::LEFT_SHOULDER),
        B::pad_button(PadButton::RIGHT_SHOULDER)}},
      {"tuck_legs", 0.5f, {B::key(Key::LCTRL), B::key(Key::RCTRL), B::key(Key::Q), B::pad_button(PadButton::X)}},
      {"jump", 0.5f, {B::key(Key::SPACE), B::pad_button(PadButton::A)}},
      {"chalk", 0.5f, {B::key(Key::C), B::pad_button(PadButton::Y)}},
      {"clip_rope", 0.5f, {B::key(Key::E), B::pad_button(PadButton::B)}},
      {"respawn", 0.5f, {B::key(Key::R), B::pad_button(PadButton::BACK)}},
      {"team_warp", 0.5f, {B::key(Key::T), B::pad_button(PadButton::DPAD_UP)}},
      {"emote", 0.5f, {B::key(Key::G)}},
      {"emote_ping", 0.5f, {B::key(Key::NUM_1), B::pad_button(PadButton::DPAD_RIGHT)}},
      {"emote_wave", 0.5f, {B::key(Key::NUM_2), B::pad_button(PadButton::DPAD_LEFT)}},
      {"emote_help", 0.5f, {B::key(Key::NUM_3), B::pad_button(PadButton::DPAD_DOWN)}},
      {"pause", 0.5f, {B::key(Key::ESCAPE), B::pad_button(PadButton::START)}},
      {"toggle_debug", 0.5f, {B::key(Key::F3)}},
      {"toggle_help", 0.5f, {B::key(Key::F1)}},
      {"toggle_touch", 0.5f, {B::key(Key::F2)}},
      {"ui_accept", 0.5f,
       {B::key(Key::RETURN), B::key(Key::KP_ENTER), B::key(Key::SPACE), B::pad_button(PadButton::A)}},
  };
  return table;
}

}  // namespace

std::span<const eng::InputMap::Row> default_binding_rows() { return rows(); }

// Builds and returns a new map by value at each call, from the same rows that default_binding_rows
// exposes.
eng::InputMap default_bindings() { return eng::InputMap::from_table(rows()); }

}  // namespace tez
