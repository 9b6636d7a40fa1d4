// The window under SDL's offscreen driver: a GL 3.3 core context, resize, close and focus
// through the event pump.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/window.h"

namespace eng {
namespace {

// Builds the event by hand, so no real window system has to send it. The id decides which window
// reacts; a and b carry the new width and height for size events.
SDL_Event window_event(std::uint32_t id, Uint8 kind, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = kind;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

TEST(WindowTest, OpensWithAContextAndFollowsPumpedEvents) {
  // Must come before the window is created, because SDL reads the variable when its video part
  // starts. The last argument 0 keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Window::Options options;
  options.width = 320;
  options.height = 200;
  options.hidden = true;
  options.vsync = false;
  std::string error;
  auto window = Window::create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_EQ(window->width(), 320);
  EXPECT_EQ(window->height(), 200);
  int dw = 0, dh = 0;
  window->drawable_size(&dw, &dh);
  // The drawable is measured in pixels and can be larger than the window's own units on a
  // high-density display, hence no exact match.
  EXPECT_GE(dw, 320);
  int major = 0, profile = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_GE(major, 3);
  EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_CORE);
  EXPECT_TRUE(window->make_current());

  EventPump pump;
  window->listen(pump);
  int resizes = 0, closes = 0, last_w = 0, last_h = 0;
  // Starts as true so that the focus-lost event makes a visible change.
  bool focus = true;
  window->resized.connect([&](int w, int h) {
    ++resizes;
    last_w = w;
    last_h = h;
  });
  window->close_requested.connect([&] { ++closes; });
  window->focus_changed.connect([&](bool f) { focus = f; });

  pump.deliver(window_event(window->id(), SDL_WINDOWEVENT_RESIZED, 640, 360));
  pump.deliver(window_event(window->id(), SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360));  // same size: once
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(last_w, 640);
  EXPECT_EQ(last_h, 360);
  EXPECT_EQ(window->width(), 640);
  pump.deliver(window_event(window->id() + 1, SDL_WINDOWEVENT_CLOSE));  // another window's
  EXPECT_EQ(closes, 0);
  pump.deliver(window_event(window->id(), SDL_WINDOWEVENT_CLOSE));
  EXPECT_EQ(closes, 1);
  pump.deliver(window_event(window->id(), SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(focus);
  EXPECT_FALSE(window->has_focus());
  pump.deliver(window_event(window->id(), SDL_WINDOWEVENT_RESIZED, -5, 0));
  EXPECT_EQ(window->width(), 1) << "a bad size is clamped";
  // The pump outlives the window, so the window must take its listener out when destroyed;
  // otherwise the next event would call into a freed object.
  window.reset();
  pump.deliver(window_event(1, SDL_WINDOWEVENT_CLOSE));  // no listener left behind
}

}  // namespace
}  // namespace eng
