// One end of the game's UDP connection: a host that opens a room on a port and takes a
// limited number of clients, or a client connected to one host. Three channels (see
// NetChannel). Everything happens on the calling thread: poll() once at a fixed point of the
// tick, send, then flush() after the tick's sends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/net_address.h"
#include "engine/net/net_event.h"
#include "engine/net/net_transport_config.h"

struct _ENetHost;
struct _ENetPeer;

namespace eng {

class NetTransport {
 public:
  struct OpenResult {
    std::unique_ptr<NetTransport> transport;  // null on failure
    std::string error;                        // why it failed
  };

  // Opens a room on `port` (0 picks a free one) for at most `max_clients` clients. Fails, with
  // the reason, when the port is taken: the caller may try the next one. Connection attempts
  // beyond the limit get no answer, so such a client sees CONNECTION_FAILED.
  static OpenResult host(std::uint16_t port, int max_clients, const NetTransportConfig& config = {});
  // Starts connecting to a host given as a dotted address or a host name (a name is looked up
  // here and BLOCKS). The outcome comes later as CONNECTED or CONNECTION_FAILED.
  static OpenResult connect(std::string_view host, std::uint16_t port, const NetTransportConfig& config = {});

  ~NetTransport();
  NetTransport(const NetTransport&) = delete;
  NetTransport& operator=(const NetTransport&) = delete;

  bool is_host() const { return _is_host; }
  // Host: always (once open). Client: between CONNECTED and the end of the connection.
  bool is_connected() const;
  // The local port the transport is bound to.
  std::uint16_t port() const;

  // Services the network and appends what happened since the last poll.
  void poll(std::vector<NetEvent>& out);
  // Sends everything queued now instead of at the next poll.
  void flush();

  // Queues a packet to one peer; false when the peer is unknown or leaving, the channel does not
  // exist or the packet is too large.
  bool send(NetPeerId peer, NetChannel channel, std::span<const std::uint8_t> bytes);
  // Queues one packet to every connected peer, or every one but `except`. Returns how many
  // peers it was queued for.
  int send_to_all(NetChannel channel, std::span<const std::uint8_t> bytes, NetPeerId except = kNetNoPeer);

  // Graceful disconnect: what is already queued for the peer goes first, then the peer is told
  // and a DISCONNECTED event follows (the other side sees `reason`). No more sends to it.
  bool disconnect(NetPeerId peer, std::uint32_t reason = 0);
  // Graceful disconnect of every peer (a client: of the host).
  void disconnect_all(std::uint32_t reason = 0);
  // Drops the peer at once, without notice and without a DISCONNECTED event.
  bool disconnect_now(NetPeerId peer);

  // Changes a peer's time-outs (every peer gets the configured ones when it connects).
  bool set_timeout(NetPeerId peer, const NetTimeout& timeout);
  // The peer's address as seen from here.
  std::optional<NetAddress> remote_address(NetPeerId peer) const;
  // Connected peers that are not leaving, in the order they connected.
  std::vector<NetPeerId> peers() const;
  // Round-trip time in milliseconds, or nullopt.
  std::optional<std::uint32_t> round_trip_ms(NetPeerId peer) const;
  // Whether any peer is still connected or still leaving (a lingering transport keeps being
  // serviced while this holds).
  bool has_live_peers() const;

 private:
  struct PeerRecord {
    NetPeerId id = kNetNoPeer;
    _ENetPeer* peer = nullptr;      // ENet reuses these: valid only while connect_id matches
    std::uint32_t connect_id = 0;
    NetAddress address;
    bool connected = false;         // the connection completed
    bool leaving = false;           // we started a graceful disconnect

    // ENet has not handed the struct to another connection since.
    bool current() const;
    // Connected, not leaving and current: packets may go to it.
    bool sendable() const { return connected && !leaving && current(); }
  };

  NetTransport(_ENetHost* host, bool is_host, const NetTransportConfig& config);
  PeerRecord* find(NetPeerId id);
  const PeerRecord* find(NetPeerId id) const;
  PeerRecord* find(const _ENetPeer* peer);
  void apply_timeout(_ENetPeer* peer, const NetTimeout& timeout) const;
  void erase(NetPeerId id);

  // A connection attempt the host is answering, and since when (ENet's clock, ms).
  struct Handshake {
    _ENetPeer* peer = nullptr;
    std::uint32_t connect_id = 0;
    std::uint32_t since_ms = 0;
  };
  // Host: gives back the places of attempts older than the handshake time-out.
  void drop_stale_handshakes();

  _ENetHost* _host = nullptr;
  std::vector<Handshake> _handshakes;
  bool _is_host = false;
  NetTransportConfig _config;
  std::vector<PeerRecord> _peers;
  NetPeerId _next_id = 2;
};

}  // namespace eng
