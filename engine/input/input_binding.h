// One event an input action answers to: a key, a mouse button, a gamepad button, or one
// direction of a gamepad axis. Gamepad bindings may name one device or all of them.
#pragma once

#include "engine/input/input_codes.h"
#include "engine/input/input_event.h"

namespace eng {

struct InputBinding {
  enum class Kind { KEY, MOUSE_BUTTON, PAD_BUTTON, PAD_AXIS };

  Kind kind = Kind::KEY;
  // The Key, MouseButton, PadButton or PadAxis value.
  int code = 0;
  // For PAD_AXIS: +1 answers to the positive half of the axis, -1 to the negative half.
  int axis_sign = 1;
  // Gamepad device number, or -1 for every gamepad.
  int device = -1;

  static InputBinding key(Key k) { return {Kind::KEY, static_cast<int>(k), 1, -1}; }
  static InputBinding mouse(MouseButton b) { return {Kind::MOUSE_BUTTON, static_cast<int>(b), 1, -1}; }
  static InputBinding pad_button(PadButton b, int device = -1) {
    return {Kind::PAD_BUTTON, static_cast<int>(b), 1, device};
  }
  static InputBinding pad_axis(PadAxis a, int sign, int device = -1) {
    return {Kind::PAD_AXIS, static_cast<int>(a), sign < 0 ? -1 : 1, device};
  }

  bool is_gamepad() const { return kind == Kind::PAD_BUTTON || kind == Kind::PAD_AXIS; }
  // Whether ev is an event of this binding's key, button or axis (either direction of the
  // axis, and either press or release).
  bool matches(const InputEvent& ev) const;
  // How far ev pushes this binding, 0..1 (buttons 1 when down; axes along axis_sign).
  float strength_of(const InputEvent& ev) const;

  bool operator==(const InputBinding&) const = default;
};

}  // namespace eng
