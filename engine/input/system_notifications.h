// What the operating system tells the game: the window is being closed, focus went away or
// came back, the app went to the background or returned, the handheld's back button; and
// handheld vibration (nothing on a desktop).
#pragma once

#include <memory>

#include "engine/core/signal.h"
#include "engine/scene/tree_service.h"

union SDL_Event;

namespace eng {

class EventPump;

class SystemNotifications : public TreeService {
 public:
  SystemNotifications();
  ~SystemNotifications() override;
  SystemNotifications(const SystemNotifications&) = delete;
  SystemNotifications& operator=(const SystemNotifications&) = delete;

  // Registers with the pump; safe if either side is destroyed first.
  void listen(EventPump& pump, int order = -100);
  void handle_sdl_event(const SDL_Event& event);

  // The window's close button, or a quit request from the system (once per request).
  Signal<> close_requested;
  Signal<> focus_lost;
  Signal<> focus_gained;
  // The app goes to the background (a phone's home button, an incoming call).
  Signal<> app_paused;
  Signal<> app_resumed;
  // The handheld's back button.
  Signal<> back_pressed;
  // Every handheld vibration started, with its length in ms (tests and logs follow it).
  Signal<int> vibration_started;

  bool has_focus() const { return _focused; }
  bool is_app_paused() const { return _paused; }

  // Vibrates a handheld for ms milliseconds. On a desktop (not Os::is_mobile()) it does
  // nothing and returns false; on a handheld it returns true once the request is made.
  bool vibrate(int ms);

 private:
  bool _close_seen = false;
  bool _focused = true;
  bool _paused = false;
  void* _haptic = nullptr;  // SDL_Haptic*
  bool _haptic_tried = false;
  bool _haptic_subsystem = false;
  std::shared_ptr<SystemNotifications*> _alive;
};

}  // namespace eng
