/*
 * Writes and reads the beacon as text fields separated by bars. format() keeps the separator out
 * of the name, and parse() checks encoding, tag, version and both numbers before it fills a
 * record.
 */
#include "coop/room_beacon.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/utf8.h"

namespace tez {

namespace {

std::optional<int> whole(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so "4x" leaves ptr before the end
  // and is refused. A minus sign passes, which is why parse() checks the lower bounds too.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::string RoomBeacon::format(std::string_view version, std::string_view code, std::string_view name, int players,
                               int port) {
  std::string safe(name);
  // A bar left in the name "A|B" would make "B" the player count.
  std::replace(safe.begin(), safe.end(), '|', '/');
  return eng::fmt("%s|%s|%s|%s|%d|%d", std::string(TAG), std::string(version), std::string(code), safe, players, port);
}

std::optional<RoomInfo> RoomBeacon::parse(std::string_view datagram, std::string_view version, std::string_view from_ip) {
  if (!eng::Utf8::is_valid(datagram)) return std::nullopt;
  std::vector<std::string_view> fields;
  // Splitting ends at seven pieces however long the datagram is; whatever follows the sixth field
  // is ignored.
  for (std::size_t from = 0; fields.size() < 7;) {
    const std::size_t bar = datagram.find('|', from);
    fields.push_back(datagram.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  if (fields.size() < 6 || fields[0] != TAG || fields[1] != version) return std::nullopt;
  const std::optional<int> n = whole(fields[4]);
  const std::optional<int> port = whole(fields[5]);
  if (!n || *n < 0 || *n > MAX_PLAYERS || !port || *port < 1 || *port > 65535) return std::nullopt;
  RoomInfo room;
  room.ip = std::string(from_ip);
  room.port = *port;
  room.code = std::string(fields[2]);
  room.name = std::string(fields[3]);
  room.n = *n;
  return room;
}

}  // namespace tez
