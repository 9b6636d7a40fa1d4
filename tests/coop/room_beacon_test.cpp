// The room beacon and the room list: only beacons of our own version with a sound player count
// and port are listed, keyed by sender and port, cleaned, capped, and forgotten after 3.5 s of
// silence. Datagrams go to 127.0.0.1 and 127.255.255.255 only.
#include "coop/room_beacon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "coop/coop_net.h"
#include "coop/room_browser.h"
#include "coop/room_code.h"
#include "engine/core/format.h"
#include "engine/net/udp_broadcaster.h"
#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

// Texts below also spell this version out as tez0-coop-3, so a new CoopNet::VERSION fails the
// expected string and the accepted cases until those literals follow it.
constexpr std::string_view VERSION = CoopNet::VERSION;

TEST(RoomBeacon, OnlyOurOwnSoundBeaconsAreRooms) {
  // The bar separates fields, so one inside a name is written as a slash. Left as it was,
  // "Аня|Боря" would push the count and the port one field to the right.
  EXPECT_EQ(RoomBeacon::format(VERSION, "K7QM-2", "Аня|Боря", 3, 24682), "TEZ0|tez0-coop-3|K7QM-2|Аня/Боря|3|24682");
  struct Case {
    std::string text;
    bool room;
  };
  // The rows sit on both sides of each limit: 0 and 4 players pass while -1 and 5 fail, and ports
  // 1 and 65535 pass while 0 and 65536 fail. Numbers must be read whole, so "24680x" is refused,
  // but fields after the sixth are ignored.
  const Case cases[] = {
      {"TEZ0|tez0-coop-3|K7QM|Хост|1|24680", true},
      {"TEZ0|tez0-coop-3|K7QM|Хост|1|24680|later|fields", true},
      {"TEZ0|tez0-coop-3|K7QM|Хост|0|1", true},
      {"TEZ0|tez0-coop-3|K7QM|Хост|4|65535", true},
      {"TEZ0|tez0-coop-3|K7QM|Хост|1", false},           // five fields
      {"TEZ1|tez0-coop-3|K7QM|Хост|1|24680", false},     // another tag
      {"TEZ0|tez0-coop-2|K7QM|Хост|1|24680", false},     // another version
      {"TEZ0|tez0-coop-3|K7QM|Хост|5|24680", false},     // five players
      {"TEZ0|tez0-coop-3|K7QM|Хост|-1|24680", false},
      {"TEZ0|tez0-coop-3|K7QM|Хост|two|24680", false},
      {"TEZ0|tez0-coop-3|K7QM|Хост|1|0", false},         // no port
      {"TEZ0|tez0-coop-3|K7QM|Хост|1|65536", false},
      {"TEZ0|tez0-coop-3|K7QM|Хост|1|24680x", false},
      {"TEZ0|tez0-coop-3|K7QM|Хост|1|", false},
      {std::string("TEZ0|tez0-coop-3|K7QM|\xFF\xFE|1|24680"), false},  // not UTF-8
      {"", false},
  };
  for (const Case& c : cases) {
    const std::optional<RoomInfo> room = RoomBeacon::parse(c.text, VERSION, "127.0.0.1");
    EXPECT_EQ(room.has_value(), c.room) << c.text;
    // Refused texts end here, since the optional is empty and must not be dereferenced.
    if (!room) continue;
    // The text carries no address; this is the one handed to parse as the sender's.
    EXPECT_EQ(room->ip, "127.0.0.1");
    EXPECT_GE(room->n, 0);
    EXPECT_LE(room->n, 4);
    EXPECT_GE(room->port, 1);
    EXPECT_LE(room->port, 65535);
  }
  const std::optional<RoomInfo> room = RoomBeacon::parse("TEZ0|tez0-coop-3|K7QM-2|Аня|2|24682", VERSION, "127.0.0.1");
  ASSERT_TRUE(room);
  EXPECT_EQ(room->code, "K7QM-2");
  EXPECT_EQ(room->name, "Аня");
  EXPECT_EQ(room->n, 2);
  EXPECT_EQ(room->port, 24682);
}

// Runs a real browser socket and a real sender over loopback. Both are members, so every test gets
// a fresh pair with an empty room list.
class RoomBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port. The number is known only after start, so the sender
    // has to be opened second.
    ASSERT_TRUE(browser.start(0, VERSION));
    ASSERT_TRUE(beacon.open("127.255.255.255", browser.port())) << beacon.error();
  }
  // Sends the texts and lets the browser read them in one frame of dt seconds.
  bool hear(const std::vector<std::string>& texts, double dt = 0.0) {
    // The whole batch goes out before the single update, so the result of hear speaks for all the
    // texts together and not for each one.
    for (const std::string& t : texts) EXPECT_TRUE(beacon.send(t));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // loopback delivery
    return browser.update(dt);
  }
  static std::string beacon_text(std::string_view name, int n, int port, std::string_view code = "") {
    // An empty code argument stands for the shared LAN code; tests of bad codes pass their own.
    return RoomBeacon::format(VERSION, code.empty() ? std::string_view(lan_code()) : code, name, n, port);
  }
  static const std::string& lan_code() {
    // The static string outlives each call, so the string_view that beacon_text makes of it stays
    // valid.
    static const std::string code = RoomCode::encode("192.168.1.20");
    return code;
  }

  RoomBrowser browser;
  eng::UdpBroadcaster beacon;
};

TEST_F(RoomBrowserTest, RoomsAreKeyedByAddressAndPortCleanedAndSorted) {
  // Five datagrams make three rooms: Яна's repeated beacon on 24680 is one, Аня on 24682 the
  // second, and the two texts for port 5 the third.
  EXPECT_TRUE(hear({beacon_text("Яна", 1, 24680), beacon_text("  Аня\nи все  ", 2, 24682, "NOT A CODE"),
                    beacon_text("Яна", 1, 24680), "TEZ0|tez0-coop-3|K7QM|Боря|1|5", "TEZ0|tez0-coop-3|K7QM|Влад|1|05"}));
  // "5" and "05" are one port: one room, the later beacon's.
  ASSERT_EQ(browser.rooms().size(), 3u);
  EXPECT_TRUE(browser.rooms().count("127.0.0.1:5"));
  EXPECT_EQ(browser.rooms().at("127.0.0.1:5").name, "Влад");
  // The list is ordered by name and not by arrival: Яна was heard first but comes last.
  const std::vector<RoomInfo> list = browser.room_list();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "Аня и все") << "control characters and edge spaces go";
  EXPECT_EQ(list[0].code, "") << "no code a player could type";
  EXPECT_EQ(list[1].name, "Влад");
  EXPECT_EQ(list[2].name, "Яна");
  EXPECT_EQ(list[2].code, lan_code());
  // A room that changes its name or count is updated silently.
  EXPECT_FALSE(hear({beacon_text("Яна и Лев", 2, 24680)}));
  // Address and port are unchanged, so the same entry goes from one player to two instead of a
  // second room appearing.
  EXPECT_EQ(browser.rooms().at("127.0.0.1:24680").n, 2);
}

TEST_F(RoomBrowserTest, ASilentRoomLeavesAfterThreeAndAHalfSeconds) {
  ASSERT_TRUE(hear({beacon_text("Тихий", 1, 24680), beacon_text("Живой", 1, 24682)}, 0.0));
  // The silent room's age runs 2.0, 3.5 and then 3.6 s over the next three calls. Both 2.0 and 1.5
  // are exact in binary, so the middle sum is exactly 3.5 and tests the strict comparison without
  // rounding.
  EXPECT_FALSE(hear({}, 2.0));
  EXPECT_FALSE(hear({beacon_text("Живой", 1, 24682)}, 1.5)) << "3.5 s is not yet more than 3.5 s";
  ASSERT_EQ(browser.rooms().size(), 2u);
  // The living room is already listed, so the reported change can come only from the other one
  // leaving.
  EXPECT_TRUE(hear({beacon_text("Живой", 1, 24682)}, 0.1)) << "the silent one leaves";
  ASSERT_EQ(browser.rooms().size(), 1u);
  EXPECT_EQ(browser.room_list()[0].name, "Живой");
}

TEST_F(RoomBrowserTest, AFloodOfRoomsIsCapped) {
  std::vector<std::string> flood;
  // The sender's address is the same for all, so the ports 30000 to 30059 are what make sixty
  // different keys.
  for (int i = 0; i < 60; ++i) flood.push_back(beacon_text(eng::fmt("Комната %d", i), 1, 30000 + i));
  EXPECT_TRUE(hear(flood));
  EXPECT_EQ(browser.rooms().size(), RoomBrowser::MAX_ROOMS);
  browser.stop();
  EXPECT_TRUE(browser.rooms().empty());
  EXPECT_FALSE(browser.is_listening());
}

TEST(CoopNetBrowse, BrowsingTwiceKeepsOneSocketAndStoppingClearsTheList) {
  eng::SceneTree tree;
  CoopNet& net = *tree.root()->add_child(std::make_unique<CoopNet>());
  // Must be set before start_browse, which opens the socket; 0 again asks for any free port, so
  // the test doesn't depend on the usual one being unused.
  net.settings.discovery_port = 0;
  int changes = 0;
  net.rooms_changed.connect([&] { ++changes; });
  net.start_browse();
  ASSERT_TRUE(net.is_browsing());
  const int port = net.browse_port();
  net.start_browse();
  EXPECT_EQ(net.browse_port(), port) << "the socket listening already is kept";
  eng::UdpBroadcaster beacon;
  ASSERT_TRUE(beacon.open("127.0.0.1", static_cast<std::uint16_t>(port)));
  ASSERT_TRUE(beacon.send(RoomBeacon::format(VERSION, "K7QM", "Аня", 1, 24680)));
  ASSERT_TRUE(beacon.send(RoomBeacon::format("tez0-coop-2", "K7QM", "Старая", 1, 24682)));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A single frame reads both waiting datagrams. The refused one adds no change, which leaves the
  // signal count at 1.
  tree.frame(0.016);
  ASSERT_EQ(net.room_list().size(), 1u) << "another version lists no room";
  EXPECT_EQ(changes, 1);
  net.stop_browse();
  EXPECT_TRUE(net.room_list().empty());
  // Emptying a list that held a room is a change as well, so the signal fires a second time.
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace tez
