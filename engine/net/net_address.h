// An IPv4 address and port as the game shows and types them, with the blocking name look-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct NetAddress {
  std::string ip;          // dotted IPv4, "192.168.1.20"
  std::uint16_t port = 0;

  bool operator==(const NetAddress&) const = default;
  // "192.168.1.20:24680".
  std::string to_string() const;

  // True for a dotted IPv4 address with four octets 0..255 and nothing else.
  static bool is_dotted_ipv4(std::string_view text);
  // The dotted address itself, or the first IPv4 address the name resolves to. Looking a name
  // up BLOCKS (it may ask a name server): never call it from the tick for a name.
  static std::optional<std::string> resolve_ipv4(std::string_view host);
};

}  // namespace eng
