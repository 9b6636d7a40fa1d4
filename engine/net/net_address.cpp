/*
 * Formats an address, checks dotted IPv4 text by hand and resolves names through getaddrinfo.
 * resolve_ipv4 tries the dotted check first, so a literal address returns without a look-up.
 */
#include "engine/net/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace eng {

std::string NetAddress::to_string() const { return ip + ":" + std::to_string(port); }

bool NetAddress::is_dotted_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    int value = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      // Stopping at the fourth digit keeps value far below int overflow, however long the run of
      // digits.
      if (++digits > 3) return false;
      ++i;
    }
    if (digits == 0 || value > 255) return false;
    ++parts;
    if (i == text.size()) return parts == 4;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
}

std::optional<std::string> NetAddress::resolve_ipv4(std::string_view host) {
  if (is_dotted_ipv4(host)) return std::string(host);
  if (host.empty() || host.size() > 253) return std::nullopt;
  // getaddrinfo needs a terminated string, which a string_view does not promise.
  const std::string name(host);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  std::optional<std::string> result;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      result = text;
      break;
    }
  }
  freeaddrinfo(found);
  return result;
}

}  // namespace eng
