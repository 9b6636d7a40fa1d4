// The co-op network layer as a team cache reaches it (members of the group "coop_net"): on a
// host with connected peers the opening of a cache goes to every client as a reliable call,
// and each client opens its own cache of that id through TeamCache::open_remote.
#pragma once

#include <span>
#include <string_view>

namespace tez {

class ITeamCacheNet {
 public:
  virtual ~ITeamCacheNet() = default;
  // Sends the opening; nothing on a client, in solo play or without peers.
  virtual void broadcast_team_cache(std::string_view cache_id, std::span<const int> opener_slots) = 0;
};

}  // namespace tez
