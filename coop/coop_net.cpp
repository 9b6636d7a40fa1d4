/*
 * Runs a room's connection as host or client over one replaceable transport. Each frame, _process
 * finishes a pending name look-up, polls events, ages delayed drops, sends the beacon and flushes
 * what was queued. Incoming packets go through the dispatcher to the handlers registered in the
 * constructor, which check the role and the sender's standing before they touch the session. The
 * host seats a peer in answer to its hello and relays changes to the seated peers; a client takes
 * roster, start and spawn calls only after its welcome. close() clears the per-connection state,
 * and a handler may trigger it, so the transport must be checked again after events have run.
 */
#include "coop/coop_net.h"

#include <algorithm>

#include "coop/coop_session.h"
#include "coop/coop_wire.h"
#include "coop/room_beacon.h"
#include "coop/team.h"
#include "core/save_game.h"
#include "engine/core/format.h"
#include "engine/net/local_addresses.h"
#include "engine/net/net_address.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/player_root.h"
#include "ui/i_hud.h"

namespace tez {

namespace {

constexpr std::string_view HUD_GROUP = "hud";

using namespace coop_calls;

// What either side reads or writes; no call of ours needs more.
eng::NetLimits coop_limits() {
  eng::NetLimits limits;
  limits.max_text_bytes = 1024;
  limits.max_float_count = 4096;
  limits.max_list_count = 1024;
  limits.max_record_count = 64;
  limits.max_depth = 8;
  return limits;
}

}  // namespace

CoopNet::CoopNet(std::string name) : eng::Node(std::move(name)), _dispatcher(coop_limits()) {
  set_process_mode(ProcessMode::ALWAYS);
  set_process(true);
  set_physics_process_priority(40);
  set_physics_process(true);
  _register_calls();
  _streams = std::make_unique<CoopStreams>(*this);
  _streams->register_calls();
}

CoopNet::~CoopNet() = default;

void CoopNet::_enter_tree() { add_to_group(std::string(GROUP)); }

void CoopNet::_exit_tree() {
  // The goodbyes are queued and sent now; there is no time to linger.
  CoopNet::close();
  // Must follow close(), which moves a connected transport into _linger; in the other order that
  // transport would stay behind in the list.
  _linger.close_all();
  stop_browse();
}

// --- small helpers -------------------------------------------------------------------------------

void CoopNet::_set_status(std::string text) {
  // Stored before the signal, so a listener that reads status sees the new text.
  status = std::move(text);
  status_changed.emit(status);
}

void CoopNet::_say(const std::string& text) const {
  if (!is_inside_tree()) return;
  tree()->broadcast<IHud>(HUD_GROUP, [&](IHud& hud) { hud.show_event(text, TOAST_SECONDS); });
}

eng::NetTransportConfig CoopNet::_config() const {
  eng::NetTransportConfig config;
  config.timeout = eng::NetTimeout{TIMEOUT_LIMIT, TIMEOUT_MIN, TIMEOUT_MAX};
  config.max_packet_size = MAX_PACKET_BYTES;
  config.bind_ip = settings.bind_ip;
  config.handshake_timeout_ms = HANDSHAKE_TIMEOUT_MS;
  return config;
}

// Both host() and _connect() install their transport here, so the serial changes with each one.
// _poll compares it to abandon an old batch, and the drop list to pass over entries made for an
// earlier transport.
void CoopNet::_adopt(std::unique_ptr<eng::NetTransport> transport) {
  _transport = std::move(transport);
  ++_transport_serial;
}

// The map runs from peer to slot, so the reverse takes a scan; it is short, since _on_hello seats
// at most MAX_CLIENTS peers. A slot without a remote peer, such as the host's own, gives
// kNetNoPeer.
eng::NetPeerId CoopNet::peer_of_slot(int slot) const {
  for (const auto& [peer, s] : peer_slots)
    if (s == slot) return peer;
  return eng::kNetNoPeer;
}

std::string CoopNet::local_ip() { return local_ip(eng::local_ipv4_addresses()); }

std::string CoopNet::local_ip(const std::vector<std::string>& addresses) {
  auto rank = [](std::string_view ip) {
    if (ip.starts_with("192.168.")) return 0;
    if (ip.starts_with("10.")) return 1;
    if (ip.starts_with("172.")) return 2;
    return 5;
  };
  std::string best;
  // Higher than every rank, so the first acceptable address is taken whatever its range.
  int best_rank = 99;
  for (const std::string& ip : addresses) {
    // Exactly three dots keeps dotted IPv4 text; loopback and link-local addresses are passed over
    // because other machines on the LAN could not use them to reach this one.
    if (std::count(ip.begin(), ip.end(), '.') != 3 || ip.starts_with("127.") || ip.starts_with("169.254.")) continue;
    // The strict comparison keeps the earlier of two equally ranked addresses. A 10. address
    // followed by two 192.168. ones gives ranks 1, 0, 0, and the middle one wins.
    if (const int r = rank(ip); r < best_rank) {
      best = ip;
      best_rank = r;
    }
  }
  // With no usable address the code names loopback, which works only on this machine.
  return best.empty() ? std::string("127.0.0.1") : best;
}

// --- opening, joining, closing -------------------------------------------------------------------------

CoopNet::Error CoopNet::host() {
  close();
  // close() may just have put the previous room's transport into _linger, where it would still
  // hold its port; ending it now frees the port for the attempts below.
  _linger.close_all();
  std::string last_error;
  for (int k = 0; k < PORT_TRIES; ++k) {
    const int try_port = settings.port + 2 * k;
    // Stops before the cast to 16 bits could wrap. Starting from 65533, the tries are 65533 and
    // 65535, and 65537 ends the loop.
    if (try_port < 1 || try_port > 65535) break;
    // Room for 3 + 1 + 4 = 8 peers at the transport, more than may play; the limit on players is
    // applied in _on_hello.
    eng::NetTransport::OpenResult opened = eng::NetTransport::host(
        static_cast<std::uint16_t>(try_port), MAX_CLIENTS + SPARE_PEERS + HANDSHAKE_PEERS, _config());
    if (!opened.transport) {
      last_error = opened.error;
      continue;
    }
    _adopt(std::move(opened.transport));
    port = try_port;
    break;
  }
  if (!_transport) {
    _set_status("Не удалось открыть комнату (порт занят?)");
    return Error::CANT_CREATE;
  }
  // Set only once a transport is open. On the failure path above, the role stays NONE as close()
  // left it.
  role = Role::HOST;
  host_ip = settings.local_ip.empty() ? local_ip() : settings.local_ip;
  // The code counts the port from the game port, whatever port the settings start from.
  code = ip_to_code(host_ip, port);
  _beacon.open(settings.beacon_ip, static_cast<std::uint16_t>(settings.discovery_port));
  // Zero makes the next _update_beacon announce the room at once instead of a period later.
  _beacon_timer = 0.0;
  _set_status(eng::fmt("Комната открыта · код %s", code));
  return Error::OK;
}

CoopNet::Error CoopNet::join(std::string_view text) {
  const RoomCode::Address address = parse_address(text);
  // An empty ip marks text that could not be parsed. Returning here, before join_address() calls
  // close(), leaves a room that is already open untouched by a mistyped code.
  if (address.ip.empty()) {
    _set_status(eng::fmt("Не понял код «%s»", std::string(text)));
    return Error::INVALID_PARAMETER;
  }
  return join_address(address.ip, address.port);
}

CoopNet::Error CoopNet::join_address(std::string_view ip_text, int join_port) {
  close();
  _linger.close_all();
  const std::string ip(ip_text);
  if (ip.empty() || join_port < 1 || join_port > 65535) {
    _set_status(eng::fmt("Не удалось подключиться к %s", ip));
    return Error::CANT_CONNECT;
  }
  // port and host_ip are set before _connect(), which reads port for the target and host_ip for
  // its failure text.
  port = join_port;
  host_ip = ip;
  code = ip_to_code(ip, join_port);
  if (eng::NetAddress::is_dotted_ipv4(ip)) {
    if (const Error err = _connect(ip); err != Error::OK) return err;
  } else {
    // A host name: its address comes from a look-up that may take seconds; the connection
    // starts once it answers (see _process).
    _lookup.start(ip);
  }
  // The client role with no transport is the state in which _process waits for the look-up. If
  // _connect() failed above, the role remains NONE.
  role = Role::CLIENT;
  _welcomed = false;
  _set_status(eng::fmt("Подключаюсь к %s…", ip));
  return Error::OK;
}

// OK means only that the attempt has begun; success or failure arrives later as a CONNECTED or
// CONNECTION_FAILED event. The status names host_ip, so a player who typed a host name sees that
// name and not the address it resolved to.
CoopNet::Error CoopNet::_connect(const std::string& ip) {
  eng::NetTransport::OpenResult opened =
      eng::NetTransport::connect(ip, static_cast<std::uint16_t>(port), _config());
  if (!opened.transport) {
    _set_status(eng::fmt("Не удалось подключиться к %s", host_ip));
    return Error::CANT_CONNECT;
  }
  _adopt(std::move(opened.transport));
  return Error::OK;
}

void CoopNet::close() {
  if (_transport) {
    // A connected transport is handed over to be serviced for LINGER seconds; one that never
    // connected has nobody to say goodbye to and is destroyed on the next line.
    if (_transport->is_connected()) _linger.add(std::move(_transport), LINGER);
    _transport.reset();
  }
  // A late answer must not start a connection to a room that was given up.
  _lookup.cancel();
  _beacon.close();
  role = Role::NONE;
  // These three are keyed by peer id, and ids start over with the next transport, so entries left
  // here would be taken for its peers.
  peer_slots.clear();
  _waiting.clear();
  _drops.clear();
  _welcomed = false;
  _streams->close();
}

void CoopNet::_end_client(std::string_view reason) {
  // Closing comes first so that listeners of ended find the role at NONE and may open or join
  // another room from their handler. The reason is copied only after close(), so the view must not
  // point into anything close() clears.
  close();
  ended.emit(std::string(reason));
}

// --- browsing -------------------------------------------------------------------------------------

void CoopNet::start_browse() { _browser.start(static_cast<std::uint16_t>(settings.discovery_port), VERSION); }

void CoopNet::stop_browse() {
  // Read before the browser stops; rooms_changed is then emitted only if there were rooms to take
  // off the list.
  const bool had = !_browser.rooms().empty();
  _browser.stop();
  if (had) rooms_changed.emit();
}

// --- each frame -----------------------------------------------------------------------------------

void CoopNet::_process(double dt) {
  // Holds only while a host name is being joined: already a client, no transport yet, and the
  // look-up no longer running.
  if (is_client() && !_transport && !_lookup.pending()) {
    if (const std::optional<std::string> resolved = _lookup.result()) {
      // The answer was copied into resolved, so it can still be used after the look-up is cleared.
      _lookup.cancel();
      // An empty answer means the name was not found. It ends the attempt the same way as a
      // connection that cannot be opened.
      if (resolved->empty() || _connect(*resolved) != Error::OK) {
        _set_status(eng::fmt("Не удалось подключиться к %s", host_ip));
        _end_client(ENDED_NO_ANSWER);
        return;
      }
    }
  }
  // Polling comes before the flush so that replies queued by the handlers leave in this same
  // frame. The transport is tested again below because a handler may have closed it.
  _poll();
  _update_drops(dt);
  _update_beacon(dt);
  if (_transport) _transport->flush();
  // Runs even without a current transport, since closed ones still need servicing until their time
  // is up.
  _linger.update(dt);
  if (_browser.update(dt)) rooms_changed.emit();
}

void CoopNet::_poll() {
  if (!_transport) return;
  _events.clear();
  _transport->poll(_events);
  // A null check alone would miss a handler that closes one transport and adopts another: the
  // pointer is set again, but the serial has gone from, say, 4 to 5, and the remaining events
  // carry the old peer ids.
  const std::uint64_t serial = _transport_serial;
  for (const eng::NetEvent& event : _events) {
    // A handler may close or replace the transport: the rest of this batch belonged to it.
    if (!_transport || _transport_serial != serial) return;
    _on_event(event);
  }
}

void CoopNet::_on_event(const eng::NetEvent& event) {
  using eng::NetEventType;
  switch (event.type) {
    case NetEventType::CONNECTED:
      if (is_host()) {
        // Starts the HELLO_WAIT clock. The peer gets no slot, and so no member calls, until
        // _on_hello accepts it.
        _waiting[event.peer] = 0.0;
        _set_status(eng::fmt("Кто-то стучится (%d)…", event.peer));
      } else if (is_client()) {
        CoopSession* s = session.get();
        // The typed name as it is: the host gives an unnamed player the default of the
        // place it gets, so two unnamed players never look like one player reconnecting.
        const std::string name = s && CoopWire::is_named(s->player_name) ? s->my_name() : std::string();
        SaveGame::ensure();
        _dispatcher.send(*_transport, eng::kNetHostPeer, C_HELLO, name, SaveGame::equipped, std::string(VERSION));
        _set_status("Подключено · ждём ответа хоста…");
      }
      return;
    case NetEventType::DISCONNECTED:
      if (is_host()) {
        _waiting.erase(event.peer);
        // A peer that was refused or never said hello holds no slot, so its going is not announced
        // to the room.
        if (_holds_slot(event.peer)) _leave(event.peer);
      }
      return;
    case NetEventType::CONNECTION_FAILED:
      if (!is_client()) return;
      _set_status("Не удалось подключиться: хост не отвечает");
      _end_client(ENDED_NO_ANSWER);
      return;
    case NetEventType::HOST_GONE:
      if (is_client()) _end_client(ENDED_HOST_GONE);
      return;
    case NetEventType::PACKET: _dispatcher.dispatch(event, is_host()); return;
  }
}

void CoopNet::_update_drops(double dt) {
  if (!is_host() || !_transport) return;
  // Walks backwards so that erasing an entry does not shift those still to be visited.
  for (std::size_t i = _drops.size(); i-- > 0;) {
    PendingDrop& d = _drops[i];
    d.seconds_left -= dt;
    if (d.seconds_left > 0.0) continue;
    // Copied because the erase below leaves d referring to a removed element.
    const PendingDrop due = d;
    _drops.erase(_drops.begin() + static_cast<std::ptrdiff_t>(i));
    if (due.transport_serial == _transport_serial) _transport->disconnect(due.peer);
  }
  // A peer that never says hello would hold a place of the transport for ever.
  for (auto it = _waiting.begin(); it != _waiting.end();) {
    if (_holds_slot(it->first)) {
      it = _waiting.erase(it);
      continue;
    }
    it->second += dt;
    // A refused peer normally goes earlier, through _drops after 0.4 seconds; this limit of 5
    // catches peers that stay silent.
    if (it->second > HELLO_WAIT) {
      _transport->disconnect(it->first);
      it = _waiting.erase(it);
    } else {
      ++it;
    }
  }
}

void CoopNet::_update_beacon(double dt) {
  if (!is_host() || !_beacon.is_open()) return;
  _beacon_timer -= dt;
  if (_beacon_timer > 0.0) return;
  // Set afresh, not added to, so a long stall leads to one announcement and not a burst: after a
  // 2.5 second frame the next beacon is still a full second away.
  _beacon_timer = BEACON_PERIOD;
  const CoopSession* s = session.get();
  std::string name = "Хост";
  // An unlabelled room goes by the name in slot 0, the host's own place.
  if (s) name = s->room_label.empty() ? s->roster_name(0) : s->room_label;
  const int players = s ? s->count() : 1;
  _beacon.send(RoomBeacon::format(VERSION, code, name, players, port));
}

// --- calls -----------------------------------------------------------------------------------------

void CoopNet::_register_calls() {
  using eng::NetPeerId;
  _dispatcher.on(C_HELLO, [this](NetPeerId from, const std::string& name, const eng::Dictionary& outfit,
                                 const std::string& version) { _on_hello(from, name, outfit, version); });
  _dispatcher.on(C_OUTFIT, [this](NetPeerId from, const eng::Dictionary& outfit) { _on_client_outfit(from, outfit); });
  _dispatcher.on(C_WARP, [this](NetPeerId from, const std::string& camp) { _on_warp(from, camp); });
  _dispatcher.on(H_REJECT, [this](NetPeerId, const std::string& reason) { _on_reject(reason); });
  _dispatcher.on(H_WELCOME, [this](NetPeerId, std::int32_t slot, const std::string& room_code, const eng::Array& roster,
                                   bool rope, const eng::Dictionary& game) {
    _on_welcome(slot, room_code, roster, rope, game);
  });
  _dispatcher.on(H_ROSTER, [this](NetPeerId, const eng::Array& roster, bool rope, const std::string& camp,
                                  const std::string& mode) { _on_roster(roster, rope, camp, mode); });
  _dispatcher.on(H_OUTFIT,
                 [this](NetPeerId, std::int32_t slot, const eng::Dictionary& outfit) { _on_host_outfit(slot, outfit); });
  _dispatcher.on(H_START, [this](NetPeerId, const eng::Dictionary& info) { _on_start(info); });
  _dispatcher.on(H_SPAWN, [this](NetPeerId, std::int32_t slot, const eng::Dictionary& entry, const eng::Vector3& at) {
    _on_spawn(slot, entry, at);
  });
  _dispatcher.on(H_DESPAWN, [this](NetPeerId, std::int32_t slot) { _on_despawn(slot); });
}

// Needs an open transport. The disconnect is put off by KICK_DELAY so that the reason can reach
// the peer first.
void CoopNet::_refuse(eng::NetPeerId peer, std::string_view reason) {
  _dispatcher.send(*_transport, peer, H_REJECT, std::string(reason));
  _drops.push_back(PendingDrop{_transport_serial, peer, KICK_DELAY});
}

// The list of pending drops doubles as the memory of who was turned away, so an entry counts until
// its drop is carried out. The serial is compared because a later transport may give the same id
// to another peer.
bool CoopNet::_refused(eng::NetPeerId peer) const {
  return std::any_of(_drops.begin(), _drops.end(), [&](const PendingDrop& d) {
    return d.peer == peer && d.transport_serial == _transport_serial;
  });
}

void CoopNet::_leave(eng::NetPeerId peer) {
  const auto found = peer_slots.find(peer);
  if (found == peer_slots.end()) return;
  const int slot = found->second;
  // Erased before the calls below, so the leaver is not among their recipients.
  peer_slots.erase(found);
  CoopSession* s = session.get();
  // Read before remove_slot() takes the roster entry away.
  const std::string name = s ? s->roster_name(slot) : eng::fmt("Игрок %d", slot + 1);
  if (s) s->remove_slot(slot);
  // Sent before the roster because the receiving client looks up the leaver's name in its own
  // roster, which should still hold the slot when the despawn arrives.
  send_to_members(H_DESPAWN, slot);
  broadcast_roster();
  _set_status(eng::fmt("%s вышел из комнаты", name));
  _say(eng::fmt("%s вышел из игры", name));
}

void CoopNet::_on_hello(eng::NetPeerId from, const std::string& name, const eng::Dictionary& outfit,
                        const std::string& version) {
  if (!is_host() || !_transport) return;
  // A second hello from a player already in the room would take a second place; one already
  // refused hears nothing more.
  if (_holds_slot(from) || _refused(from)) return;
  if (version != VERSION) return _refuse(from, REFUSED_VERSION);
  CoopSession* s = session.get();
  const std::optional<eng::NetAddress> address = _transport->remote_address(from);
  // A player whose connection died and who joins again from the same machine under the same
  // name takes the stale place back. Only the address counts (a new connection has a new
  // port), and only a typed name, since every unnamed player looks alike.
  if (s && address && CoopWire::is_named(name)) {
    // Collected first and removed afterwards, because _leave() erases from peer_slots and would
    // upset the loop over it.
    std::vector<eng::NetPeerId> stale;
    for (const auto& [peer, slot] : peer_slots) {
      const std::optional<eng::NetAddress> other = _transport->remote_address(peer);
      if (peer != from && other && other->ip == address->ip &&
          s->roster_name(slot) == CoopSession::clean_name(name, slot))
        stale.push_back(peer);
    }
    for (eng::NetPeerId peer : stale) {
      // Giving up the slot before cutting the connection means a later DISCONNECTED event for this
      // peer finds no slot and announces nothing twice.
      _leave(peer);
      _transport->disconnect_now(peer);
    }
  }
  // Asked after stale places were freed: with three clients seated, one of them a dead connection
  // of this player, the count is down to 2 here and the player gets in. Without a session the slot
  // is -1 and the peer is refused, so s is not null below.
  const int slot = s ? s->free_slot() : -1;
  if (slot < 0 || static_cast<int>(peer_slots.size()) >= MAX_CLIENTS) return _refuse(from, REFUSED_FULL);

  peer_slots[from] = slot;
  _waiting.erase(from);
  s->set_slot(slot, eng::Dictionary{{"name", CoopSession::clean_name(name, slot)},
                                    {"outfit", CoopWire::outfit(outfit)},
                                    {"kind", std::string(CoopSession::KIND_NET)},
                                    {"peer", from}});
  // A race is run without the team rope, whatever the room's rope setting says.
  const bool rope = s->rope_mode && s->game_mode != Team::RACE_MODE;
  // The welcome has to go out before the roster, since a client ignores H_ROSTER until it has been
  // welcomed.
  _dispatcher.send(*_transport, from, H_WELCOME, slot, code, s->public_roster(), rope,
                   s->in_game ? s->game_info() : eng::Dictionary{});
  broadcast_roster();
  const std::string joined = s->roster_name(slot);
  _set_status(eng::fmt("%s в команде", joined));
  // Outside a climb there is no climber to add.
  if (!s->in_game) return;
  if (s->spawn_late(slot)) {
    const Climber* c = s->climber_at(slot);
    const eng::Vector3 at = c ? c->global_position() : eng::Vector3(0.0f);
    // The newcomer is left out because its welcome already carried the game description; the
    // others need the new climber's entry and position.
    send_to_members_except(from, H_SPAWN, slot, s->public_entry(slot), at);
    _say(eng::fmt("%s присоединился к восхождению", joined));
  }
}

void CoopNet::_on_client_outfit(eng::NetPeerId from, const eng::Dictionary& outfit) {
  CoopSession* s = session.get();
  const auto found = peer_slots.find(from);
  // Only a seated peer may change an outfit, and the slot comes from the host's own map, not from
  // the message.
  if (!is_host() || !s || found == peer_slots.end()) return;
  const int slot = found->second;
  s->set_outfit(slot, CoopWire::outfit(outfit));
  broadcast_roster();
  // Sends what the session now holds instead of what arrived, so every member, the sender
  // included, shows the same outfit.
  send_to_members(H_OUTFIT, slot, s->public_entry(slot).value("outfit").dictionary_ref());
}

void CoopNet::_on_warp(eng::NetPeerId from, const std::string& camp_id) {
  CoopSession* s = session.get();
  const auto found = peer_slots.find(from);
  if (!is_host() || !s || found == peer_slots.end() || !CoopWire::valid_id(camp_id)) return;
  // The slot is the sender's own, so a client can ask to move nobody but itself.
  s->warp_slot_to_camp(found->second, camp_id);
}

void CoopNet::_on_reject(const std::string& reason) {
  // A rejection counts only as the answer to a hello; once welcomed, the client leaves it
  // unheeded.
  if (!is_client() || _welcomed) return;
  const std::string text = CoopWire::reason(reason);
  _set_status(text);
  _end_client(text);
}

void CoopNet::_on_welcome(std::int32_t slot, const std::string& room_code, const eng::Array& roster, bool rope,
                          const eng::Dictionary& game) {
  if (!is_client() || _welcomed) return;
  CoopSession* s = session.get();
  const std::optional<eng::Array> checked = CoopWire::roster(roster);
  // The order matters: the roster is dereferenced only after it passed its check, and
  // client_welcome() runs last because it acts on the session. Any failure ends the connection, as
  // the client has no place to play from.
  if (!s || !CoopWire::valid_slot(slot) || !checked || !s->client_welcome(slot, *checked, rope)) {
    _set_status(std::string(ENDED_NO_ANSWER));
    _end_client(ENDED_NO_ANSWER);
    return;
  }
  // Opens the way for the roster, outfit, start, spawn and despawn handlers, which return early
  // until this is set.
  _welcomed = true;
  // The host's code replaces the one worked out from the joined address; if none usable was sent,
  // the latter stays.
  if (const std::string sent = CoopWire::room_code(room_code); !sent.empty()) code = sent;
  _set_status(eng::fmt("Ты в команде · место %d", slot + 1));
  // An empty description means that no climb is running, and the client stays in the room until
  // H_START.
  if (!game.empty()) s->client_start(CoopWire::game_description(game));
}

void CoopNet::_on_roster(const eng::Array& roster, bool rope, const std::string& camp, const std::string& mode) {
  CoopSession* s = session.get();
  if (!is_client() || !_welcomed || !s) return;
  const std::optional<eng::Array> checked = CoopWire::roster(roster);
  // An unusable roster is dropped whole and the last one stays in force; unlike in the welcome,
  // the connection goes on.
  if (!checked) return;
  // A bad camp id falls back to the base camp, and an unknown mode keeps the current one.
  s->client_roster(*checked, rope, CoopWire::valid_id(camp) ? camp : std::string("base"),
                   CoopWire::mode(mode).value_or(s->game_mode));
}

void CoopNet::_on_host_outfit(std::int32_t slot, const eng::Dictionary& outfit) {
  CoopSession* s = session.get();
  if (!is_client() || !_welcomed || !s || !CoopWire::valid_slot(slot)) return;
  s->set_outfit(slot, CoopWire::outfit(outfit));
}

void CoopNet::_on_start(const eng::Dictionary& info) {
  CoopSession* s = session.get();
  if (!is_client() || !_welcomed || !s) return;
  s->client_start(CoopWire::game_description(info));
}

void CoopNet::_on_spawn(std::int32_t slot, const eng::Dictionary& entry, const eng::Vector3& at) {
  CoopSession* s = session.get();
  if (!is_client() || !_welcomed || !s) return;
  // The slot is checked before it is used to check the entry; a bad slot gives nullopt and fails
  // the test below.
  const std::optional<eng::Dictionary> checked =
      CoopWire::valid_slot(slot) ? CoopWire::entry(eng::Variant(entry), slot) : std::nullopt;
  // Unlike a bad roster, a spawn that cannot be carried out ends the connection, since this client
  // would otherwise lack a climber the others have.
  if (!checked || checked->empty() || !CoopWire::finite(at) || !s->client_spawn(slot, *checked, at)) {
    _set_status(std::string(ENDED_NO_ANSWER));
    _end_client(ENDED_NO_ANSWER);
  }
}

void CoopNet::_on_despawn(std::int32_t slot) {
  CoopSession* s = session.get();
  if (!is_client() || !_welcomed || !s || !CoopWire::valid_slot(slot)) return;
  // Taken while the roster still has the entry, for the message after the removal.
  const std::string name = s->roster_name(slot);
  s->remove_slot(slot);
  _say(eng::fmt("%s вышел из игры", name));
}

// --- relays ------------------------------------------------------------------------------------------

void CoopNet::broadcast_roster() {
  const CoopSession* s = session.get();
  if (!is_host() || !s) return;
  send_to_members(H_ROSTER, s->public_roster(), s->rope_mode && s->game_mode != Team::RACE_MODE, s->start_camp,
                  s->game_mode);
}

void CoopNet::send_outfit(const eng::Dictionary& outfit) {
  CoopSession* s = session.get();
  if (is_client() && _transport && _welcomed) {
    _dispatcher.send(*_transport, eng::kNetHostPeer, C_OUTFIT, outfit);
  } else if (is_host() && s) {
    // The host plays in slot 0 and has nobody to ask, so it applies its own outfit directly and
    // then relays it as it does a client's.
    s->set_outfit(0, outfit);
    broadcast_roster();
    send_to_members(H_OUTFIT, 0, s->public_entry(0).value("outfit").dictionary_ref());
  }
}

void CoopNet::send_start() {
  const CoopSession* s = session.get();
  if (!is_host() || !s) return;
  // Carries the same game_info() that a late joiner receives inside its welcome.
  send_to_members(H_START, s->game_info());
}

void CoopNet::request_warp(std::string_view camp_id) {
  // Nothing moves on this side; the host checks the camp id and performs the warp.
  if (!is_client() || !_transport || !_welcomed) return;
  _dispatcher.send(*_transport, eng::kNetHostPeer, C_WARP, std::string(camp_id));
}

// --- state streams --------------------------------------------------------------------------------

void CoopNet::_physics_process(double dt) {
  // The streams are stepped by the tree's physics frame count, which is available only inside the
  // tree.
  if (is_inside_tree()) _streams->tick(tree()->physics_frames(), dt);
}

void CoopNet::hook_climber(Climber* climber) {
  const CoopSession* s = session.get();
  // The session's own mapping from node to slot is preferred; the climber's team_slot serves when
  // there is no session.
  if (climber) _streams->hook_climber(climber, s ? s->slot_of_node(climber) : climber->team_slot);
}

void CoopNet::on_game_started(const eng::Dictionary& info) { _streams->on_game_started(info); }

std::int64_t CoopNet::mech_hash() const { return _streams->mech_hash(); }

}  // namespace tez
