#include "engine/platform/event_pump.h"

#include <algorithm>

namespace eng {

int EventPump::add_listener(Listener listener, int order) {
  const int id = _next_id++;
  auto pos = std::upper_bound(_listeners.begin(), _listeners.end(), order,
                              [](int o, const Entry& e) { return o < e.order; });
  _listeners.insert(pos, Entry{id, order, std::move(listener)});
  return id;
}

void EventPump::remove_listener(int id) {
  std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
}

void EventPump::poll() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  // A high bound keeps a flood of events from stalling a frame forever.
  for (int i = 0; i < 4096 && SDL_PollEvent(&event); ++i) deliver(event);
}

void EventPump::deliver(const SDL_Event& event) {
  // Listeners may add or remove listeners: iterate over a copy.
  const std::vector<Entry> current = _listeners;
  for (const Entry& e : current) e.fn(event);
}

bool EventPump::acquire_sdl(Uint32 subsystems) { return SDL_InitSubSystem(subsystems) == 0; }

void EventPump::release_sdl(Uint32 subsystems) {
  SDL_QuitSubSystem(subsystems);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace eng
