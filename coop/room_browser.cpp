/*
 * Turns waiting datagrams into a map of rooms that ages with the frame time. update() has to be
 * called regularly: it refreshes records first and expires them afterwards, so a beacon that
 * waited through a long frame still counts before its room is aged.
 */
#include "coop/room_browser.h"

#include <algorithm>

#include "coop/coop_session.h"
#include "coop/coop_wire.h"
#include "engine/core/format.h"

namespace tez {

bool RoomBrowser::start(std::uint16_t port, std::string_view version) {
  if (_listener.is_open()) return true;
  _version = std::string(version);
  return _listener.open(port);
}

void RoomBrowser::stop() {
  _listener.close();
  _rooms.clear();
}

bool RoomBrowser::update(double delta_seconds) {
  if (!_listener.is_open()) return false;
  bool changed = false;
  _datagrams.clear();
  _listener.receive(_datagrams);
  for (const eng::UdpDatagram& d : _datagrams) {
    const std::string_view text(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size());
    std::optional<RoomInfo> room = RoomBeacon::parse(text, _version, d.from.ip);
    if (!room) continue;
    room->name = CoopSession::clean_name(room->name, 0);
    room->code = CoopWire::room_code(room->code);
    // The announced port is part of the key, so two hosts on one machine are listed separately.
    const std::string key = eng::fmt("%s:%d", room->ip, room->port);
    const auto found = _rooms.find(key);
    if (found == _rooms.end()) {
      // The cap stops new keys only; a listed room is still refreshed when the map is full.
      if (_rooms.size() >= MAX_ROOMS) continue;
      changed = true;
    }
    // The new record replaces the old one whole, which sets its silence back to zero.
    _rooms[key] = std::move(*room);
  }
  for (auto it = _rooms.begin(); it != _rooms.end();) {
    it->second.t += delta_seconds;
    if (it->second.t > EXPIRY) {
      it = _rooms.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  return changed;
}

std::vector<RoomInfo> RoomBrowser::room_list() const {
  std::vector<RoomInfo> list;
  for (const auto& [key, room] : _rooms) list.push_back(room);
  // Rooms of the same name keep the map's key order, so the list does not jump between calls.
  std::stable_sort(list.begin(), list.end(), [](const RoomInfo& a, const RoomInfo& b) { return a.name < b.name; });
  return list;
}

}  // namespace tez
