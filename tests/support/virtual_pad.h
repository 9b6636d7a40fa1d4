// One of SDL's virtual game controllers with the standard layout, for tests that play with a
// gamepad without one plugged in; it is unplugged when the object goes away. SDL's game
// controllers must be up (test_input::SdlSession or the like).
#pragma once

#include <SDL.h>

#include "engine/input/input_codes.h"

namespace tez::test {

struct VirtualPad {
  using Rumble = int (*)(void* userdata, Uint16 low, Uint16 high);

  int index = -1;
  SDL_Joystick* joystick = nullptr;

  explicit VirtualPad(const char* name, Rumble rumble = nullptr) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = name;
    d.Rumble = rumble;
    index = SDL_JoystickAttachVirtualEx(&d);
    joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  }
  ~VirtualPad() {
    if (!joystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // value -1..1 for sticks, 0..1 for triggers (a virtual trigger spans the whole raw range:
  // -32768 released, 32767 fully pulled).
  void axis(eng::PadAxis a, float value) {
    const bool trigger = a == eng::PadAxis::TRIGGER_LEFT || a == eng::PadAxis::TRIGGER_RIGHT;
    const Sint16 raw = static_cast<Sint16>(trigger ? value * 65535.0f - 32768.0f : value * 32767.0f);
    SDL_JoystickSetVirtualAxis(joystick, static_cast<int>(a), raw);
  }
  void button(eng::PadButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, static_cast<int>(b), down ? 1 : 0); }
};

}  // namespace tez::test
