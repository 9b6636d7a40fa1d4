// The room beacon: the one line of text a host broadcasts on the LAN every second so that
// others list its room ("TEZ0|version|code|room name|players|game port"), and its reading,
// which takes only beacons of our own version with a sound player count and port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tez {

// A room heard on the LAN.
struct RoomInfo {
  std::string ip;    // the sender's address
  int port = 0;      // the game port it announced
  std::string code;  // its room code as announced (empty when it was none a player could type)
  std::string name;  // the room name, cleaned
  int n = 0;         // players in the room, 0..4
  double t = 0.0;    // seconds since last heard
};

class RoomBeacon {
 public:
  static constexpr std::string_view TAG = "TEZ0";
  // Players a room may announce.
  static constexpr int MAX_PLAYERS = 4;
  // A code with its port suffix is never longer.
  static constexpr std::size_t MAX_CODE_BYTES = 16;

  // The datagram text; "|" in the name becomes "/".
  static std::string format(std::string_view version, std::string_view code, std::string_view name, int players,
                            int port);
  // The room a datagram announces, or nothing for another tag or version, fewer than six
  // fields, a port outside 1..65535, a count outside 0..4 or text that is not UTF-8. The
  // name and code come back as sent: the listener cleans them for showing.
  static std::optional<RoomInfo> parse(std::string_view datagram, std::string_view version, std::string_view from_ip);
};

}  // namespace tez
