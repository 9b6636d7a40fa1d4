// The machine's own IPv4 addresses, for choosing the address a room code names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Dotted IPv4 addresses of the interfaces that are up, in the order the system lists them,
// without loopback (127.x) and link-local (169.254.x) ones, and without repeats.
std::vector<std::string> local_ipv4_addresses();
// Whether an address (host byte order) may name this machine to others on the LAN.
bool is_lan_ipv4(std::uint32_t address);

}  // namespace eng
