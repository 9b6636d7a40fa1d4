/*
 * Checks the filter for usable IPv4 addresses on fixed samples, then on the addresses the machine
 * itself reports.
 */
#include "engine/net/local_addresses.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "engine/net/net_address.h"

namespace {

// Returns the address in host byte order, as is_lan_ipv4 takes it.
std::uint32_t parse(const char* ip) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, ip, &a), 1) << ip;
  return ntohl(a.s_addr);
}

TEST(LocalAddresses, LanAddressesExcludeLoopbackAndLinkLocal) {
  struct Case {
    const char* ip;
    bool lan;
  };
  const Case cases[] = {{"192.168.1.20", true},  {"10.0.0.5", true},       {"172.16.4.4", true},
                        {"8.8.4.4", true},       {"127.0.0.1", false},     {"127.255.255.255", false},
                        {"169.254.3.3", false},  {"169.253.0.1", true},    {"0.0.0.0", false},
                        {"224.0.0.1", false},    {"255.255.255.255", false}};
  for (const Case& c : cases) EXPECT_EQ(eng::is_lan_ipv4(parse(c.ip)), c.lan) << c.ip;
}

TEST(LocalAddresses, MachineAddressesAreDottedAndUsable) {
  const auto found = eng::local_ipv4_addresses();
  // An empty list passes, so a machine without a network does not fail here.
  for (const std::string& ip : found) {
    EXPECT_TRUE(eng::NetAddress::is_dotted_ipv4(ip)) << ip;
    EXPECT_TRUE(eng::is_lan_ipv4(parse(ip.c_str()))) << ip;
    EXPECT_EQ(std::count(found.begin(), found.end(), ip), 1) << ip;
  }
}

}  // namespace
