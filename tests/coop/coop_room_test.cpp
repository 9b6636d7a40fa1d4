// The room over real transports on loopback: a real host against clients that speak the calls
// themselves, and a real client against such a host. Who is welcomed into which place, who is
// refused and why, what every side's status reads, and how leaving, reconnecting, a silent
// peer, a closed room and a flood of forged connection attempts end.
#include <gtest/gtest.h>

#include <algorithm>

#include "coop/room_code.h"
#include "engine/core/format.h"
#include "tests/coop/coop_room_fixture.h"

namespace tez {
namespace {

using test::WireHost;
using test::WirePeer;
using Error = CoopNet::Error;
using Kind = CoopSession::Kind;

// Steps shared by the tests that play the real host. A peer's raw pointer stays good until clients
// is cleared, because the fixture owns each WirePeer through a unique_ptr.
class CoopRoomTest : public test::CoopRoomFixture {
 protected:
  // Returns void because the ASSERT macros need that. A failed ASSERT here leaves only this
  // function, so the calling test goes on to its own checks.
  void open_room() {
    session->player_name = "Хозяйка";
    ASSERT_EQ(session->begin_host(), Error::OK);
    ASSERT_TRUE(room->is_host());
  }
  // Searches every status since the list was last cleared, so a text that a later status has
  // already replaced is still found. Use room->status where the last one matters.
  bool has_status(const std::string& text) const {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
  }
  // Recorded toasts end in their duration, so the text matches only together with the "|3.0"
  // suffix.
  bool has_toast(const std::string& text) const {
    const auto& t = recorder->toasts;
    return std::find(t.begin(), t.end(), text + "|3.0") != t.end();
  }
};

TEST_F(CoopRoomTest, OpeningARoomNamesItsCodeAndFallsBackTwoPortsUp) {
  // The probe that found this port closed when free_port returned, so the test can bind it again
  // itself.
  const int base = room->settings.port;
  {
    // Something else holds the game port.
    auto held = eng::NetTransport::host(static_cast<std::uint16_t>(base), 1, test::loopback_config());
    // The holder must outlive open_room. It goes at the end of this block, which frees base for
    // the second half.
    ASSERT_TRUE(held.transport);
    open_room();
    // With base taken, the next candidate is base + 2. For base 40000 the room lands on 40002, and
    // the code must carry that port rather than the configured one.
    EXPECT_EQ(room->port, base + 2);
    EXPECT_EQ(room->host_ip, "127.0.0.1");
    EXPECT_EQ(room->code, RoomCode::encode("127.0.0.1", base + 2));
    EXPECT_EQ(RoomCode::parse(room->code), (RoomCode::Address{"127.0.0.1", base + 2}));
    EXPECT_EQ(room->status, "Комната открыта · код " + room->code);
    session->end();
    EXPECT_FALSE(room->is_host());
    EXPECT_EQ(room->port, base + 2) << "close keeps the last room";
    EXPECT_EQ(room->code, RoomCode::encode("127.0.0.1", base + 2));
    EXPECT_EQ(room->host_ip, "127.0.0.1");
    // Without these frames the lingering transport could still hold base + 2, and the loop below
    // would fail to bind it at k = 1.
    run(CoopNet::LINGER + 0.1);  // the closed room lets its ports go
  }
  // All four ports taken: no room, the session stays solo.
  std::vector<std::unique_ptr<eng::NetTransport>> held;
  // Takes base, base + 2, base + 4 and base + 6, the same steps the room tries, so begin_host has
  // nothing left to fall back to.
  for (int k = 0; k < CoopNet::PORT_TRIES; ++k) {
    held.push_back(eng::NetTransport::host(static_cast<std::uint16_t>(base + 2 * k), 1, test::loopback_config()).transport);
    ASSERT_TRUE(held.back()) << "port " << base + 2 * k << " is free for the test";
  }
  EXPECT_EQ(session->begin_host(), Error::CANT_CREATE);
  EXPECT_EQ(session->kind, Kind::SOLO);
  EXPECT_FALSE(room->is_host());
  EXPECT_EQ(room->status, "Не удалось открыть комнату (порт занят?)");
}

// The host's answers to hellos, each case in a fresh room with the players named first.
TEST_F(CoopRoomTest, HellosAreWelcomedIntoTheLowestFreePlaceOrRefusedWithTheReason) {
  // Slots count from 0 with the host in slot 0, so the first player gets 1. Names given by place
  // count from 1, which is why slot 2 reads "Игрок 3".
  struct Case {
    const char* what;
    std::vector<std::string> before;  // players already in, in order
    std::string name;
    std::string version;
    int slot;            // -1: refused
    const char* reason;  // when refused
    const char* status;  // the host's last status
  };
  const std::string v(CoopNet::VERSION);
  // The two unnamed players must not be taken for one player reconnecting, so the second still
  // gets slot 2. The long name is cut to 16 characters, not bytes: "Очень-очень длин". For the
  // fifth player the knocking status stays last, as the refusal adds none on the host.
  const Case cases[] = {
      {"first player", {}, "Сова", v, 1, "", "Сова в команде"},
      {"unnamed player gets its place's name", {"Сова"}, "   ", v, 2, "", "Игрок 3 в команде"},
      {"two unnamed on one machine", {""}, "", v, 2, "", "Игрок 3 в команде"},
      {"another version", {}, "Сова", "tez0-coop-2", -1, "Другая версия игры у хоста", ""},
      {"fifth player", {"А", "Б", "В"}, "Г", v, -1, "Комната заполнена (4 из 4)", "Кто-то стучится (5)…"},
      {"a name too long is cut", {}, "Очень-очень длинное имя", v, 1, "", "Очень-очень длин в команде"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same room node serves every case, so peers and statuses of the previous one are dropped
    // first. Pointers from earlier join_as calls are dead after this.
    clients.clear();
    statuses.clear();
    open_room();
    for (const std::string& name : c.before) ASSERT_TRUE(join_as(name)->slot.has_value());
    WirePeer* p = join_as(c.name, c.version);
    if (c.slot >= 0) {
      ASSERT_TRUE(p->slot.has_value());
      EXPECT_EQ(*p->slot, c.slot);
      EXPECT_TRUE(p->rejects.empty());
      EXPECT_EQ(p->code, room->code);
      // The roster has an entry for all four places, free ones included, and its index is the
      // slot. The size is asserted first because the lines below index into it.
      ASSERT_EQ(p->roster.size(), 4u);
      EXPECT_EQ(p->roster[0].dictionary_ref().value("name").as_string(), "Хозяйка");
      EXPECT_EQ(p->roster[0].dictionary_ref().value("kind").as_string(), "host");
      EXPECT_EQ(p->roster[static_cast<std::size_t>(c.slot)].dictionary_ref().value("kind").as_string(), "net");
      EXPECT_TRUE(p->game.empty()) << "no climb runs";
      // The host is not in peer_slots: after one earlier player and this one the map holds 2,
      // while session->count() would be 3.
      EXPECT_EQ(room->peer_slots.size(), c.before.size() + 1);
    } else {
      EXPECT_FALSE(p->slot.has_value());
      ASSERT_EQ(p->rejects.size(), 1u);
      EXPECT_EQ(p->rejects[0], c.reason);
      // Dropped 0.4 s after the refusal, and nothing taken.
      EXPECT_TRUE(pump([p] { return p->gone; }, 120));
      EXPECT_EQ(room->peer_slots.size(), c.before.size());
      EXPECT_EQ(session->count(), static_cast<int>(c.before.size()) + 1);
    }
    // An empty status in the table means the case does not check it.
    if (*c.status) EXPECT_EQ(room->status, c.status);
    session->end();
  }
}

TEST_F(CoopRoomTest, ASecondHelloIsIgnoredAndAHelloLessPeerIsDroppedAfterFiveSeconds) {
  open_room();
  WirePeer* sova = join_as("Сова");
  ASSERT_EQ(sova->slot, 1);
  // This only shows that the call went out. The 0.3 s below, 18 frames, give the host time to
  // handle it before the checks that nothing changed.
  ASSERT_TRUE(sova->hello("Сова-2"));
  run(0.3);
  EXPECT_EQ(room->peer_slots.size(), 1u);
  EXPECT_EQ(session->count(), 2);
  EXPECT_EQ(session->roster_name(1), "Сова");

  // Connects without a hello, so it holds a connection but no place.
  WirePeer* silent = connect_peer();
  // The number counts the host, Сова and the one knocking: 3.
  EXPECT_TRUE(pump([this] { return has_status(eng::fmt("Кто-то стучится (%d)…", 3)); }, 60));
  // 4.5 s is 270 frames, short of the limit; the pump after it allows 2 s more, so the drop has to
  // fall around the fifth second.
  run(4.5);
  EXPECT_FALSE(silent->gone) << "still within its time";
  EXPECT_TRUE(pump([silent] { return silent->gone; }, 120)) << "dropped after about 5 s";
  EXPECT_FALSE(sova->gone) << "a player with a place stays";
  EXPECT_EQ(session->count(), 2);
}

TEST_F(CoopRoomTest, AReconnectUnderOneNameTakesTheStalePlace) {
  open_room();
  WirePeer* first = join_as("Сова");
  WirePeer* other = join_as("Лис");
  ASSERT_EQ(first->slot, 1);
  ASSERT_EQ(other->slot, 2);
  // Read before the second join, because afterwards the same slot answers with the new
  // connection's id.
  const eng::NetPeerId stale = room->peer_of_slot(1);
  // Sova's machine lost its connection and comes back from a new port.
  WirePeer* again = join_as("Сова");
  ASSERT_TRUE(again->slot.has_value());
  EXPECT_EQ(*again->slot, 1) << "the lowest free place, the one just freed";
  EXPECT_NE(room->peer_of_slot(1), stale);
  EXPECT_EQ(room->peer_slots.size(), 2u);
  // The welcome has already replaced this status as the last one, so it is looked up in the
  // history.
  EXPECT_TRUE(has_status("Сова вышел из комнаты"));
  EXPECT_TRUE(has_toast("Сова вышел из игры"));
  EXPECT_EQ(room->status, "Сова в команде");
  EXPECT_TRUE(pump([other] { return !other->despawns.empty(); }, 120));
  // Exactly one despawn, for slot 1: the player in slot 2 keeps its place while the returning one
  // moves back in.
  EXPECT_EQ(other->despawns, std::vector<int>{1}) << "the others hear of the leave";
  EXPECT_TRUE(pump([first] { return first->gone; }, 600)) << "the stale connection is cut";
  EXPECT_TRUE(first->rejects.empty());
}

TEST_F(CoopRoomTest, ALeavingPlayerFreesItsPlaceAndTheOthersAreTold) {
  open_room();
  WirePeer* sova = join_as("Сова");
  WirePeer* lis = join_as("Лис");
  ASSERT_EQ(lis->slot, 2);
  // Joining already brought rosters, so the count is kept to tell a roster sent after the leave
  // from an older one.
  const int rosters = sova->rosters;
  lis->transport->disconnect_all();
  lis->transport->flush();
  ASSERT_TRUE(pump([this] { return room->peer_slots.size() == 1; }, 600));
  EXPECT_FALSE(session->is_filled(2));
  EXPECT_EQ(room->status, "Лис вышел из комнаты");
  EXPECT_TRUE(has_toast("Лис вышел из игры"));
  // The despawn and the roster are separate calls, so both are awaited before the freed entry is
  // read.
  ASSERT_TRUE(pump([sova, rosters] { return !sova->despawns.empty() && sova->rosters > rosters; }, 120));
  EXPECT_EQ(sova->despawns, std::vector<int>{2});
  EXPECT_TRUE(sova->roster[2].dictionary_ref().empty());
}

TEST_F(CoopRoomTest, AClosedRoomLingersSoItsGoodbyesReachTheClients) {
  open_room();
  WirePeer* sova = join_as("Сова");
  session->end();
  // end() takes the transport away from the room at once, yet one is still held and served by the
  // room's frames until its time is up.
  EXPECT_EQ(room->lingering(), 1u);
  EXPECT_EQ(room->transport(), nullptr);
  EXPECT_TRUE(pump([sova] { return sova->gone; }, 60)) << "told within the linger";
  run(1.6);
  EXPECT_EQ(room->lingering(), 0u);
}

TEST_F(CoopRoomTest, TheBeaconAnnouncesTheRoomEverySecond) {
  CoopNet* listener = flow->add_child(std::make_unique<CoopNet>("Listener"));
  listener->settings.discovery_port = 0;
  listener->start_browse();
  ASSERT_TRUE(listener->is_browsing());
  // The listener browses first because its real port is known only then. The room has to get that
  // port before it opens, so that its beacons go there.
  room->settings.discovery_port = listener->browse_port();
  open_room();
  ASSERT_TRUE(pump([listener] { return !listener->room_list().empty(); }, 120));
  const RoomInfo heard = listener->room_list()[0];
  EXPECT_EQ(heard.ip, "127.0.0.1");
  EXPECT_EQ(heard.port, room->port);
  EXPECT_EQ(heard.code, room->code);
  EXPECT_EQ(heard.name, "Хозяйка");
  // The host counts itself, so an empty room announces 1 and the first player makes it 2.
  EXPECT_EQ(heard.n, 1);
  join_as("Сова");
  ASSERT_TRUE(pump([listener] { return listener->room_list()[0].n == 2; }, 120)) << "the count follows the roster";
  session->end();
  run(3.6);
  EXPECT_TRUE(listener->room_list().empty()) << "a closed room stops and is forgotten";
}

TEST_F(CoopRoomTest, ARoomStaysJoinableUnderAFloodOfHalfOpenConnectionAttempts) {
  open_room();
  // Eight attempts a second that never finish their handshake, as forged requests would.
  std::vector<std::unique_ptr<eng::NetTransport>> forged;
  // The flood is paced by the real clock, not by game time, since frames here run faster or slower
  // than 1/60 s.
  const auto start = std::chrono::steady_clock::now();
  auto flood_until = [&](double seconds) {
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
      // Attempt n is due 125 ms times n after the start, so with 3 made the next comes at 375 ms.
      // If the loop falls behind, it catches up by one attempt per frame.
      const auto due = start + std::chrono::milliseconds(125 * static_cast<int>(forged.size()));
      if (std::chrono::steady_clock::now() >= due) {
        forged.push_back(eng::NetTransport::connect("127.0.0.1", static_cast<std::uint16_t>(room->port),
                                                    test::loopback_config()).transport);
        // The transport stays in the list and is never polled, so the handshake stops at the
        // request.
        forged.back()->flush();  // the request goes out; the answer is never read
      }
      run(1.0 / 60.0);
    }
  };
  flood_until(1.5);
  // Attempts due from 0 to 1375 ms make 12; asking for 10 leaves room for a slow machine.
  ASSERT_GE(forged.size(), 10u);
  WirePeer* late = join_as("Сова");
  EXPECT_EQ(late->slot, 1) << "welcomed while the flood goes on";
  // Seconds count from the common start, so this runs until 2.5 s in all, not for another 2.5 s.
  flood_until(2.5);
  EXPECT_EQ(join_as("Лис")->slot, 2);
  EXPECT_EQ(room->peer_slots.size(), 2u);
}

// --- a real client against a host speaking the calls ----------------------------------------------

class CoopClientRoomTest : public test::CoopRoomFixture {
 protected:
  // Joins the codec host and waits for its hello.
  eng::NetPeerId join_host(const std::string& name = "") {
    // A new host each time means hellos starts empty, so entry 0 belongs to this join even when a
    // test joins repeatedly.
    wire_host = std::make_unique<WireHost>();
    session->player_name = name;
    EXPECT_EQ(session->begin_client_address("127.0.0.1", wire_host->port()), Error::OK);
    EXPECT_EQ(room->status, "Подключаюсь к 127.0.0.1…");
    EXPECT_TRUE(pump([this] { return !wire_host->hellos.empty(); }));
    // On a timeout the failed EXPECT has been recorded already; the empty id avoids reading a
    // hello that never came.
    return wire_host->hellos.empty() ? eng::kNetNoPeer : wire_host->hellos[0].peer;
  }
  // Builds a valid four-place roster with the host in 0 and the client in the given slot. Pass 1
  // to 3: 0 would overwrite the host and 4 lies past the end.
  static eng::Array roster_of(int slot) {
    eng::Array r{eng::Dictionary{{"name", "Хозяйка"}, {"kind", "host"}}, eng::Dictionary{}, eng::Dictionary{},
                 eng::Dictionary{}};
    r[static_cast<std::size_t>(slot)] = eng::Dictionary{{"name", "Я"}, {"kind", "net"}};
    return r;
  }
};

TEST_F(CoopClientRoomTest, TheHelloCarriesTheNameAsTypedAndTheVersion) {
  join_host();
  ASSERT_EQ(wire_host->hellos.size(), 1u);
  EXPECT_EQ(wire_host->hellos[0].name, "") << "an unnamed player leaves its name to the host";
  EXPECT_EQ(wire_host->hellos[0].version, CoopNet::VERSION);
  EXPECT_EQ(room->status, "Подключено · ждём ответа хоста…");
  session->end();
  join_host("  Сова ");
  // Spaces around the typed name are cut before it is sent.
  EXPECT_EQ(wire_host->hellos[0].name, "Сова");
}

TEST_F(CoopClientRoomTest, AHostNameIsLookedUpWhileTheGameRuns) {
  wire_host = std::make_unique<WireHost>();
  // The look-up runs aside: joining answers at once and the connection follows.
  ASSERT_EQ(session->begin_client_address("localhost", wire_host->port()), Error::OK);
  EXPECT_TRUE(room->is_client());
  EXPECT_EQ(room->status, "Подключаюсь к localhost…");
  EXPECT_EQ(room->code, "") << "a name has no code";
  ASSERT_TRUE(pump([this] { return !wire_host->hellos.empty(); }));
  EXPECT_EQ(room->status, "Подключено · ждём ответа хоста…");
  // Leaving while a look-up runs forgets it.
  session->end();
  // Ended with no frame in between, so the look-up has no chance to be used. The frames below give
  // a late result time to arrive, and it must not open a transport.
  ASSERT_EQ(session->begin_client_address("localhost", wire_host->port()), Error::OK);
  session->end();
  run(0.2);
  EXPECT_FALSE(room->is_client());
  EXPECT_EQ(room->transport(), nullptr);
  // Leaving by one's own choice does not emit ended, in either of the two sessions above.
  EXPECT_TRUE(ends.empty());
}

TEST_F(CoopClientRoomTest, TheHostsAnswerEndsInAPlaceOrAReason) {
  using namespace coop_calls;
  // A non-empty ended marks a case in which the room must end with that reason; slot is read only
  // when the client is welcomed.
  struct Case {
    const char* what;
    std::function<void(WireHost&, eng::NetPeerId)> answer;
    const char* status;
    const char* ended;  // "" while in the room
    int slot;
  };
  // Slot 2 on the wire reads as place 3 in the status. In the bad welcomes just one thing is wrong
  // at a time: slot 7 comes with a sound roster, and the roster of five with a slot that exists.
  const Case cases[] = {
      {"welcomed into place 3",
       [](WireHost& h, eng::NetPeerId p) { h.send(p, H_WELCOME, 2, RoomCode::encode("192.168.1.20"), roster_of(2), false, {}); },
       "Ты в команде · место 3", "", 2},
      {"another version",
       [](WireHost& h, eng::NetPeerId p) { h.send(p, H_REJECT, std::string(CoopNet::REFUSED_VERSION)); },
       "Другая версия игры у хоста", "Другая версия игры у хоста", -1},
      {"room full", [](WireHost& h, eng::NetPeerId p) { h.send(p, H_REJECT, std::string(CoopNet::REFUSED_FULL)); },
       "Комната заполнена (4 из 4)", "Комната заполнена (4 из 4)", -1},
      {"a place that does not exist",
       [](WireHost& h, eng::NetPeerId p) { h.send(p, H_WELCOME, 7, std::string(), roster_of(1), false, {}); },
       "Не удалось подключиться к комнате", "Не удалось подключиться к комнате", -1},
      {"a roster of five",
       [](WireHost& h, eng::NetPeerId p) {
         // Four sound entries plus one more, so the size alone must cause the refusal.
         eng::Array five = roster_of(1);
         five.emplace_back(eng::Dictionary{});
         h.send(p, H_WELCOME, 1, std::string(), five, false, {});
       },
       "Не удалось подключиться к комнате", "Не удалось подключиться к комнате", -1},
      {"the host closes", [](WireHost& h, eng::NetPeerId) { h.transport->disconnect_all(); },
       "Подключено · ждём ответа хоста…",
       "Хост закрыл комнату", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ends.clear();
    const eng::NetPeerId peer = join_host();
    c.answer(*wire_host, peer);
    if (*c.ended) {
      // Up to 1200 frames, 20 s of game time. The pump returns as soon as the room ends, so the
      // high limit costs nothing when the case passes.
      ASSERT_TRUE(pump([this] { return !ends.empty(); }, 1200));
      // Comparing the whole list also proves that ended fired just once.
      EXPECT_EQ(ends, std::vector<std::string>{c.ended});
      EXPECT_EQ(room->role, CoopNet::Role::NONE);
    } else {
      ASSERT_TRUE(pump([this] { return room->welcomed(); }, 120));
      EXPECT_EQ(session->local_slot, c.slot);
      EXPECT_EQ(room->code, RoomCode::encode("192.168.1.20")) << "the host's code replaces the joined one";
      EXPECT_TRUE(ends.empty());
    }
    // When the host closes, the reason arrives through ended alone and the status keeps its last
    // text, so the two are compared separately.
    EXPECT_EQ(room->status, c.status);
    session->end();
  }
}

}  // namespace
}  // namespace tez
