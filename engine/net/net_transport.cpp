/*
 * Runs one end of an ENet connection and turns ENet's events into NetEvents. host() and connect()
 * build the transport and hand it over only on success. _peers maps our peer ids to ENet's
 * reusable peer structs, and poll() is where connections complete, packets arrive and graceful
 * disconnects end. Sends only queue packets, which leave at the next flush() or poll(). Since ENet
 * reuses its structs, a record keeps the connectID it was made with, and current() compares the
 * two before the struct is used for sending, dropping or new time-outs.
 */
#include "engine/net/net_transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace eng {

namespace {

// The result of the first call is kept, a failure included, so after a failed start every later
// host() or connect() reports the same error.
bool enet_ready() {
  // ENet's global set-up is a no-op on this platform but must come first; done once.
  static const bool ready = enet_initialize() == 0;
  return ready;
}

// Flag 0 still lets ENet send a packet larger than one datagram as reliable fragments;
// UNRELIABLE_FRAGMENTS is what keeps the pieces of a large packet unreliable too.
std::uint32_t packet_flags(NetChannel channel) {
  switch (channel) {
    case NetChannel::RELIABLE: return ENET_PACKET_FLAG_RELIABLE;
    case NetChannel::UNRELIABLE: return 0;
    case NetChannel::UNRELIABLE_FRAGMENTS: return ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  }
  // Reached only by a value outside the enumerators.
  return ENET_PACKET_FLAG_RELIABLE;
}

bool valid_channel(NetChannel channel) { return static_cast<int>(channel) < kNetChannelCount; }

// When ENet cannot format the address, ip stays empty and the port is still filled in.
NetAddress to_address(const ENetAddress& a) {
  char text[64] = {};
  NetAddress out;
  if (enet_address_get_host_ip(&a, text, sizeof text) == 0) out.ip = text;
  out.port = a.port;
  return out;
}

}  // namespace

// Takes ownership of the ENet host. The limits and the checksum are set before any traffic is
// serviced. Both ends must use the same checksum function, or neither accepts the other's
// datagrams.
NetTransport::NetTransport(ENetHost* host, bool is_host, const NetTransportConfig& config)
    : _host(host), _is_host(is_host), _config(config) {
  _host->maximumPacketSize = _config.max_packet_size;
  _host->maximumWaitingData = _config.max_waiting_data;
  _host->checksum = enet_crc32;
}

// Destroying the host also frees the peer structs that _peers and _handshakes point to. ENet does
// not notify the peers here, so a graceful end needs disconnect_all() and further polls first.
NetTransport::~NetTransport() {
  if (_host) enet_host_destroy(_host);
}

NetTransport::OpenResult NetTransport::host(std::uint16_t port, int max_clients, const NetTransportConfig& config) {
  OpenResult result;
  if (!enet_ready()) {
    result.error = "the network library could not start";
    return result;
  }
  if (max_clients < 1 || max_clients > 256) {
    result.error = "a room takes 1 to 256 clients";
    return result;
  }
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (!config.bind_ip.empty() && (!NetAddress::is_dotted_ipv4(config.bind_ip) ||
                                  enet_address_set_host_ip(&address, config.bind_ip.c_str()) != 0)) {
    result.error = "not a local address: " + config.bind_ip;
    return result;
  }
  // Not every failure of enet_host_create sets errno (running out of memory inside ENet, say), so
  // it is cleared first and a stale code from earlier work cannot end up in the message.
  errno = 0;
  ENetHost* host = enet_host_create(&address, static_cast<std::size_t>(max_clients), kNetChannelCount, 0, 0);
  if (!host) {
    const int err = errno;
    result.error = "could not open port " + std::to_string(port) + (err ? std::string(": ") + std::strerror(err) : "");
    return result;
  }
  result.transport.reset(new NetTransport(host, true, config));
  return result;
}

NetTransport::OpenResult NetTransport::connect(std::string_view host_text, std::uint16_t port,
                                               const NetTransportConfig& config) {
  OpenResult result;
  if (!enet_ready()) {
    result.error = "the network library could not start";
    return result;
  }
  // 0 means "pick a free port" when binding, but names no destination.
  if (port == 0) {
    result.error = "port 0 cannot be joined";
    return result;
  }
  const std::optional<std::string> ip = NetAddress::resolve_ipv4(host_text);
  if (!ip) {
    result.error = "unknown host: " + std::string(host_text);
    return result;
  }
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, ip->c_str()) != 0) {
    result.error = "bad address: " + *ip;
    return result;
  }
  address.port = port;
  ENetAddress local{};
  local.host = ENET_HOST_ANY;
  local.port = 0;  // bound now, so port() is known before the first send
  ENetHost* host = enet_host_create(&local, 1, kNetChannelCount, 0, 0);
  if (!host) {
    result.error = "could not open a socket";
    return result;
  }
  // Owns the host from here on, so the early return below closes the socket. It also applies the
  // limits before the connection request is made.
  std::unique_ptr<NetTransport> transport(new NetTransport(host, false, config));
  ENetPeer* peer = enet_host_connect(host, &address, kNetChannelCount, 0);
  if (!peer) {
    result.error = "could not start connecting to " + *ip;
    return result;
  }
  transport->apply_timeout(peer, config.timeout);  // governs how long the attempt may take
  // The record exists before the connection does, with connected still false: poll() looks it up
  // to tell CONNECTED from CONNECTION_FAILED.
  PeerRecord record;
  record.id = kNetHostPeer;
  record.peer = peer;
  record.connect_id = peer->connectID;
  record.address = NetAddress{*ip, port};
  transport->_peers.push_back(record);
  result.transport = std::move(transport);
  return result;
}

// ENet zeroes connectID when it resets a struct and gives it a new one for the next connection, so
// a mismatch means this record's connection is over.
bool NetTransport::PeerRecord::current() const { return peer->connectID == connect_id; }

bool NetTransport::is_connected() const {
  if (_is_host) return true;
  const PeerRecord* host = find(kNetHostPeer);
  return host && host->connected && !host->leaving;
}

// ENet reads the address back after binding, so a requested port 0 shows here as the port the
// system picked.
std::uint16_t NetTransport::port() const { return _host->address.port; }

// Also sets the ping interval, so a changed time-out keeps the configured pings. ENet puts its own
// default in place of a zero.
void NetTransport::apply_timeout(ENetPeer* peer, const NetTimeout& timeout) const {
  enet_peer_timeout(peer, timeout.limit, timeout.minimum_ms, timeout.maximum_ms);
  enet_peer_ping_interval(peer, _config.ping_interval_ms);
}

// The pointer goes into _peers and is dead after the next push_back or erase.
NetTransport::PeerRecord* NetTransport::find(NetPeerId id) {
  for (PeerRecord& r : _peers)
    if (r.id == id) return &r;
  return nullptr;
}

const NetTransport::PeerRecord* NetTransport::find(NetPeerId id) const {
  for (const PeerRecord& r : _peers)
    if (r.id == id) return &r;
  return nullptr;
}

// Matches the struct only, which may by now serve another connection; callers that need the same
// connection check current() as well.
NetTransport::PeerRecord* NetTransport::find(const ENetPeer* peer) {
  for (PeerRecord& r : _peers)
    if (r.peer == peer) return &r;
  return nullptr;
}

// Takes the id by value, so callers may pass the id of the very record being removed.
void NetTransport::erase(NetPeerId id) {
  std::erase_if(_peers, [id](const PeerRecord& r) { return r.id == id; });
}

// Compares ENet's peer slots with _handshakes on each poll. An attempt's age counts from the first
// poll that saw it: with a time-out of 2000 ms and a first sight at 5000, it survives at 7000 and
// is reset at 7001.
void NetTransport::drop_stale_handshakes() {
  if (!_is_host || _config.handshake_timeout_ms == 0) return;
  const std::uint32_t now = enet_time_get();
  for (std::size_t i = 0; i < _host->peerCount; ++i) {
    ENetPeer* p = &_host->peers[i];
    auto known = std::find_if(_handshakes.begin(), _handshakes.end(), [p](const Handshake& h) { return h.peer == p; });
    if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
      // The attempt completed or its slot was freed; forgetting it gives a later attempt in the
      // same slot a fresh clock.
      if (known != _handshakes.end()) _handshakes.erase(known);
      continue;
    }
    // A different connectID means a new attempt took the slot, so its clock restarts. The unsigned
    // subtraction stays right when the clock wraps: since 0xFFFFFFF0 and now 0x10 give 32 ms.
    if (known == _handshakes.end()) {
      _handshakes.push_back(Handshake{p, p->connectID, now});
    } else if (known->connect_id != p->connectID) {
      *known = Handshake{p, p->connectID, now};
    } else if (now - known->since_ms > _config.handshake_timeout_ms) {
      // Never connected, so never reported: the struct simply goes back to the free ones.
      enet_peer_reset(p);
      _handshakes.erase(known);
    }
  }
}

void NetTransport::poll(std::vector<NetEvent>& out) {
  drop_stale_handshakes();
  ENetEvent ev;
  std::size_t handled = 0;
  // The cap is tested before ENet is asked, so no event is fetched and then lost; what is left
  // waits for the next poll. The 0 means no blocking, and an ENet error ends the loop like an
  // empty queue.
  while (handled < _config.max_events_per_poll && enet_host_service(_host, &ev, 0) > 0) {
    ++handled;
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        if (_is_host) {
          // A struct we still know means its old connection ended unseen: report that first.
          if (PeerRecord* stale = find(ev.peer)) {
            NetEvent gone;
            gone.type = NetEventType::DISCONNECTED;
            gone.peer = stale->id;
            out.push_back(std::move(gone));
            erase(stale->id);
          }
          PeerRecord record;
          // Ids count up and are not handed out again when a peer leaves, so an id kept from an
          // old connection does not reach a newer client.
          record.id = _next_id++;
          record.peer = ev.peer;
          record.connect_id = ev.peer->connectID;
          record.address = to_address(ev.peer->address);
          record.connected = true;
          apply_timeout(ev.peer, _config.timeout);
          _peers.push_back(record);
          NetEvent e;
          e.type = NetEventType::CONNECTED;
          e.peer = record.id;
          out.push_back(std::move(e));
        } else {
          PeerRecord* record = find(ev.peer);
          // Ignores a completion for a connection we gave up or already reported.
          if (!record || !record->current() || record->connected) break;
          record->connected = true;
          apply_timeout(ev.peer, _config.timeout);
          NetEvent e;
          e.type = NetEventType::CONNECTED;
          e.peer = record->id;
          out.push_back(std::move(e));
        }
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        // ENet has already reset the struct (connectID is 0 now): match by the struct alone.
        PeerRecord* record = find(ev.peer);
        if (!record) break;
        NetEvent e;
        e.peer = record->id;
        e.reason = ev.data;
        // A host reports DISCONNECTED in every case. A client does so only when it was leaving
        // itself; otherwise an established connection becomes HOST_GONE and an unfinished one
        // CONNECTION_FAILED.
        if (_is_host || record->leaving) e.type = NetEventType::DISCONNECTED;
        else if (record->connected) e.type = NetEventType::HOST_GONE;
        else e.type = NetEventType::CONNECTION_FAILED;
        // Invalidates record, so the event is filled in before this.
        erase(record->id);
        out.push_back(std::move(e));
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        PeerRecord* record = find(ev.peer);
        // leaving is not tested: packets from a peer we are disconnecting are still delivered
        // until it is gone.
        if (record && record->current() && record->connected && ev.channelID < kNetChannelCount &&
            ev.packet->dataLength <= _config.max_packet_size) {
          NetEvent e;
          e.type = NetEventType::PACKET;
          e.peer = record->id;
          e.channel = ev.channelID;
          e.reliable = (ev.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
          e.payload.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
          out.push_back(std::move(e));
        }
        // A received packet belongs to us, so it is freed whether it was accepted or not; the
        // payload above is a copy.
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
}

void NetTransport::flush() { enet_host_flush(_host); }

bool NetTransport::send(NetPeerId peer, NetChannel channel, std::span<const std::uint8_t> bytes) {
  PeerRecord* record = find(peer);
  if (!record || !record->sendable() || !valid_channel(channel) || bytes.size() > _config.max_packet_size)
    return false;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
  if (!packet) return false;
  // On success ENet owns the packet and frees it after sending; on failure it is still ours.
  if (enet_peer_send(record->peer, static_cast<enet_uint8>(channel), packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

// All receivers share one packet, which ENet reference-counts. It is created at the first eligible
// peer, so with none nothing is allocated.
int NetTransport::send_to_all(NetChannel channel, std::span<const std::uint8_t> bytes, NetPeerId except) {
  if (!valid_channel(channel) || bytes.size() > _config.max_packet_size) return 0;
  ENetPacket* packet = nullptr;
  int sent = 0;
  for (PeerRecord& r : _peers) {
    if (r.id == except || !r.sendable()) continue;
    if (!packet) packet = enet_packet_create(bytes.data(), bytes.size(), packet_flags(channel));
    if (!packet) return sent;
    if (enet_peer_send(r.peer, static_cast<enet_uint8>(channel), packet) == 0) ++sent;
  }
  // No peer took a reference, so ENet will not free it.
  if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
  return sent;
}

bool NetTransport::disconnect(NetPeerId peer, std::uint32_t reason) {
  PeerRecord* record = find(peer);
  if (!record || record->leaving) return false;
  if (!record->connected) return disconnect_now(peer);  // still connecting: nothing to say goodbye to
  // Stops further sends and hides the peer from peers(), but the record stays until poll() sees
  // the disconnect, which keeps has_live_peers() true meanwhile.
  record->leaving = true;
  enet_peer_disconnect_later(record->peer, reason);
  return true;
}

void NetTransport::disconnect_all(std::uint32_t reason) {
  // Ids are copied first because disconnect() erases a peer that is still connecting, which would
  // break a loop over _peers.
  std::vector<NetPeerId> ids;
  for (const PeerRecord& r : _peers) ids.push_back(r.id);
  for (NetPeerId id : ids) disconnect(id, reason);
}

bool NetTransport::disconnect_now(NetPeerId peer) {
  PeerRecord* record = find(peer);
  if (!record) return false;
  // Without this test a reused struct would cut off somebody else's connection. ENet raises no
  // event for this call, so the record is erased here and not in poll().
  if (record->current()) enet_peer_disconnect_now(record->peer, 0);
  erase(peer);
  return true;
}

bool NetTransport::set_timeout(NetPeerId peer, const NetTimeout& timeout) {
  PeerRecord* record = find(peer);
  if (!record || !record->current()) return false;
  apply_timeout(record->peer, timeout);
  return true;
}

std::optional<NetAddress> NetTransport::remote_address(NetPeerId peer) const {
  const PeerRecord* record = find(peer);
  if (!record) return std::nullopt;
  return record->address;
}

std::vector<NetPeerId> NetTransport::peers() const {
  std::vector<NetPeerId> ids;
  for (const PeerRecord& r : _peers)
    if (r.connected && !r.leaving) ids.push_back(r.id);
  return ids;
}

std::optional<std::uint32_t> NetTransport::round_trip_ms(NetPeerId peer) const {
  const PeerRecord* record = find(peer);
  if (!record || !record->connected) return std::nullopt;
  return record->peer->roundTripTime;
}

// Also true for a client whose connection attempt is still open.
bool NetTransport::has_live_peers() const { return !_peers.empty(); }

}  // namespace eng
