// The game's window with its OpenGL 3.3 core context (SDL2). Its events arrive through the
// engine's one event pump: a resize updates the size and emits resized, the close button
// emits close_requested (the main loop decides what to do), focus changes emit
// focus_changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/platform/event_pump.h"

namespace eng {

class Window {
 public:
  struct Options {
    std::string title = "tez0";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    // Wait for the display's refresh when swapping.
    bool vsync = true;
    // Created hidden (tests under the offscreen video driver).
    bool hidden = false;
    // Fail with "no display" rather than fall back to a video driver that shows nothing,
    // unless SDL_VIDEODRIVER asks for one by name.
    bool require_display = false;
  };

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its context current; null with a reason on failure.
  static std::unique_ptr<Window> create(const Options& options, std::string* error = nullptr);

  // Hears this window's events from the pump (until the window is destroyed).
  void listen(EventPump& pump);
  // Reacts to one event (ignores other windows' and non-window events).
  void handle_event(const SDL_Event& event);

  int width() const { return _width; }
  int height() const { return _height; }
  // Pixels of the GL framebuffer (larger than the size on high-density displays).
  void drawable_size(int* width, int* height) const;
  bool has_focus() const { return _focus; }

  bool make_current();
  // Shows the frame drawn to the default framebuffer.
  void swap_buffers();
  void set_title(const std::string& title);
  bool set_fullscreen(bool on);
  bool is_fullscreen() const { return _fullscreen; }
  void set_vsync(bool on);
  void show();

  std::uint32_t id() const { return _id; }

  Signal<int, int> resized;  // new width and height
  Signal<> close_requested;
  Signal<bool> focus_changed;

 private:
  Window() = default;
  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  EventPump* _pump = nullptr;
  int _listener = 0;
  std::uint32_t _id = 0;
  int _width = 0;
  int _height = 0;
  bool _focus = true;
  bool _fullscreen = false;
};

}  // namespace eng
