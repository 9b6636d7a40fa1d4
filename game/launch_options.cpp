/*
 * Looks for the server flag first, then accepts at most one dotted address beside it, returning at
 * the first problem.
 */
#include "game/launch_options.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/net/net_address.h"

namespace tez {

namespace {

LaunchOptions refuse(std::string why) {
  LaunchOptions out;
  out.exit_code = LaunchOptions::BAD_ARGUMENTS;
  out.error = eng::fmt("tez0: %s; %s", why, LaunchOptions::USAGE);
  return out;
}

}  // namespace

LaunchOptions LaunchOptions::read(const eng::Os::EngineFlags& flags, const std::vector<std::string>& user_args) {
  if (!flags.error.empty()) return refuse(flags.error);
  LaunchOptions out;
  out.server = std::find(user_args.begin(), user_args.end(), SERVER) != user_args.end();
  // Without the flag, other user arguments are ignored, not refused.
  if (!out.server) return out;
  bool seen_server = false;
  for (const std::string& arg : user_args) {
    // The flag is skipped once; in "--server --server" the second goes through the address check
    // and is refused as a bad argument.
    if (arg == SERVER && !seen_server) {
      seen_server = true;
      continue;
    }
    if (!eng::NetAddress::is_dotted_ipv4(arg))
      return refuse(eng::fmt("bad argument \"%s\": the server takes one IPv4 address such as 203.0.113.7", arg));
    if (!out.ip_hint.empty()) return refuse(eng::fmt("bad argument \"%s\": the server takes only one address", arg));
    out.ip_hint = arg;
  }
  return out;
}

}  // namespace tez
