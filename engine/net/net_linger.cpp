/*
 * Keeps closed transports serviced until their time runs out; add() sends the disconnect on its
 * way and update() polls, flushes and counts down.
 */
#include "engine/net/net_linger.h"

namespace eng {

void NetLinger::add(std::unique_ptr<NetTransport> transport, double seconds, std::uint32_t reason) {
  if (!transport) return;
  transport->disconnect_all(reason);
  transport->flush();
  _entries.push_back(Entry{std::move(transport), seconds});
}

void NetLinger::update(double delta_seconds) {
  // Going backwards lets entry i be erased without shifting the entries still to be visited.
  for (std::size_t i = _entries.size(); i-- > 0;) {
    Entry& entry = _entries[i];
    entry.seconds_left -= delta_seconds;
    if (entry.transport->has_live_peers()) {
      _scratch.clear();
      entry.transport->poll(_scratch);
      entry.transport->flush();
    }
    if (entry.seconds_left <= 0.0) _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void NetLinger::close_all() { _entries.clear(); }

}  // namespace eng
