/*
 * Checks a packet event in a fixed order (type, call id, side, channel, arguments) and runs the
 * registered handler when all pass. The first failed check decides the outcome and which counter
 * grows; an event that is no packet is not counted.
 */
#include "engine/net/net_dispatcher.h"

namespace eng {

NetDispatcher::Outcome NetDispatcher::dispatch(const NetEvent& event, bool local_is_host) {
  if (event.type != NetEventType::PACKET) return Outcome::NOT_A_PACKET;
  NetReader reader(event.payload, _limits);
  std::uint16_t id = 0;
  // A payload too short to hold an id ends up here as an unknown call too.
  const auto found = reader.read_call(id) ? _calls.find(id) : _calls.end();
  if (found == _calls.end()) {
    ++_stats.unknown_call;
    return Outcome::UNKNOWN_CALL;
  }
  const Entry& entry = found->second;
  const bool from_host = event.peer == kNetHostPeer;
  // The sender is compared with the host's id, so a host refuses a TO_HOST call that carries its
  // own id.
  const bool right_side = entry.direction == NetDirection::TO_HOST ? (local_is_host && !from_host)
                                                                    : (!local_is_host && from_host);
  if (!right_side) {
    ++_stats.wrong_side;
    return Outcome::WRONG_SIDE;
  }
  if (event.channel != static_cast<std::uint8_t>(entry.channel)) {
    ++_stats.wrong_channel;
    return Outcome::WRONG_CHANNEL;
  }
  // A handler may register more calls while it runs: map entries stay where they are.
  if (!entry.run(event.peer, reader)) {
    ++_stats.malformed;
    return Outcome::MALFORMED;
  }
  ++_stats.handled;
  return Outcome::HANDLED;
}

}  // namespace eng
