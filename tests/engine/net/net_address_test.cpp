/*
 * Checks the strict test for dotted IPv4 text, the look-up of names and the printing of an address
 * with its port.
 */
#include "engine/net/net_address.h"

#include <gtest/gtest.h>

namespace {

TEST(NetAddress, DottedAddressesAndLookUps) {
  struct Case {
    const char* text;
    bool dotted;
  };
  // Leading zeros are accepted, but a group may not exceed 255, and spaces or a port are refused.
  const Case cases[] = {{"127.0.0.1", true},   {"0.0.0.0", true},     {"255.255.255.255", true},
                        {"192.168.001.020", true}, {"256.0.0.1", false}, {"1.2.3", false},
                        {"1.2.3.4.", false},   {".1.2.3", false},     {"1.2.3.4:80", false},
                        {"1..2.3", false},     {"1.2.3.1000", false}, {"a.b.c.d", false},
                        {"", false},           {" 1.2.3.4", false}};
  for (const Case& c : cases) EXPECT_EQ(eng::NetAddress::is_dotted_ipv4(c.text), c.dotted) << c.text;

  EXPECT_EQ(eng::NetAddress::resolve_ipv4("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(eng::NetAddress::resolve_ipv4("localhost"), "127.0.0.1");
  EXPECT_EQ(eng::NetAddress::resolve_ipv4(""), std::nullopt);
  // Longer than any valid host name; a failed look-up gives nullopt.
  EXPECT_EQ(eng::NetAddress::resolve_ipv4(std::string(300, 'a')), std::nullopt);
  EXPECT_EQ((eng::NetAddress{"10.0.0.5", 24680}).to_string(), "10.0.0.5:24680");
}

}  // namespace
