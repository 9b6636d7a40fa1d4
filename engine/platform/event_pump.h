// The one place SDL events are polled. Once per rendered frame, before the ticks, every
// waiting event goes to the listeners (input, window, system notifications) in order.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/scene/tree_service.h"

namespace eng {

class EventPump : public TreeService {
 public:
  using Listener = std::function<void(const SDL_Event&)>;

  // Lower order hears an event first; equal orders in the order added. Returns an id.
  int add_listener(Listener listener, int order = 0);
  void remove_listener(int id);

  // Polls and hands out every waiting event. Does nothing if SDL's event system is not up.
  void poll();
  // Hands one event to the listeners as if it had been polled (tests, synthetic events).
  void deliver(const SDL_Event& event);

  // SDL subsystems are reference counted: every acquire needs a release.
  static bool acquire_sdl(Uint32 subsystems);
  static void release_sdl(Uint32 subsystems);

 private:
  struct Entry {
    int id;
    int order;
    Listener fn;
  };
  std::vector<Entry> _listeners;
  int _next_id = 1;
};

}  // namespace eng
