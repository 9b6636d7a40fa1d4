#include "engine/platform/os.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {
struct CommandLine {
  std::vector<std::string> user;
  Os::EngineFlags flags;
};
CommandLine& command_line() {
  static CommandLine cl;
  return cl;
}
const auto g_start = std::chrono::steady_clock::now();

bool env_on(const char* name) {
  const char* v = std::getenv(name);
  return v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "yes") == 0);
}
}  // namespace

void Os::set_command_line(int argc, const char* const* argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    if (a == "--help" || a == "-h") {
      cl.flags.help = true;
    } else if (a == "--headless") {
      cl.flags.headless = true;
    } else if (a == "--screenshot" && i + 1 < argc) {
      cl.flags.screenshot_path = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      const int n = std::atoi(argv[++i]);
      cl.flags.frames = std::clamp(n, 1, 100000);
    } else {
      cl.user.push_back(a);
    }
  }
  command_line() = std::move(cl);
}

const std::vector<std::string>& Os::cmdline_user_args() { return command_line().user; }

bool Os::has_user_arg(const std::string& arg) {
  const auto& u = command_line().user;
  return std::find(u.begin(), u.end(), arg) != u.end();
}

const Os::EngineFlags& Os::engine_flags() { return command_line().flags; }

std::string Os::engine_help() {
  return "  --screenshot PATH  draw with no window, write the last frame to PATH (PNG) and exit\n"
         "  --frames N         frames to draw before the screenshot (default 180)\n"
         "  --headless         run the loop with no window, GL or sound\n"
         "  --help             show this help\n";
}

std::uint64_t Os::ticks_msec() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count());
}

std::uint64_t Os::monotonic_usec() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

bool Os::is_mobile() { return env_on("TEZ_FORCE_MOBILE"); }
bool Os::is_web_phone() { return env_on("TEZ_FORCE_WEB_PHONE"); }

}  // namespace eng
