// The co-op network layer: one room on the local network, hosted here or joined. A host opens
// its game port (or one two, four or six above), names its address in a room code, announces
// itself on the LAN every second and welcomes up to three clients into free roster places, or
// tells them why not; a client joins by code, address or a room heard on the LAN, says hello
// and adopts what its host sends. Leaving lets the goodbyes go out for a moment longer.
//
// It lives under the game flow, made by the session on first use and kept from then on. The
// state streams (snapshots, world states, inputs, timed events) build on the calls here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "coop/coop_calls.h"
#include "coop/coop_streams.h"
#include "coop/room_browser.h"
#include "coop/room_code.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/net_dispatcher.h"
#include "engine/net/net_linger.h"
#include "engine/net/net_name_lookup.h"
#include "engine/net/net_transport.h"
#include "engine/net/udp_broadcaster.h"
#include "engine/scene/node.h"
#include "world/mech/i_team_cache_net.h"
#include "world/mech/i_team_net.h"

namespace tez {

class Climber;
class CoopSession;

class CoopNet : public eng::Node, public ITeamNet, public ITeamCacheNet {
 public:
  // What opening or joining a room answers; the dedicated server prints the number.
  enum class Error : int {
    OK = 0,
    UNAVAILABLE = 2,
    CANT_CREATE = 20,
    CANT_CONNECT = 25,
    INVALID_PARAMETER = 31,
  };
  enum class Role { NONE, HOST, CLIENT };

  static constexpr std::string_view GROUP = "coop_net";
  static constexpr int PORT = RoomCode::PORT;
  static constexpr int DISCOVERY_PORT = 24681;
  static constexpr std::string_view VERSION = "tez0-coop-3";
  static constexpr std::string_view ALPHABET = RoomCode::ALPHABET;
  // Per-peer time-outs: limit factor and bounds (ms).
  static constexpr std::uint32_t TIMEOUT_LIMIT = 32;
  static constexpr std::uint32_t TIMEOUT_MIN = 3000;
  static constexpr std::uint32_t TIMEOUT_MAX = 10000;
  // Clients a host takes (the roster's places but its own).
  static constexpr int MAX_CLIENTS = 3;
  // Ports tried, two apart from PORT.
  static constexpr int PORT_TRIES = 4;
  // Beyond the clients, the host keeps one place for a client it must turn away (so it hears
  // why) and a few for connection attempts still shaking hands, which a flood of forged
  // requests would otherwise fill.
  static constexpr int SPARE_PEERS = 1;
  static constexpr int HANDSHAKE_PEERS = 4;
  static constexpr std::uint32_t HANDSHAKE_TIMEOUT_MS = 500;
  // Seconds between a refusal and dropping the refused peer.
  static constexpr double KICK_DELAY = 0.4;
  // Seconds a peer may stay connected without a place before it is dropped.
  static constexpr double HELLO_WAIT = 5.0;
  // Seconds a closed transport keeps being serviced.
  static constexpr double LINGER = 1.5;
  static constexpr double BEACON_PERIOD = 1.0;
  // Seconds the overlay shows a leave or a late join.
  static constexpr float TOAST_SECONDS = 3.0f;
  // The largest packet either side sends or takes.
  static constexpr std::size_t MAX_PACKET_BYTES = 16 * 1024;

  static constexpr std::string_view REFUSED_VERSION = "Другая версия игры у хоста";
  static constexpr std::string_view REFUSED_FULL = "Комната заполнена (4 из 4)";
  static constexpr std::string_view ENDED_NO_ANSWER = "Не удалось подключиться к комнате";
  static constexpr std::string_view ENDED_HOST_GONE = "Хост закрыл комнату";

  // Where rooms are opened and announced. The game uses the defaults; tests keep to loopback.
  struct Settings {
    std::string bind_ip;                         // "" binds every local address
    std::string beacon_ip = "255.255.255.255";   // where the room beacon goes
    int port = PORT;                             // the first game port tried
    int discovery_port = DISCOVERY_PORT;         // the beacon's port, sent and listened on
    std::string local_ip;                        // "" chooses among the machine's addresses
  };

  explicit CoopNet(std::string name = "CoopNet");
  ~CoopNet() override;

  Settings settings;
  // The session this layer serves; set by the session that makes it.
  eng::Handle<CoopSession> session;
  Role role = Role::NONE;
  // The game port opened (host) or joined (client).
  int port = PORT;
  // The room code: the host's own; on a client the joined address's, then the host's.
  std::string code;
  // Host: its chosen local address. Client: the address (or name) joined.
  std::string host_ip;
  // Host: the roster place of every accepted client.
  std::map<eng::NetPeerId, int> peer_slots;
  // The last status text.
  std::string status;

  eng::Signal<std::string> status_changed;
  // A room was added to or removed from the list.
  eng::Signal<> rooms_changed;
  // A client's connection ended for good (no answer, refused, host gone), with the reason.
  eng::Signal<std::string> ended;

  bool is_host() const { return role == Role::HOST; }
  bool is_client() const { return role == Role::CLIENT; }

  // Opens a room on this machine.
  virtual Error host();
  // Joins by a typed room code or address.
  virtual Error join(std::string_view text);
  // Joins a listed room, an address or a host name (looked up without stopping the game).
  virtual Error join_address(std::string_view ip, int port);
  // Leaves or closes the room; code, port, host address and status stay.
  virtual void close();

  // The room list of the co-op screen.
  void start_browse();
  void stop_browse();
  bool is_browsing() const { return _browser.is_listening(); }
  // The port browsed on (settings.discovery_port, or the free one picked for 0).
  int browse_port() const { return _browser.port(); }
  const std::map<std::string, RoomInfo>& rooms() const { return _browser.rooms(); }
  std::vector<RoomInfo> room_list() const { return _browser.room_list(); }

  // On a host: the public roster, rope flag, start camp and mode to every client.
  virtual void broadcast_roster();
  // This player's outfit to the others.
  virtual void send_outfit(const eng::Dictionary& outfit);
  // On a host: the game description to every client.
  virtual void send_start();
  // On a client: asks the host to warp this player to a lit camp.
  void request_warp(std::string_view camp_id);
  // On a host: a climber's events are relayed to the clients.
  virtual void hook_climber(Climber* climber);
  // A co-op climb began: the streams start over from the game description (empty on a host).
  virtual void on_game_started(const eng::Dictionary& info);
  // The hash of the synced mechanisms' keys that peers compare; 0 before there is a list.
  virtual std::int64_t mech_hash() const;

  // --- class-wide ----------------------------------------------------------------------------
  // The address a room code names: the machine's LAN address ranked 192.168 > 10 > 172 > others.
  static std::string local_ip();
  static std::string local_ip(const std::vector<std::string>& addresses);
  static std::string ip_to_code(std::string_view ip, int port = PORT) { return RoomCode::encode(ip, port); }
  static RoomCode::Address parse_address(std::string_view text) { return RoomCode::parse(text); }

  // --- state streams -------------------------------------------------------------------------
  // The client's render clock: the host's time, a moment behind.
  double render_time() const { return _streams->render_time(); }
  CoopStreams& streams() { return *_streams; }
  const CoopStreams& streams() const { return *_streams; }
  // ITeamNet, ITeamCacheNet: on a host with members, to every client.
  void broadcast_event_text(std::string_view text, float seconds) override { _streams->send_text(text, seconds); }
  void broadcast_race(int phase, float time, int winner) override { _streams->send_race(phase, time, winner); }
  void broadcast_finale(const TeamSummary& summary) override { _streams->send_finale(summary); }
  void on_team_fx(std::string_view kind, const eng::Vector3& point) override { _streams->send_fx(kind, point); }
  void broadcast_team_cache(std::string_view cache_id, std::span<const int> opener_slots) override {
    _streams->send_team_cache(cache_id, opener_slots);
  }

  // --- for the streams and tests -------------------------------------------------------------
  eng::NetTransport* transport() const { return _transport.get(); }
  eng::NetDispatcher& dispatcher() { return _dispatcher; }
  const eng::NetDispatcher& dispatcher() const { return _dispatcher; }
  std::size_t lingering() const { return _linger.size(); }
  // Whether the host has welcomed this client.
  bool welcomed() const { return _welcomed; }
  // The peer holding a roster place, or kNetNoPeer.
  eng::NetPeerId peer_of_slot(int slot) const;
  // Sends a host call to every client that holds a place (others hear nothing until welcomed).
  template <class... Args>
  int send_to_members(const eng::NetCall<Args...>& call, const std::type_identity_t<Args>&... args) {
    return send_to_members_except(eng::kNetNoPeer, call, args...);
  }
  template <class... Args>
  int send_to_members_except(eng::NetPeerId except, const eng::NetCall<Args...>& call,
                             const std::type_identity_t<Args>&... args);

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _process(double dt) override;
  void _physics_process(double dt) override;

 private:
  struct PendingDrop {
    std::uint64_t transport_serial = 0;
    eng::NetPeerId peer = eng::kNetNoPeer;
    double seconds_left = 0.0;
  };

  void _register_calls();
  void _set_status(std::string text);
  void _say(const std::string& text) const;
  eng::NetTransportConfig _config() const;
  void _adopt(std::unique_ptr<eng::NetTransport> transport);
  Error _connect(const std::string& ip);
  void _end_client(std::string_view reason);
  void _poll();
  void _on_event(const eng::NetEvent& event);
  void _leave(eng::NetPeerId peer);
  void _refuse(eng::NetPeerId peer, std::string_view reason);
  bool _refused(eng::NetPeerId peer) const;
  void _update_drops(double dt);
  void _update_beacon(double dt);
  bool _holds_slot(eng::NetPeerId peer) const { return peer_slots.count(peer) != 0; }

  // Host side of the calls.
  void _on_hello(eng::NetPeerId from, const std::string& name, const eng::Dictionary& outfit,
                 const std::string& version);
  void _on_client_outfit(eng::NetPeerId from, const eng::Dictionary& outfit);
  void _on_warp(eng::NetPeerId from, const std::string& camp_id);
  // Client side.
  void _on_reject(const std::string& reason);
  void _on_welcome(std::int32_t slot, const std::string& room_code, const eng::Array& roster, bool rope,
                   const eng::Dictionary& game);
  void _on_roster(const eng::Array& roster, bool rope, const std::string& camp, const std::string& mode);
  void _on_host_outfit(std::int32_t slot, const eng::Dictionary& outfit);
  void _on_start(const eng::Dictionary& info);
  void _on_spawn(std::int32_t slot, const eng::Dictionary& entry, const eng::Vector3& at);
  void _on_despawn(std::int32_t slot);

  std::unique_ptr<eng::NetTransport> _transport;
  std::unique_ptr<CoopStreams> _streams;
  // Which transport a delayed drop meant: peer ids start over with every transport.
  std::uint64_t _transport_serial = 0;
  eng::NetDispatcher _dispatcher;
  eng::NetLinger _linger;
  eng::NetNameLookup _lookup;
  eng::UdpBroadcaster _beacon;
  double _beacon_timer = 0.0;
  RoomBrowser _browser;
  bool _welcomed = false;
  // Host: seconds each connected peer without a place has waited.
  std::map<eng::NetPeerId, double> _waiting;
  std::vector<PendingDrop> _drops;
  std::vector<eng::NetEvent> _events;
};

template <class... Args>
int CoopNet::send_to_members_except(eng::NetPeerId except, const eng::NetCall<Args...>& call,
                                    const std::type_identity_t<Args>&... args) {
  if (!is_host() || !_transport) return 0;
  int sent = 0;
  for (const auto& [peer, slot] : peer_slots)
    if (peer != except && _dispatcher.send(*_transport, peer, call, args...)) ++sent;
  return sent;
}

}  // namespace tez
