// Settings of one transport: its limits and the time-outs it gives every peer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

// How long a silent peer is kept. A peer is dropped once a reliable command has waited
// `limit` round-trip time-outs and at least `minimum_ms`, or `maximum_ms` in any case.
struct NetTimeout {
  std::uint32_t limit = 32;
  std::uint32_t minimum_ms = 3000;
  std::uint32_t maximum_ms = 10000;
};

struct NetTransportConfig {
  NetTimeout timeout;                      // set on every peer right after it connects (a client: right after asking)
  std::uint32_t ping_interval_ms = 500;    // keep-alive pings; they are what notices a silent peer
  std::size_t max_packet_size = 64 * 1024; // larger packets are neither sent nor accepted
  std::size_t max_waiting_data = 1024 * 1024;  // bytes a peer may have waiting for reassembly or delivery
  std::size_t max_events_per_poll = 4096;  // a flood of packets cannot stall one tick for ever
  // Host: a connection attempt that has not completed within this time gives its place back
  // (0 keeps ENet's own, which holds it for up to 30 s). Such half-open attempts raise no
  // event, so without this a trickle of forged requests keeps a small room full.
  std::uint32_t handshake_timeout_ms = 0;
  // Host: the local address to bind ("" for every local address). Tests bind 127.0.0.1.
  std::string bind_ip;
};

}  // namespace eng
