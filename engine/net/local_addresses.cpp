/*
 * Walks the system's interface list and returns, as dotted text, the IPv4 addresses that
 * is_lan_ipv4 lets through.
 */
#include "engine/net/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace eng {

bool is_lan_ipv4(std::uint32_t address) {
  // The top byte is the first octet: 0xC0A80114 gives a = 192 and b = 168, which passes every test
  // below.
  const std::uint32_t a = address >> 24;
  const std::uint32_t b = (address >> 16) & 0xFF;
  if (a == 127 || a == 0) return false;
  if (a == 169 && b == 254) return false;
  if (a >= 224) return false;  // multicast and reserved
  return true;
}

std::vector<std::string> local_ipv4_addresses() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before the family is
    // read.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    // The socket structure holds network byte order, while the filter shifts a host-order number.
    if (!is_lan_ipv4(ntohl(in->sin_addr.s_addr))) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
    if (std::find(found.begin(), found.end(), text) == found.end()) found.emplace_back(text);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace eng
