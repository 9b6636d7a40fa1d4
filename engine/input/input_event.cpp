/*
 * Builds one InputEvent per call, starting from the struct's defaults and setting the fields that
 * its kind uses. Whatever is not set keeps its default, such as device -1 for keys, mouse and
 * touch, so a reader has to look at kind before the other fields.
 */
#include "engine/input/input_event.h"

#include <utility>

namespace eng {

InputEvent InputEvent::make_key(Key k, bool down, bool echo) {
  InputEvent e;
  e.kind = Kind::KEY;
  e.key = k;
  e.pressed = down;
  // A release is never an echo, whatever the caller passes: down false with echo true gives echo
  // false. The modifiers stay 0 here, so a caller that needs them sets them on the result.
  e.echo = echo && down;
  return e;
}

InputEvent InputEvent::make_text(std::string utf8) {
  InputEvent e;
  e.kind = Kind::TEXT;
  e.text = std::move(utf8);
  return e;
}

InputEvent InputEvent::make_mouse_button(MouseButton b, bool down, glm::vec2 position) {
  InputEvent e;
  e.kind = Kind::MOUSE_BUTTON;
  e.mouse_button = b;
  e.pressed = down;
  e.position = position;
  return e;
}

InputEvent InputEvent::make_mouse_motion(glm::vec2 position, glm::vec2 relative) {
  InputEvent e;
  e.kind = Kind::MOUSE_MOTION;
  e.position = position;
  e.relative = relative;
  return e;
}

InputEvent InputEvent::make_mouse_wheel(glm::vec2 steps) {
  InputEvent e;
  e.kind = Kind::MOUSE_WHEEL;
  // Wheel steps travel in relative; position stays at zero.
  e.relative = steps;
  return e;
}

InputEvent InputEvent::make_pad_button(int device, PadButton b, bool down) {
  InputEvent e;
  e.kind = Kind::PAD_BUTTON;
  e.device = device;
  e.pad_button = b;
  e.pressed = down;
  return e;
}

InputEvent InputEvent::make_pad_axis(int device, PadAxis a, float value) {
  InputEvent e;
  e.kind = Kind::PAD_AXIS;
  e.device = device;
  e.pad_axis = a;
  e.axis_value = value;
  return e;
}

InputEvent InputEvent::make_touch(int finger, bool down, glm::vec2 position) {
  InputEvent e;
  e.kind = Kind::TOUCH;
  e.finger = finger;
  e.pressed = down;
  e.position = position;
  return e;
}

InputEvent InputEvent::make_drag(int finger, glm::vec2 position, glm::vec2 relative) {
  InputEvent e;
  e.kind = Kind::DRAG;
  e.finger = finger;
  e.position = position;
  e.relative = relative;
  return e;
}

}  // namespace eng
