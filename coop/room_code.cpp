/*
 * Converts between an IPv4 address with a port and a short code a player can type. encode() picks
 * the shortest form for the address range, 4, 5 or 7 symbols of five bits, and parse() tells the
 * forms apart by that length alone. Both apply the same XOR mask for a length, so the second
 * application undoes the first. parse() also takes typed addresses and host names, and tries those
 * before it reads the text as a code.
 */
#include "coop/room_code.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/utf8.h"
#include "engine/net/net_address.h"

namespace tez {

namespace {

bool valid_port(std::int64_t port) { return port >= 1 && port <= 65535; }

// A whole decimal integer with an optional sign, nothing else.
std::optional<std::int64_t> integer(std::string_view text) {
  // Twelve characters stay far inside 64 bits, so adding the standard port to the result cannot
  // overflow.
  if (text.empty() || text.size() > 12) return std::nullopt;
  // from_chars reads a minus sign itself but refuses a plus, so the plus is skipped here.
  std::size_t at = text[0] == '+' ? 1 : 0;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data() + at, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Always gives one part more than there are separators, empty ones included. The parts are views
// into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(by, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// Digits and dots only: a dotted address, however mistyped, rather than a host name.
bool numeric_parts(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// Fills from the right with five bits per symbol, so small values get leading zero symbols and the
// length stays fixed: 33 with four symbols uses the alphabet places 0, 0, 1, 1.
std::string symbols(std::uint64_t value, int count) {
  std::string out(static_cast<std::size_t>(count), '2');
  for (int i = count - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = RoomCode::ALPHABET[value & 31];
    value >>= 5;
  }
  return out;
}

std::string dotted(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  return eng::fmt("%d.%d.%d.%d", static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
}

}  // namespace

std::string RoomCode::encode(std::string_view ip, int port) {
  // This check is what lets the loop below read four parts and dereference each number without
  // asking.
  if (!eng::NetAddress::is_dotted_ipv4(ip)) return {};
  std::uint64_t part[4] = {};
  const std::vector<std::string_view> parts = split(ip, '.');
  for (int i = 0; i < 4; ++i) part[i] = static_cast<std::uint64_t>(*integer(parts[static_cast<std::size_t>(i)]));
  const auto [a, b, c, d] = part;
  std::string code;
  if (a == 192 && b == 168) {
    code = symbols((c * 256 + d) ^ CODE_MASK_4, 4);
  } else if (a == 10) {
    code = symbols((b * 65536 + c * 256 + d) ^ CODE_MASK_5, 5);
  } else if (a == 172 && b >= 16 && b <= 31) {
    code = symbols(((std::uint64_t{1} << 24) + (b - 16) * 65536 + c * 256 + d) ^ CODE_MASK_5, 5);
  } else {
    code = symbols(((a << 24) + b * 65536 + c * 256 + d) ^ CODE_MASK_7, 7);
  }
  // A port below the standard one gives a second dash, as in "--3"; parse() cuts at the first dash
  // and reads the other as the sign.
  if (port != PORT) code += eng::fmt("-%d", port - PORT);
  return code;
}

RoomCode::Address RoomCode::parse(std::string_view typed) {
  std::string text;
  for (char ch : eng::Utf8::to_upper(typed))
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r' && ch != '\v' && ch != '\f') text += ch;
  const std::string_view t = text;
  Address unreadable;
  if (t.empty()) return unreadable;

  const std::size_t colon = t.find(':');
  const std::string_view before_colon = t.substr(0, colon);
  if (std::count(t.begin(), t.end(), '.') == 3 && numeric_parts(before_colon)) {
    // A dotted address: four octets 0..255, and a port 1..65535 when one is given.
    if (!eng::NetAddress::is_dotted_ipv4(before_colon)) return unreadable;
    if (colon == std::string_view::npos) return {std::string(before_colon), PORT};
    const std::optional<std::int64_t> port = integer(t.substr(colon + 1));
    if (!port || !valid_port(*port)) return unreadable;
    return {std::string(before_colon), static_cast<int>(*port)};
  }
  if (t == "LOCALHOST") return {"127.0.0.1", PORT};
  if (before_colon.find('.') != std::string_view::npos && before_colon.size() >= 4) {
    // A host name, looked up when joining; a given port must be a valid one.
    Address named{std::string(before_colon), PORT};
    if (std::count(t.begin(), t.end(), ':') == 1) {
      const std::optional<std::int64_t> port = integer(t.substr(colon + 1));
      if (port && !valid_port(*port)) return unreadable;
      if (port) named.port = static_cast<int>(*port);
    }
    return named;
  }

  // A room code, with an optional "-offset" of the port.
  std::string_view code = t;
  int port = PORT;
  if (const std::size_t dash = t.find('-'); dash != std::string_view::npos) {
    const std::optional<std::int64_t> offset = integer(t.substr(dash + 1));
    if (!offset || !valid_port(PORT + *offset)) return unreadable;
    port = static_cast<int>(PORT + *offset);
    code = t.substr(0, dash);
  }
  // From here on a failure has no address but keeps the port that was read.
  Address none{"", port};
  std::uint64_t value = 0;
  for (char ch : code) {
    const std::size_t k = ALPHABET.find(ch);
    if (k == std::string_view::npos) return none;
    // An overlong code wraps around in unsigned arithmetic, but the switch on its length then
    // discards the value.
    value = value * 32 + k;
  }
  switch (code.size()) {
    case 4:
      value ^= CODE_MASK_4;
      // Four symbols hold 20 bits and two octets need 16, so some codes stand for no address.
      if (value > 65535) return none;
      return {eng::fmt("192.168.%d.%d", static_cast<int>((value >> 8) & 255), static_cast<int>(value & 255)), port};
    case 5:
      value ^= CODE_MASK_5;
      // With the mask off, 17039621 has bit 24 set; shifted right by 16 it is 260, whose low four
      // bits are 4, and 16 + 4 restores 172.20.
      if (value & (std::uint64_t{1} << 24))
        return {dotted(172, 16 + ((value >> 16) & 15), (value >> 8) & 255, value & 255), port};
      return {dotted(10, (value >> 16) & 255, (value >> 8) & 255, value & 255), port};
    case 7:
      value ^= CODE_MASK_7;
      // Seven symbols hold 35 bits, three more than an address has.
      if (value > 0xFFFFFFFFULL) return none;
      return {dotted(value >> 24, (value >> 16) & 255, (value >> 8) & 255, value & 255), port};
    default: return none;
  }
}

}  // namespace tez
