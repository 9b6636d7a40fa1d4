/*
 * Decides whether an event belongs to a binding and how hard it pushes it; strength_of asks
 * matches first, so an unrelated event reads 0, just as a release does.
 */
#include "engine/input/input_binding.h"

#include <algorithm>

namespace eng {

bool InputBinding::matches(const InputEvent& ev) const {
  switch (kind) {
    case Kind::KEY:
      return ev.kind == InputEvent::Kind::KEY && static_cast<int>(ev.key) == code;
    case Kind::MOUSE_BUTTON:
      return ev.kind == InputEvent::Kind::MOUSE_BUTTON && static_cast<int>(ev.mouse_button) == code;
    case Kind::PAD_BUTTON:
      return ev.kind == InputEvent::Kind::PAD_BUTTON && static_cast<int>(ev.pad_button) == code &&
             (device < 0 || device == ev.device);
    case Kind::PAD_AXIS:
      return ev.kind == InputEvent::Kind::PAD_AXIS && static_cast<int>(ev.pad_axis) == code &&
             (device < 0 || device == ev.device);
  }
  return false;
}

float InputBinding::strength_of(const InputEvent& ev) const {
  if (!matches(ev)) return 0.0f;
  // The sign turns the bound half positive and the clamp cuts the other half to 0: with axis_sign
  // -1, a value of -0.7 gives 0.7 and 0.4 gives 0.
  if (kind == Kind::PAD_AXIS) return std::clamp(ev.axis_value * static_cast<float>(axis_sign), 0.0f, 1.0f);
  return ev.pressed ? 1.0f : 0.0f;
}

}  // namespace eng
