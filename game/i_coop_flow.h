// The game's spine as the co-op session reaches it: the session's game flow, when it
// implements this, hears that a client's co-op climb has begun; without it nothing follows.
#pragma once

namespace tez {

class ICoopFlow {
 public:
  virtual ~ICoopFlow() = default;
  // The host's game start has been applied on this client: the lobby fades into play.
  virtual void coop_client_started() = 0;
};

}  // namespace tez
