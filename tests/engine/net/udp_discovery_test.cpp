// The room beacon's sockets on loopback: a broadcast to 127.255.255.255 reaches listeners on
// the same machine, several datagrams are read in one frame, the port can be shared.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/udp_broadcaster.h"
#include "engine/net/udp_listener.h"

namespace {

constexpr const char* kLoopbackBroadcast = "127.255.255.255";

std::string text_of(const eng::UdpDatagram& d) { return std::string(d.bytes.begin(), d.bytes.end()); }

// Reads until `count` datagrams came or a second passed.
std::vector<eng::UdpDatagram> receive_some(eng::UdpListener& listener, std::size_t count) {
  std::vector<eng::UdpDatagram> got;
  const auto start = std::chrono::steady_clock::now();
  while (got.size() < count && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    listener.receive(got);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

TEST(UdpDiscovery, BroadcastReachesEveryListenerOnTheMachine) {
  eng::UdpListener first;
  ASSERT_TRUE(first.open(0)) << first.error();
  ASSERT_NE(first.port(), 0);
  eng::UdpListener second;  // a second program browsing on the same port
  ASSERT_TRUE(second.open(first.port())) << second.error();

  eng::UdpBroadcaster beacon;
  ASSERT_TRUE(beacon.open(kLoopbackBroadcast, first.port())) << beacon.error();
  const std::string text = "TEZ0|tez0-coop-3|AB3K|Хост|1|24680";
  ASSERT_TRUE(beacon.send(text)) << beacon.error();

  for (eng::UdpListener* l : {&first, &second}) {
    const auto got = receive_some(*l, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(text_of(got[0]), text);
    EXPECT_EQ(got[0].from.ip, "127.0.0.1");
    EXPECT_NE(got[0].from.port, 0);
  }
}

TEST(UdpDiscovery, OneFrameReadsEveryWaitingDatagramAndSkipsOversizedOnes) {
  eng::UdpListener listener;
  ASSERT_TRUE(listener.open(0));
  eng::UdpBroadcaster beacon;
  ASSERT_TRUE(beacon.open(kLoopbackBroadcast, listener.port()));
  ASSERT_TRUE(beacon.send("a"));
  ASSERT_TRUE(beacon.send(std::string(eng::UdpListener::kMaxDatagramBytes + 1, 'x')));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(beacon.send("b" + std::to_string(i)));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // loopback delivery
  std::vector<eng::UdpDatagram> got;
  EXPECT_EQ(listener.receive(got), 6u);  // everything in one call
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(text_of(got[0]), "a");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text_of(got[1 + i]), "b" + std::to_string(i));
  EXPECT_EQ(listener.receive(got), 0u);  // and nothing is left, without blocking
}

TEST(UdpDiscovery, SocketsCheckTheirSetUp) {
  eng::UdpBroadcaster beacon;
  for (const char* bad : {"", "localhost", "127.0.0", "256.1.1.1", "1.2.3.4.5"}) {
    EXPECT_FALSE(beacon.open(bad, 5000)) << bad;
    EXPECT_FALSE(beacon.is_open());
  }
  EXPECT_FALSE(beacon.open(kLoopbackBroadcast, 0));
  EXPECT_FALSE(beacon.send("nothing is open"));

  eng::UdpListener listener;
  std::vector<eng::UdpDatagram> none;
  EXPECT_EQ(listener.receive(none), 0u);  // not open yet
  ASSERT_TRUE(listener.open(0));
  listener.close();
  EXPECT_FALSE(listener.is_open());
}

}  // namespace
