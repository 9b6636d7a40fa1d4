// Room codes: every address comes back from its code, codes read in any case and spacing,
// and what a player types into the join field reads as a code, an address or a host name,
// or not at all.
#include "coop/room_code.h"

#include <gtest/gtest.h>

#include "coop/coop_net.h"
#include "engine/core/pcg32.h"
#include "engine/core/format.h"

namespace tez {
namespace {

using Address = RoomCode::Address;
constexpr int PORT = RoomCode::PORT;

// The code's length depends on the address block: 4 symbols for 192.168.x.x, 5 for 10.x.x.x and
// 172.16 to 172.31, 7 for the rest. The table takes the ends of the blocks and near misses such as
// 172.15, 172.32 and 192.169, which must fall to 7.
TEST(RoomCode, EveryAddressComesBackInItsClass) {
  struct Case {
    const char* ip;
    std::size_t symbols;
  };
  const Case cases[] = {
      {"192.168.0.0", 4},    {"192.168.1.20", 4},   {"192.168.255.255", 4}, {"10.0.0.0", 5},
      {"10.0.0.5", 5},       {"10.255.255.255", 5}, {"172.16.0.1", 5},      {"172.31.255.255", 5},
      {"172.15.0.1", 7},     {"172.32.0.1", 7},     {"192.169.1.1", 7},     {"8.8.4.4", 7},
      {"0.0.0.0", 7},        {"255.255.255.255", 7}, {"127.0.0.1", 7},
  };
  for (const Case& c : cases) {
    const std::string code = RoomCode::encode(c.ip);
    EXPECT_EQ(code.size(), c.symbols) << c.ip << " -> " << code;
    for (char ch : code) EXPECT_NE(RoomCode::ALPHABET.find(ch), std::string_view::npos) << code;
    // A code without a suffix reads back with the default port.
    EXPECT_EQ(RoomCode::parse(code), (Address{c.ip, PORT})) << c.ip << " -> " << code;
  }
  // Seeded sweep through each class: neighbours differ and all come back.
  eng::Pcg32 rng(48);
  for (int i = 0; i < 3000; ++i) {
    // The four bytes are shared by one address of each form, so a round checks four addresses. 16
    // + b % 16 keeps the second byte within 16 to 31, the private part of 172.
    const int a = static_cast<int>(rng.next_u32() % 256), b = static_cast<int>(rng.next_u32() % 256);
    const int c = static_cast<int>(rng.next_u32() % 256), d = static_cast<int>(rng.next_u32() % 256);
    const std::string ips[] = {eng::fmt("192.168.%d.%d", c, d), eng::fmt("10.%d.%d.%d", b, c, d),
                               eng::fmt("172.%d.%d.%d", 16 + b % 16, c, d), eng::fmt("%d.%d.%d.%d", a, b, c, d)};
    // ASSERT stops at the first address that fails, so a broken encoder doesn't print thousands of
    // failures.
    for (const std::string& ip : ips) ASSERT_EQ(RoomCode::parse(RoomCode::encode(ip)).ip, ip) << ip;
  }
  EXPECT_NE(RoomCode::encode("192.168.1.20"), RoomCode::encode("192.168.1.21"));
}

TEST(RoomCode, ThePortRidesAfterADash) {
  struct Case {
    int port;
    const char* suffix;
  };
  // The suffix is the distance from the default port. Below it the number is negative, so PORT - 2
  // gives "--2": one dash as separator, one as minus sign.
  const Case cases[] = {{PORT, ""}, {PORT + 2, "-2"}, {PORT + 4, "-4"}, {PORT + 6, "-6"}, {PORT - 2, "--2"}};
  for (const Case& c : cases) {
    const std::string code = RoomCode::encode("192.168.1.20", c.port);
    // Every string ends with an empty suffix, so for the default port it is the length of 4 that
    // proves nothing was added.
    EXPECT_TRUE(code.ends_with(c.suffix) && code.size() == 4 + std::string_view(c.suffix).size()) << code;
    EXPECT_EQ(RoomCode::parse(code), (Address{"192.168.1.20", c.port})) << code;
  }
  EXPECT_EQ(CoopNet::ip_to_code("10.1.2.3", PORT + 2), RoomCode::encode("10.1.2.3") + "-2");
}

TEST(RoomCode, TypedTextReadsAsACodeAnAddressOrAName) {
  const std::string code = RoomCode::encode("192.168.1.20");
  std::string lower = code;
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string spaced = std::string(" ") + code[0] + " " + code.substr(1, 2) + "  " + code[3] + "\t";
  struct Case {
    std::string typed;
    Address read;
  };
  // Host names come back in upper case. A port that is no number falls back to the default after a
  // name ("game.lan:x") but spoils a dotted address; a number out of range spoils both. In codes,
  // I, O, 0 and 1 are refused, as are lengths of 3 and 6.
  const Case cases[] = {
      {lower, {"192.168.1.20", PORT}},
      {spaced, {"192.168.1.20", PORT}},
      {lower + " - 4", {"192.168.1.20", PORT + 4}},
      {"localhost", {"127.0.0.1", PORT}},
      {"  LocalHost ", {"127.0.0.1", PORT}},
      {"192.168.1.20:24690", {"192.168.1.20", 24690}},
      {"10.0.0.5", {"10.0.0.5", PORT}},
      {"my.host", {"MY.HOST", PORT}},
      {"game.lan:7000", {"GAME.LAN", 7000}},
      {"game.lan:x", {"GAME.LAN", PORT}},
      {"a.b.c.d", {"A.B.C.D", PORT}},
      // Unreadable: the empty address.
      {"", {"", PORT}},
      {"   ", {"", PORT}},
      {"IAB2", {"", PORT}},
      {"OAB2", {"", PORT}},
      {"0AB2", {"", PORT}},
      {"1AB2", {"", PORT}},
      {"ABCDEF", {"", PORT}},
      {"ABC", {"", PORT}},
      {"ZZZZ", {"", PORT}},  // above 65535 once unmasked
      {"ZZZZZZZ", {"", PORT}},
      {"ABCD-x", {"", PORT}},
      {"192.168.1.256", {"", PORT}},
      {"192.168.1.20:0", {"", PORT}},
      {"192.168.1.20:65536", {"", PORT}},
      {"192.168.1.20:port", {"", PORT}},
      {"1.2.3.4:-5", {"", PORT}},
      {"game.lan:70000", {"", PORT}},
      {"ABCD-99999", {"", PORT}},
  };
  for (const Case& c : cases) EXPECT_EQ(RoomCode::parse(c.typed), c.read) << "«" << c.typed << "»";
  // A code's port survives when only its symbols are wrong.
  EXPECT_EQ(RoomCode::parse("IIII-2"), (Address{"", PORT + 2}));
}

TEST(RoomCode, OwnMasksFitTheirWidthsAndEncodeOnlyDottedAddresses) {
  // Each bound is a power of two, so a mask below it sets no bit from 19, 25 or 34 upward.
  EXPECT_LT(RoomCode::CODE_MASK_4, std::uint64_t{1} << 19);
  EXPECT_LT(RoomCode::CODE_MASK_5, std::uint64_t{1} << 25);
  EXPECT_LT(RoomCode::CODE_MASK_7, std::uint64_t{1} << 34);
  // Too few or too many parts, a part above 255 and names all give an empty code, so callers have
  // to check for one.
  for (const char* ip : {"", "1.2.3", "1.2.3.4.5", "300.1.1.1", "GAME.LAN", "a.b.c.d"})
    EXPECT_EQ(RoomCode::encode(ip), "") << ip;
}

}  // namespace
}  // namespace tez
