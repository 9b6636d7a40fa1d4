/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's window events into signals.
 * create acquires SDL's video subsystem, and each failure after that gives it back, directly or
 * through the destructor. Events arrive only once listen has registered the window with a pump;
 * from then on handle_event keeps the cached size and focus up to date.
 */
#include "engine/platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// A variable set to nothing counts as unset.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Video drivers that open no visible window.
bool shows_nothing(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

std::unique_ptr<Window> Window::create(const Options& options, std::string* error) {
  // Naming a driver turns off both display checks below, so "offscreen" works even with
  // require_display.
  const bool driver_named = env("SDL_VIDEODRIVER") != nullptr;
  // Checked before SDL looks for a display, which prints its own complaints on the way.
  if (options.require_display && !driver_named && !env("DISPLAY") && !env("WAYLAND_DISPLAY")) {
    if (error) *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (!EventPump::acquire_sdl(SDL_INIT_VIDEO)) {
    if (error) *error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  if (options.require_display && !driver_named && shows_nothing(SDL_GetCurrentVideoDriver())) {
    if (error) *error = std::string("no display (only the ") + SDL_GetCurrentVideoDriver() + " video driver started)";
    // Released after the message is built, because the driver's name may be gone once video shuts
    // down.
    EventPump::release_sdl(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto w = std::unique_ptr<Window>(new Window());
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  const int width = std::clamp(options.width, 1, 16384), height = std::clamp(options.height, 1, 16384);
  w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->_window) {
    if (error) *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    // The destructor releases video only when there is a window, so this path must do it itself.
    EventPump::release_sdl(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->_context = SDL_GL_CreateContext(w->_window);
  if (!w->_context) {
    if (error) *error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;  // the destructor closes the window and releases SDL
  }
  SDL_GL_MakeCurrent(w->_window, w->_context);
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  w->_id = SDL_GetWindowID(w->_window);
  // Read back because the real size can differ from the one asked for, as in fullscreen.
  SDL_GetWindowSize(w->_window, &w->_width, &w->_height);
  w->_fullscreen = options.fullscreen;
  return w;
}

Window::~Window() {
  // The listener captures this, so it must go before the window does.
  if (_pump) _pump->remove_listener(_listener);
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) {
    SDL_DestroyWindow(_window);
    EventPump::release_sdl(SDL_INIT_VIDEO);
  }
}

void Window::listen(EventPump& pump) {
  // A second call moves the window to the new pump; without this it would stay registered with the
  // old one too.
  if (_pump) _pump->remove_listener(_listener);
  _pump = &pump;
  // Order -100 puts the window ahead of listeners at the default 0, so they find its size and
  // focus already updated for the same event.
  _listener = pump.add_listener([this](const SDL_Event& e) { handle_event(e); }, -100);
}

void Window::handle_event(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != _id) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: {
      const int w = std::max(event.window.data1, 1), h = std::max(event.window.data2, 1);
      // SDL can send both events for one resize; the second brings the same size and is dropped,
      // so resized fires once.
      if (w == _width && h == _height) break;
      _width = w;
      _height = h;
      resized.emit(w, h);
      break;
    }
    case SDL_WINDOWEVENT_CLOSE:
      // Only reports the request; the window stays open until its owner acts.
      close_requested.emit();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      _focus = true;
      focus_changed.emit(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      _focus = false;
      focus_changed.emit(false);
      break;
    default:
      break;
  }
}

// Gives pixels, not window units: on a high-DPI screen an 800 x 600 window may give 1600 x 1200.
// Either pointer may be null, and the results are at least 1, so an aspect ratio never divides by
// zero.
void Window::drawable_size(int* width, int* height) const {
  int w = _width, h = _height;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  if (width) *width = std::max(w, 1);
  if (height) *height = std::max(h, 1);
}

bool Window::make_current() { return SDL_GL_MakeCurrent(_window, _context) == 0; }

void Window::swap_buffers() { SDL_GL_SwapWindow(_window); }

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

bool Window::set_fullscreen(bool on) {
  // On failure the remembered state stays as it was.
  if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  _fullscreen = on;
  return true;
}

// Acts on whichever context is current, so this window's must be.
void Window::set_vsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

void Window::show() { SDL_ShowWindow(_window); }

}  // namespace eng
