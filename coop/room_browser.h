// The list of rooms heard on the LAN while the co-op screen browses: it listens for room
// beacons, keeps one record per sender address and game port, and forgets a room that has
// been silent for 3.5 s. The list is capped, so a flood of beacons cannot grow it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "coop/room_beacon.h"
#include "engine/net/udp_listener.h"

namespace tez {

class RoomBrowser {
 public:
  // Seconds a room may stay silent before it leaves the list.
  static constexpr double EXPIRY = 3.5;
  // Rooms listed at most; beacons of further rooms are ignored until one leaves.
  static constexpr std::size_t MAX_ROOMS = 32;

  // Starts listening on `port` unless already listening; false when the port cannot be bound
  // (then there is simply no list).
  bool start(std::uint16_t port, std::string_view version);
  void stop();
  bool is_listening() const { return _listener.is_open(); }
  // The port listened on (0 when not listening).
  std::uint16_t port() const { return _listener.port(); }

  // Reads every waiting beacon, then ages the rooms by the frame time and drops the silent
  // ones. True when a room came or went.
  bool update(double delta_seconds);

  // Keyed "ip:port".
  const std::map<std::string, RoomInfo>& rooms() const { return _rooms; }
  // Every room, sorted by name.
  std::vector<RoomInfo> room_list() const;

 private:
  eng::UdpListener _listener;
  std::string _version;
  std::map<std::string, RoomInfo> _rooms;
  std::vector<eng::UdpDatagram> _datagrams;
};

}  // namespace tez
