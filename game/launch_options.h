// What the command line asks of this run, checked before anything is built: the engine's own
// options must read well, and with "--server" the only other argument is the IPv4 address the
// room code is made from. A bad command line gets one line naming the argument and the usage,
// and exit code 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/os.h"

namespace tez {

struct LaunchOptions {
  static constexpr std::string_view SERVER = "--server";
  static constexpr int BAD_ARGUMENTS = 2;
  static constexpr std::string_view USAGE =
      "usage: tez0 [--screenshot PATH [--frames N]] [--headless] [--server [IPv4 address]]";

  // The dedicated server runs.
  bool server = false;
  // The address the server's room code is made from; empty for the machine's own.
  std::string ip_hint;
  // 0 when the run may go ahead, else the code to exit with.
  int exit_code = 0;
  // The line for the error output when exit_code is not 0.
  std::string error;

  bool ok() const { return exit_code == 0; }

  static LaunchOptions read(const eng::Os::EngineFlags& flags, const std::vector<std::string>& user_args);
};

}  // namespace tez
