/*
 * Feeds SDL window, app, key and quit events through a pump into SystemNotifications and checks
 * which signals come out. The signals mark changes of state, so repeated or paired SDL events must
 * collapse into one. The vibration test needs neither SDL nor a pump.
 */
#include "engine/input/system_notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/event_pump.h"
#include "tests/engine/input/sdl_session.h"

namespace {

using eng::SystemNotifications;
using Notifications = test_input::SdlSession;

TEST_F(Notifications, WindowAndAppEventsBecomeOneNotificationEach) {
  eng::EventPump pump;
  SystemNotifications sys;
  sys.listen(pump);
  std::vector<std::string> log;
  sys.close_requested.connect([&] { log.push_back("close"); });
  sys.focus_lost.connect([&] { log.push_back("focus_lost"); });
  sys.focus_gained.connect([&] { log.push_back("focus_gained"); });
  sys.app_paused.connect([&] { log.push_back("paused"); });
  sys.app_resumed.connect([&] { log.push_back("resumed"); });
  sys.back_pressed.connect([&] { log.push_back("back"); });
  auto window = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    push(e);
  };
  auto plain = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    push(e);
  };
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  // The focus is already lost, so this second event must stay silent.
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  plain(SDL_APP_WILLENTERBACKGROUND);
  plain(SDL_APP_DIDENTERBACKGROUND);  // the same pause
  plain(SDL_APP_WILLENTERFOREGROUND);
  plain(SDL_APP_DIDENTERFOREGROUND);
  push_key(SDL_SCANCODE_AC_BACK, true);
  push_key(SDL_SCANCODE_AC_BACK, true, true);  // a repeat is no new press
  push_key(SDL_SCANCODE_AC_BACK, false);
  // Closing the window: its close event and the quit that follows are one request; a
  // quit of its own (a signal) is another.
  window(SDL_WINDOWEVENT_CLOSE);
  // Swallowed as the tail of the close above; the next quit has no close before it and counts on
  // its own.
  plain(SDL_QUIT);
  plain(SDL_QUIT);
  pump.poll();
  // Thirteen events give seven notifications, in the order they were pushed.
  EXPECT_EQ(log, (std::vector<std::string>{"focus_lost", "focus_gained", "paused", "resumed", "back", "close", "close"}));
  EXPECT_TRUE(sys.has_focus());
  EXPECT_FALSE(sys.is_app_paused());
}

TEST_F(Notifications, ListenerOutlivedByThePumpIsSilent) {
  eng::EventPump pump;
  int closes = 0;
  {
    SystemNotifications sys;
    // The pump outlives sys, so the subscription has to end with sys; otherwise the second deliver
    // would call into a destroyed object.
    sys.listen(pump);
    sys.close_requested.connect([&] { ++closes; });
    SDL_Event e{};
    e.type = SDL_QUIT;
    pump.deliver(e);
  }
  SDL_Event e{};
  e.type = SDL_QUIT;
  pump.deliver(e);
  EXPECT_EQ(closes, 1);
}

TEST(HandheldVibration, DoesNothingOnADesktopAndStartsOnAHandheld) {
  SystemNotifications sys;
  std::vector<int> started;
  sys.vibration_started.connect([&](int ms) { started.push_back(ms); });
  // Cleared first, since the variable may be set in the environment the tests run in. It is
  // changed between calls on the same object, so vibrate has to look at it anew.
  unsetenv("TEZ_FORCE_MOBILE");
  EXPECT_FALSE(sys.vibrate(40));
  setenv("TEZ_FORCE_MOBILE", "1", 1);
  EXPECT_TRUE(sys.vibrate(40));
  EXPECT_FALSE(sys.vibrate(0));
  unsetenv("TEZ_FORCE_MOBILE");
  // A refused call emits nothing, so only the one successful call is listed.
  EXPECT_EQ(started, (std::vector<int>{40}));
}

}  // namespace
