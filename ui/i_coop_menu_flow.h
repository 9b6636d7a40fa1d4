// What the co-op screens ask of the game's spine: the menu's flow, when it implements this,
// opens, joins, starts and leaves co-op sessions; without it those buttons do nothing.
#pragma once

#include <string_view>

#include "coop/coop_net.h"

namespace tez {

class ICoopMenuFlow {
 public:
  virtual ~ICoopMenuFlow() = default;
  // Opens a room on this machine; OK, or the network layer's error.
  virtual CoopNet::Error coop_host() = 0;
  // Joins by a typed room code or address.
  virtual CoopNet::Error coop_join(std::string_view text) = 0;
  // Joins a room heard on the local network.
  virtual CoopNet::Error coop_join_room(std::string_view ip, int port) = 0;
  // Play on one screen: a local session, no network.
  virtual void coop_local() = 0;
  // Ends the session and leaves the lobby's staging.
  virtual void coop_leave_lobby() = 0;
  // Starts the co-op climb (a host or a local session) behind the black fade.
  virtual void coop_start() = 0;
};

}  // namespace tez
