// Closed transports that are still serviced for a while so their goodbyes (and anything
// queued before them) reach the other side, then destroyed. Several may linger at once.
#pragma once

#include <memory>
#include <vector>

#include "engine/net/net_transport.h"

namespace eng {

class NetLinger {
 public:
  // Takes the transport over and starts a graceful disconnect of all its peers (`reason` for
  // the other side). It is destroyed once `seconds` have passed.
  void add(std::unique_ptr<NetTransport> transport, double seconds, std::uint32_t reason = 0);
  // Call once per frame: services every transport that still has live peers (their events are
  // discarded) and destroys those whose time is up.
  void update(double delta_seconds);
  // Destroys every lingering transport at once.
  void close_all();
  std::size_t size() const { return _entries.size(); }

 private:
  struct Entry {
    std::unique_ptr<NetTransport> transport;
    double seconds_left = 0.0;
  };
  std::vector<Entry> _entries;
  std::vector<NetEvent> _scratch;
};

}  // namespace eng
