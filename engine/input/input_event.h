// One input event as the interface and the scene's unhandled-input handlers receive it:
// keys, text, mouse, gamepads and touch, in one plain struct with a kind.
#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "engine/input/input_codes.h"

namespace eng {

struct InputEvent {
  enum class Kind {
    NONE,
    KEY,           // key, pressed, echo, modifiers
    TEXT,          // text (UTF-8)
    MOUSE_BUTTON,  // mouse_button, pressed, position
    MOUSE_WHEEL,   // relative: wheel steps (y > 0 away from the user)
    MOUSE_MOTION,  // position, relative (pixels; also while the pointer is captured)
    PAD_BUTTON,    // device, pad_button, pressed
    PAD_AXIS,      // device, pad_axis, axis_value
    TOUCH,         // finger, pressed (down or up), position
    DRAG,          // finger, position, relative
  };

  Kind kind = Kind::NONE;
  // Down (true) or up, for keys, buttons and touches.
  bool pressed = false;
  // A key repeat from holding the key down.
  bool echo = false;
  Key key = Key::UNKNOWN;
  // KeyModifier bits held with a key.
  unsigned modifiers = 0;
  std::string text;
  MouseButton mouse_button = MouseButton::LEFT;
  // Pointer or finger position in window pixels.
  glm::vec2 position{0.0f};
  // Motion or drag delta in pixels; wheel steps for MOUSE_WHEEL.
  glm::vec2 relative{0.0f};
  // Gamepad device number (0, 1, ...); -1 for keyboard, mouse and touch.
  int device = -1;
  PadButton pad_button = PadButton::A;
  PadAxis pad_axis = PadAxis::LEFT_X;
  float axis_value = 0.0f;
  // Touch index: 0 for the first finger down, the lowest free index for the next.
  int finger = 0;

  bool is_key(Key k) const { return kind == Kind::KEY && key == k; }
  // A fresh key press (no repeat) of k.
  bool is_key_press(Key k) const { return is_key(k) && pressed && !echo; }
  bool is_mouse_press(MouseButton b) const { return kind == Kind::MOUSE_BUTTON && pressed && mouse_button == b; }
  bool is_gamepad() const { return kind == Kind::PAD_BUTTON || kind == Kind::PAD_AXIS; }
  bool is_touch() const { return kind == Kind::TOUCH || kind == Kind::DRAG; }

  static InputEvent make_key(Key k, bool down, bool echo = false);
  static InputEvent make_text(std::string utf8);
  static InputEvent make_mouse_button(MouseButton b, bool down, glm::vec2 position = glm::vec2(0.0f));
  static InputEvent make_mouse_motion(glm::vec2 position, glm::vec2 relative);
  static InputEvent make_mouse_wheel(glm::vec2 steps);
  static InputEvent make_pad_button(int device, PadButton b, bool down);
  static InputEvent make_pad_axis(int device, PadAxis a, float value);
  static InputEvent make_touch(int finger, bool down, glm::vec2 position);
  static InputEvent make_drag(int finger, glm::vec2 position, glm::vec2 relative);
};

}  // namespace eng
