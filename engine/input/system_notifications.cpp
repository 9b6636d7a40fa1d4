/*
 * Turns SDL's window, application and key events into signals, and drives one rumble device on
 * handhelds. Events come in through the listener that listen() registers, and handle_sdl_event
 * checks them against the remembered focus and pause state, so a repeated change emits once.
 * vibrate() opens the haptic device on its first accepted request, and the destructor gives back
 * what was acquired.
 */
#include "engine/input/system_notifications.h"

#include <SDL.h>

#include "engine/platform/event_pump.h"
#include "engine/platform/os.h"

namespace eng {

// The shared cell points back to this object. Listeners hold the cell weakly and the destructor
// nulls it, so a late event finds nothing to call.
SystemNotifications::SystemNotifications() : _alive(std::make_shared<SystemNotifications*>(this)) {}

SystemNotifications::~SystemNotifications() {
  *_alive = nullptr;
  // If SDL has already shut haptics down, the device went with it and must not be closed again.
  // Otherwise the device is closed before its subsystem is released.
  if (_haptic_subsystem && SDL_WasInit(SDL_INIT_HAPTIC) != 0) {
    if (_haptic) SDL_HapticClose(static_cast<SDL_Haptic*>(_haptic));
    EventPump::release_sdl(SDL_INIT_HAPTIC);
  }
}

void SystemNotifications::listen(EventPump& pump, int order) {
  std::weak_ptr<SystemNotifications*> weak = _alive;
  pump.add_listener(
      [weak](const SDL_Event& e) {
        if (auto self = weak.lock())
          if (*self) (*self)->handle_sdl_event(e);
      },
      order);
}

void SystemNotifications::handle_sdl_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing the last window sends its close event and then a quit: one request.
      if (!_close_seen) close_requested.emit();
      // The quit uses up the flag: close then quit emits once, and a second quit with no close
      // between emits again.
      _close_seen = false;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          _close_seen = true;
          close_requested.emit();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (_focused) {
            _focused = false;
            focus_lost.emit();
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!_focused) {
            _focused = true;
            focus_gained.emit();
          }
          break;
        default:
          break;
      }
      break;
    // Either event of the pair may flip the state, and the other then finds it set. The flag
    // changes before the signal, so a handler asking is_app_paused() sees the new value.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      if (!_paused) {
        _paused = true;
        app_paused.emit();
      }
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      if (_paused) {
        _paused = false;
        app_resumed.emit();
      }
      break;
    case SDL_KEYDOWN:
      // Key repeats are left out, so holding the button counts as one press.
      if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK && e.key.repeat == 0) back_pressed.emit();
      break;
    default:
      break;
  }
}

bool SystemNotifications::vibrate(int ms) {
  if (!Os::is_mobile() || ms <= 0) return false;
  // Emitted before a device is looked for, so listeners hear of the request even on a handheld
  // that cannot rumble.
  vibration_started.emit(ms);
  // The device is tried once per object; after a failure, later calls skip straight to the return.
  if (!_haptic_tried) {
    _haptic_tried = true;
    _haptic_subsystem = EventPump::acquire_sdl(SDL_INIT_HAPTIC);
    if (_haptic_subsystem && SDL_NumHaptics() > 0) {
      SDL_Haptic* h = SDL_HapticOpen(0);
      if (h && SDL_HapticRumbleInit(h) == 0) _haptic = h;
      else if (h) SDL_HapticClose(h);
    }
  }
  if (_haptic) SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(_haptic), 0.6f, static_cast<Uint32>(ms));
  return true;
}

}  // namespace eng
