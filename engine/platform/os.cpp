/*
 * Splits the command line into the engine's options and the user's arguments and keeps both in one
 * record for the whole process, which the getters return by reference. Until set_command_line runs
 * they give empty or default values. The clocks and the environment switches do not depend on it.
 */
#include "engine/platform/os.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
// Set during static initialisation, before main; ticks_msec counts from here.
const auto g_start = std::chrono::steady_clock::now();

constexpr int kMaxFrames = 100000;

// A whole number written out in full, or nothing.
bool read_int(std::string_view text, int* out) {
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit, so "12abc" fails the end check, and
  // a number too large for int gives an error code.
  const auto [at, ec] = std::from_chars(text.data(), end, *out);
  return !text.empty() && ec == std::errc() && at == end;
}

bool env_on(const char* name) {
  const char* v = std::getenv(name);
  // The match is exact: "TRUE" and "on" count as off, like an unset variable.
  return v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "yes") == 0);
}
}  // namespace

void Os::set_command_line(int argc, const char* const* argv) {
  // Filled apart and moved in at the end, so a second call replaces the earlier result instead of
  // adding to it.
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    if (a == "--help" || a == "-h") {
      cl.flags.help = true;
    } else if (a == "--headless") {
      cl.flags.headless = true;
    } else if (a == "--screenshot") {
      // A path that starts like an option is the next option: the path was left out.
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      if (!next || !*next || std::strncmp(next, "--", 2) == 0) {
        if (cl.flags.error.empty()) cl.flags.error = "--screenshot needs a PNG path";
      } else {
        cl.flags.screenshot_path = argv[++i];
      }
    } else if (a == "--frames") {
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      int n = 0;
      if (!next || !read_int(next, &n) || n < 1 || n > kMaxFrames) {
        // Only the first error is kept; parsing goes on, so later options still take effect.
        if (cl.flags.error.empty())
          cl.flags.error = "--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) + ", got \"" +
                           std::string(next ? next : "") + "\"";
        // Skips the bad value so that it does not end up among the user's arguments: "--frames
        // abc" swallows abc, while in "--frames --headless" the second option is still read.
        if (next && std::strncmp(next, "--", 2) != 0) ++i;
      } else {
        cl.flags.frames = n;
        ++i;
      }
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

// The reference stays good for the life of the program, but a new set_command_line changes what it
// shows.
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
  // Counts from the clock's own epoch, so only the difference between two calls has meaning; do
  // not mix it with ticks_msec.
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

bool Os::is_mobile() { return env_on("TEZ_FORCE_MOBILE"); }
bool Os::is_web_phone() { return env_on("TEZ_FORCE_WEB_PHONE"); }

}  // namespace eng
