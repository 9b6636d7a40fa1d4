// What the game asks of the operating system: its own command-line arguments, clocks, and
// the mobile / web-on-phone feature queries (false on desktop; TEZ_FORCE_MOBILE=1 and
// TEZ_FORCE_WEB_PHONE=1 force them for tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Os {
 public:
  // Keeps the arguments that are not the engine's own (see engine_flags()).
  static void set_command_line(int argc, const char* const* argv);
  // The user's arguments, in order ("--server", "192.168.1.5", ...).
  static const std::vector<std::string>& cmdline_user_args();
  static bool has_user_arg(const std::string& arg);
  // The engine's own options that set_command_line recognised.
  struct EngineFlags {
    bool help = false;
    std::string screenshot_path;  // --screenshot PATH
    int frames = 0;               // --frames N (0: not given)
    bool headless = false;        // --headless
    // What was wrong with an engine option ("--frames abc", "--screenshot" with no path);
    // empty when they all read well.
    std::string error;
  };
  static const EngineFlags& engine_flags();
  // Lines that --help prints for the engine's options.
  static std::string engine_help();

  // Milliseconds since the program started.
  static std::uint64_t ticks_msec();
  // Microseconds of a monotonic clock.
  static std::uint64_t monotonic_usec();

  static bool is_mobile();
  static bool is_web_phone();
};

}  // namespace eng
