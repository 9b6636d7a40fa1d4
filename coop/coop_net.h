// The co-op network layer as the session sees it: opening and joining a room, closing it, and
// what the session hands on to the peers (the roster, an outfit, the game start) or asks of
// the streams (a climber's events, the streams' reset, the mechanism hash). It lives under the
// game flow, made by the session on first use and kept from then on. Until the room itself is
// built, opening and joining answer UNAVAILABLE and the rest sends nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

namespace tez {

class Climber;
class CoopSession;

class CoopNet : public eng::Node {
 public:
  // What opening or joining a room answers; the dedicated server prints the number.
  enum class Error : int {
    OK = 0,
    UNAVAILABLE = 2,
    CANT_CREATE = 20,
    CANT_CONNECT = 25,
    INVALID_PARAMETER = 31,
  };
  static constexpr std::string_view GROUP = "coop_net";

  explicit CoopNet(std::string name = "CoopNet");

  // The session this layer serves; set by the session that makes it.
  eng::Handle<CoopSession> session;

  // Opens a room on this machine.
  virtual Error host();
  // Joins by a typed room code or address.
  virtual Error join(std::string_view text);
  // Joins a listed room.
  virtual Error join_address(std::string_view ip, int port);
  // Leaves or closes the room; the layer stays for later use.
  virtual void close();

  // On a host: the public roster, rope flag, start camp and mode to every client.
  virtual void broadcast_roster();
  // This player's outfit to the others.
  virtual void send_outfit(const eng::Dictionary& outfit);
  // On a host: the game description to every client.
  virtual void send_start();
  // On a host: a climber's events are relayed to the clients.
  virtual void hook_climber(Climber* climber);
  // A co-op climb began: the streams start over from the game description (empty on a host).
  virtual void on_game_started(const eng::Dictionary& info);
  // The hash of the synced mechanisms' keys that peers compare; 0 before there is a list.
  virtual std::int64_t mech_hash() const;

 protected:
  void _enter_tree() override;
};

}  // namespace tez
