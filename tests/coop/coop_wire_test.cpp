// What peers send is checked before anything acts on it: the readers of roster entries, game
// descriptions, codes and reasons make every value safe or refuse it, and packets that are
// malformed, come the wrong way or carry values out of range are dropped by a real host and a
// real client without a crash. A seeded fuzz runs every reader and both sides' calls.
#include "coop/coop_wire.h"

#include <gtest/gtest.h>

#include <set>

#include "coop/room_beacon.h"
#include "coop/room_code.h"
#include "engine/core/pcg32.h"
#include "engine/core/utf8.h"
#include "engine/net/net_writer.h"
#include "tests/coop/coop_room_fixture.h"

namespace tez {
namespace {

using eng::Array;
using eng::Dictionary;
using eng::Variant;
using Outcome = eng::NetDispatcher::Outcome;

// A roster entry as the session may show it.
bool sound_entry(const Dictionary& e) {
  // An empty record stands for a free place. It passes here because the checks below look for keys
  // that a free place does not have.
  if (e.empty()) return true;
  const std::string& name = e.value("name").string_ref();
  const std::string kind = e.value("kind").as_string();
  // This machine's own keys ("peer", "device") come on top of the public three.
  const std::size_t own = (e.has("peer") ? 1 : 0) + (e.has("device") ? 1 : 0);
  // The size check catches stray keys: an entry with "peer" but no "device" must hold exactly 4.
  // The name limit counts characters, not bytes, so 16 Cyrillic letters pass although they take 32
  // bytes. A '|' is refused in a name because the beacon line, as built in the fuzz below,
  // separates its fields with it.
  return e.size() == 3 + own && !name.empty() && eng::Utf8::is_valid(name) && eng::Utf8::length(name) <= 16 &&
         name.find('|') == std::string::npos && name.find('\n') == std::string::npos &&
         (kind == "kbd" || kind == "pad" || kind == "host" || kind == "net") &&
         e.value("outfit").dictionary_ref().size() == 6;
}

TEST(CoopWire, EntriesAndRostersAreCleanedOrRefused) {
  const std::string long_name(2000, 'x');
  // Three repairs in one entry. The leading space and newline go before the name is cut, or they
  // would use up two of its 16 characters; the unknown kind "admin" falls back to "net"; and the
  // outfit with one odd item still comes out with six parts, which sound_entry checks.
  const std::optional<Dictionary> e = CoopWire::entry(
      Dictionary{{"name", " \n" + long_name}, {"kind", "admin"}, {"outfit", Dictionary{{"jacket", "hat_wool"}}}}, 2);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->value("name").as_string(), std::string(16, 'x'));
  EXPECT_EQ(e->value("kind").as_string(), "net");
  EXPECT_TRUE(sound_entry(*e));
  // A name that is not text is replaced by a default rather than refused. The default counts
  // places from one, so slot 1 gives number 2.
  EXPECT_EQ(CoopWire::entry(Dictionary{{"name", 5}}, 1)->value("name").as_string(), "Игрок 2");
  // An empty record and a refusal are different results: the free place comes back as an empty
  // Dictionary, while the two calls below give no value at all.
  EXPECT_EQ(CoopWire::entry(Dictionary{}, 3), Dictionary{});
  EXPECT_FALSE(CoopWire::entry(Variant("Аня"), 1)) << "no record";
  EXPECT_FALSE(CoopWire::entry(Dictionary{}, 4)) << "no such place";

  // A roster has exactly four places, free ones included. Three or five records refuse it, and so
  // does a single element that is not a record: the list is not repaired by dropping that element.
  const Array four{Dictionary{{"name", "Аня"}}, Dictionary{}, Dictionary{}, Dictionary{}};
  EXPECT_TRUE(CoopWire::roster(four));
  for (const Array& bad : {Array{}, Array{Dictionary{}, Dictionary{}, Dictionary{}},
                           Array{Dictionary{}, Dictionary{}, Dictionary{}, Dictionary{}, Dictionary{}},
                           Array{Dictionary{}, Variant(1), Dictionary{}, Dictionary{}}})
    EXPECT_FALSE(CoopWire::roster(bad)) << Variant(bad).to_string();
}

TEST(CoopWire, AGameDescriptionKeepsOnlyWhatIsSound) {
  const Array roster{Dictionary{{"name", "Аня"}, {"kind", "host"}}, Dictionary{}, Dictionary{}, Dictionary{}};
  const Dictionary sound{{"camp", "t4"}, {"rope_mode", true}, {"rope_length", 6.5}, {"lit", Array{"base", "t2"}},
                         {"roster", roster}, {"mech_hash", -77}, {"mode", "race"}, {"race", Array{1, 2.5, -1}}};
  // Equal sizes show that none of the sound keys was dropped, so a refusal in the table below
  // comes from the changed value and not from the base description.
  const Dictionary kept = CoopWire::game_description(sound);
  EXPECT_EQ(kept.size(), sound.size());
  EXPECT_EQ(kept.value("camp").as_string(), "t4");
  EXPECT_EQ(kept.value("mech_hash").as_int(), -77);
  struct Case {
    const char* key;
    Variant value;
  };
  // Types are not converted: 1 is no bool for rope_mode, "6" is no number for rope_length and 1.5
  // is no integer for mech_hash. A race needs three numbers; the sound one ends in -1, while a
  // last value of 4 or a first value of 9 is out of range.
  const Case refused[] = {
      {"camp", "../../save"}, {"camp", ""},           {"camp", std::string(65, 'a')},
      {"camp", 4},            {"rope_mode", 1},        {"rope_length", -1.0},
      {"rope_length", 1e9},   {"rope_length", "6"},    {"lit", "base"},
      {"roster", Array{}},    {"mech_hash", 1.5},      {"mode", "chaos"},
      {"race", Array{9, 0.0, -1}}, {"race", Array{1, 0.0, 4}}, {"race", Array{1, "x", 0}}, {"race", Array{1, 2}},
  };
  // Each round spoils one key in a fresh copy of the sound description, so the refusals cannot
  // hide one another.
  for (const Case& c : refused) {
    Dictionary info = sound;
    info.set(c.key, c.value);
    EXPECT_FALSE(CoopWire::game_description(info).has(c.key)) << c.key << " = " << c.value.to_string();
  }
  Dictionary mixed = sound;
  // Inside a list that is itself an array, bad ids are filtered out one by one: 7 and "t/3" go,
  // "base" and "t3" stay in order. A "lit" that is no array loses the whole key, as in the table
  // above.
  mixed.set("lit", Array{"base", 7, "t/3", "t3"});
  mixed.set("race", Array{});
  mixed.set("unknown", 1);
  const Dictionary m = CoopWire::game_description(mixed);
  EXPECT_EQ(m.value("lit"), Variant(Array{"base", "t3"}));
  EXPECT_EQ(m.value("race"), Variant(Array{})) << "an empty triple means no race state";
  EXPECT_FALSE(m.has("unknown"));
}

TEST(CoopWire, CodesReasonsAndNames) {
  const std::string code = RoomCode::encode("192.168.1.20", RoomCode::PORT + 2);
  EXPECT_EQ(CoopWire::room_code(code), code);
  // room_code reports a refusal as an empty string, which the fuzz below relies on when it tells
  // refused text from a code.
  for (const char* bad : {"", "IIII", "ZZZZ", "K7QM-2-2-2-2-2-2-2", "1.2.3.4.5"}) EXPECT_EQ(CoopWire::room_code(bad), "") << bad;
  EXPECT_EQ(CoopWire::reason("Комната\nзаполнена"), "Комната заполнена");
  // The limit is in bytes but the length here is in characters. The two agree only because the
  // input is plain ASCII.
  EXPECT_EQ(eng::Utf8::length(CoopWire::reason(std::string(5000, 'x'))), CoopWire::MAX_REASON_BYTES);
  EXPECT_TRUE(eng::Utf8::is_valid(CoopWire::reason("\xFF\xFE ok")));
  EXPECT_TRUE(CoopWire::is_named("Сова"));
  EXPECT_TRUE(CoopWire::is_named("Игрок 1")) << "a name typed as a default is still typed";
  EXPECT_FALSE(CoopWire::is_named(""));
  EXPECT_FALSE(CoopWire::is_named(" \t\n "));
}

// --- seeded fuzz ------------------------------------------------------------------------------------

class Fuzz {
 public:
  // The fixed seed makes a failing run repeatable. All draws come from one generator, so adding or
  // removing a pick anywhere changes every value after it.
  explicit Fuzz(std::uint64_t seed) : _rng(seed) {}
  // Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined; callers that
  // pass a size guard it or add one.
  int pick(int n) { return static_cast<int>(_rng.next_u32() % static_cast<std::uint32_t>(n)); }
  // Mixes four ranges so that limits are met often: -3 to 5 around the slot numbers, the signed
  // 32-bit range, all 64 bits, and 0 to 69999, which crosses the 16-bit limit.
  std::int64_t integer() {
    switch (pick(4)) {
      case 0: return pick(9) - 3;
      case 1: return static_cast<std::int64_t>(_rng.next_u32()) - (1LL << 31);
      case 2: return static_cast<std::int64_t>((static_cast<std::uint64_t>(_rng.next_u32()) << 32) | _rng.next_u32());
      default: return pick(70000);
    }
  }
  std::string text() {
    // The pool holds real keys, ids and separators, so that random records often hit the keys the
    // readers look for instead of being passed over as unknown.
    static const char* const pool[] = {"name", "outfit", "kind", "camp", "lit", "roster", "mode", "race", "hat",
                                       "jacket", "pack", "gloves", "chalk", "rope", "host", "net", "coop", "base",
                                       "t2", "hat_wool", "|", "\n", "Аня", "Игрок 1", "tez0-coop-3", "TEZ0", ".", ":",
                                       "-2", "192.168.1.20", "\t", " ", "\x7F", "ё"};
    std::string out;
    const int parts = pick(6);
    for (int i = 0; i < parts; ++i) {
      // The code points run from 1 to 0x2FFF. That leaves out zero and stays below the surrogates,
      // so each one can be encoded as UTF-8.
      if (pick(4) == 0) eng::Utf8::append(out, static_cast<char32_t>(1 + pick(0x2FFF)));
      else out += pool[pick(static_cast<int>(std::size(pool)))];
    }
    // One text in twenty gets a tail of up to 299 letters, to go past the length limits on names
    // and ids.
    if (pick(20) == 0) out += std::string(static_cast<std::size_t>(pick(300)), 'z');
    return out;
  }
  Variant value(int depth = 0) {
    // Kinds 6 to 8 are the containers. Values at depth 4 draw from 0 to 5 only, which ends the
    // recursion: without this limit the nesting would have no fixed bound.
    const int kind = pick(depth > 3 ? 6 : 9);
    switch (kind) {
      case 0: return Variant();
      case 1: return Variant(pick(2) == 1);
      case 2: return Variant(integer());
      case 3: return Variant(static_cast<double>(integer()) / (1 + pick(1000)));
      case 4: return Variant(text());
      case 5: return Variant(eng::Vector3(static_cast<float>(integer() % 1000), 0.5f, -2.0f));
      case 6:
      case 7: {
        Array a;
        const int n = pick(7);
        for (int i = 0; i < n; ++i) a.push_back(value(depth + 1));
        return Variant(std::move(a));
      }
      default: {
        Dictionary d;
        const int n = pick(9);
        for (int i = 0; i < n; ++i) d.set(text(), value(depth + 1));
        return Variant(std::move(d));
      }
    }
  }
  Dictionary record() { return value(1).is_dictionary() ? value(1).dictionary_ref() : Dictionary{{text(), value(2)}}; }
  // A packet: a call id near ours and a few values, well-formed or cut, or bytes flipped.
  std::vector<std::uint8_t> packet() {
    eng::NetWriter w;
    w.write_call(static_cast<std::uint16_t>(pick(14)));
    const int n = pick(7);
    for (int i = 0; i < n; ++i) {
      // Slots and other small ints come often, so range checks are reached.
      if (pick(3) == 0) w.write_int(pick(12) - 4);
      else if (pick(4) == 0) w.write_text(std::string(CoopNet::VERSION));
      else w.write_variant(value(1));
    }
    // If the writer reports a failure its bytes are not used, and a fixed two-byte packet is sent
    // instead.
    std::vector<std::uint8_t> bytes = w.ok() ? w.bytes() : std::vector<std::uint8_t>{1, 0};
    // The flip spares the first two bytes, so the damage falls on what follows the start of the
    // packet. The mask is 1 to 255, never 0, so the chosen byte really changes. The size check
    // also keeps the argument of pick above zero.
    if (pick(5) == 0 && bytes.size() > 2) bytes[2 + static_cast<std::size_t>(pick(static_cast<int>(bytes.size() - 2)))] ^= static_cast<std::uint8_t>(1 + pick(255));
    // The new size is anything from 0 to the full length, so empty packets occur as well as cut
    // ones.
    if (pick(6) == 0) bytes.resize(static_cast<std::size_t>(pick(static_cast<int>(bytes.size()) + 1)));
    return bytes;
  }

 private:
  eng::Pcg32 _rng;
};

TEST(CoopWire, SeededFuzzOfEveryReaderNeverGivesAValueOutOfRange) {
  Fuzz f(20261148);
  for (int i = 0; i < 4000; ++i) {
    const Variant v = f.value();
    // Slots run from -2 to 5, which tries both sides of the valid 0 to 3.
    const int slot = f.pick(8) - 2;
    if (const std::optional<Dictionary> e = CoopWire::entry(v, slot)) {
      ASSERT_TRUE(CoopWire::valid_slot(slot));
      ASSERT_TRUE(sound_entry(*e)) << v.to_string();
    }
    if (v.is_array())
      if (const std::optional<Array> r = CoopWire::roster(v.array_ref())) {
        ASSERT_EQ(r->size(), 4u);
        for (const Variant& e : *r) ASSERT_TRUE(sound_entry(e.dictionary_ref()));
      }
    const Dictionary info = CoopWire::game_description(f.record());
    // Only keys that survived are checked. A missing key is a correct refusal, so the loop asks
    // nothing about it.
    for (const auto& [key, value] : info) {
      if (key == "camp") ASSERT_TRUE(CoopWire::valid_id(value.string_ref()));
      if (key == "race") ASSERT_TRUE(value.array_ref().empty() || CoopWire::valid_race(value.array_ref()));
      if (key == "mode") ASSERT_TRUE(value.string_ref() == "coop" || value.string_ref() == "race");
      if (key == "roster") ASSERT_EQ(value.array_ref().size(), 4u);
      if (key == "lit")
        for (const Variant& id : value.array_ref()) ASSERT_TRUE(CoopWire::valid_id(id.string_ref()));
    }
    ASSERT_EQ(CoopWire::outfit(f.record()).size(), 6u);
    const std::string t = f.text();
    const std::string reason = CoopWire::reason(t);
    ASSERT_TRUE(eng::Utf8::is_valid(reason) && reason.find('\n') == std::string::npos);
    const std::string code = CoopWire::room_code(t);
    // A code that is let through must also parse to an address; otherwise a peer could be shown a
    // code that leads nowhere.
    ASSERT_TRUE(code.empty() || !RoomCode::parse(code).ip.empty());
    const RoomCode::Address a = RoomCode::parse(t);
    // An empty ip is how parse refuses, and the port means nothing then.
    ASSERT_TRUE(a.ip.empty() || (a.port >= 1 && a.port <= 65535)) << t;
    // The first two fields are fixed so that the random text lands in the fields behind them.
    // text() can itself contain '|', so the number of fields varies too.
    const std::string beacon = "TEZ0|tez0-coop-3|" + f.text() + "|" + f.text() + "|" + f.text() + "|" + f.text();
    if (const std::optional<RoomInfo> room = RoomBeacon::parse(beacon, CoopNet::VERSION, "127.0.0.1")) {
      ASSERT_TRUE(room->n >= 0 && room->n <= 4 && room->port >= 1 && room->port <= 65535) << beacon;
    }
  }
}

// --- packets into a real host and a real client ---------------------------------------------------------

class CoopPacketTest : public test::CoopRoomFixture {
 protected:
  // Builds the event a received packet would give, so tests hand it straight to the dispatcher and
  // choose the sender and channel freely.
  static eng::NetEvent event(eng::NetPeerId from, std::vector<std::uint8_t> bytes, std::uint8_t channel = 0) {
    eng::NetEvent e;
    e.type = eng::NetEventType::PACKET;
    e.peer = from;
    e.channel = channel;
    e.payload = std::move(bytes);
    return e;
  }
  // type_identity_t keeps the arguments out of template deduction: Args comes from the call alone,
  // and literals or {} then convert to the types that call declares.
  template <class... Args>
  std::vector<std::uint8_t> call(const eng::NetCall<Args...>& c, const std::type_identity_t<Args>&... args) {
    eng::NetWriter w;
    EXPECT_TRUE(room->dispatcher().encode(w, c, args...));
    return w.bytes();
  }
  void expect_sound_session() {
    for (int slot = 0; slot < CoopSession::MAX; ++slot)
      ASSERT_TRUE(sound_entry(session->roster[static_cast<std::size_t>(slot)])) << slot;
    std::set<int> places;
    for (const auto& [peer, slot] : room->peer_slots) {
      ASSERT_TRUE(CoopWire::valid_slot(slot));
      ASSERT_TRUE(places.insert(slot).second) << "one place per peer";
    }
  }
  // A client of a host that never answers, welcomed into place 1 by a packet from peer 1.
  void welcomed_client() {
    ASSERT_EQ(session->begin_client_address("127.0.0.1", test::free_port()), CoopNet::Error::OK);
    const Array roster{Dictionary{{"name", "Хозяйка"}, {"kind", "host"}}, Dictionary{{"name", "Я"}}, Dictionary{},
                       Dictionary{}};
    // The last argument of dispatch tells which side receives: false for a client, true for a
    // host. The welcome must come from peer 1, which the client takes as its host.
    ASSERT_EQ(room->dispatcher().dispatch(event(1, call(coop_calls::H_WELCOME, 1, "", roster, false, {})), false),
              Outcome::HANDLED);
    ASSERT_TRUE(room->welcomed());
  }
};

TEST_F(CoopPacketTest, BadPacketsToTheHostAreDroppedAndChangeNothing) {
  using namespace coop_calls;
  session->player_name = "Хозяйка";
  ASSERT_EQ(session->begin_host(), CoopNet::Error::OK);
  // Peer 2 holds place 1.
  ASSERT_EQ(room->dispatcher().dispatch(event(2, call(C_HELLO, "Сова", {}, std::string(CoopNet::VERSION))), true),
            Outcome::HANDLED);
  ASSERT_EQ(room->peer_slots.at(2), 1);
  eng::NetWriter extra;
  room->dispatcher().encode(extra, C_HELLO, "Лис", {}, std::string(CoopNet::VERSION));
  // A hello that is valid up to its last byte, plus one value more than the call takes. The case
  // "cut short" uses its first six bytes.
  std::vector<std::uint8_t> with_more = extra.bytes();
  with_more.push_back(static_cast<std::uint8_t>(eng::NetKind::NIL));
  struct Case {
    const char* what;
    eng::NetEvent packet;
    Outcome outcome;
  };
  const Case cases[] = {
      {"no bytes", event(3, {}), Outcome::UNKNOWN_CALL},
      {"unknown call", event(3, {99, 0}), Outcome::UNKNOWN_CALL},
      {"a value too many", event(3, with_more), Outcome::MALFORMED},
      {"cut short", event(3, std::vector<std::uint8_t>(with_more.begin(), with_more.begin() + 6)), Outcome::MALFORMED},
      {"hello on the stream channel", event(3, extra.bytes(), 1), Outcome::WRONG_CHANNEL},
      {"a host call sent to the host", event(3, call(H_WELCOME, 0, "", {}, false, {})), Outcome::WRONG_SIDE},
      // Handled, and ignored.
      {"a second hello", event(2, call(C_HELLO, "Сова-2", {}, std::string(CoopNet::VERSION))), Outcome::HANDLED},
      {"an outfit from a peer without a place", event(4, call(C_OUTFIT, Dictionary{{"hat", "hat_wool"}})),
       Outcome::HANDLED},
      {"a warp to a path", event(2, call(C_WARP, "../../save.cfg")), Outcome::HANDLED},
      {"a warp from a peer without a place", event(4, call(C_WARP, "t4")), Outcome::HANDLED},
  };
  // The cases run in order against the same room, so a packet that did change something would also
  // show in the rounds after it. Two people are counted throughout: the host in place 0 and peer 2
  // in place 1.
  for (const Case& c : cases) {
    EXPECT_EQ(room->dispatcher().dispatch(c.packet, true), c.outcome) << c.what;
    EXPECT_EQ(room->peer_slots.size(), 1u) << c.what;
    EXPECT_EQ(session->count(), 2) << c.what;
    EXPECT_EQ(session->roster_name(1), "Сова") << c.what;
  }
  // Peer 2 sent an empty outfit in its hello, so its place still holds the cleaned default. The
  // hat from peer 4 must not have reached it.
  EXPECT_EQ(session->roster[1].value("outfit"), Variant(CoopSession::clean_outfit({})));
}

TEST_F(CoopPacketTest, BadPacketsToAClientAreDroppedOrEndTheConnection) {
  using namespace coop_calls;
  welcomed_client();
  const Array roster = eng::Array{Dictionary{{"name", "Хозяйка"}, {"kind", "host"}}, Dictionary{{"name", "Я"}},
                                  Dictionary{}, Dictionary{}};
  Array five = roster;
  five.emplace_back(Dictionary{{"name", "Пятый"}});
  struct Case {
    const char* what;
    eng::NetEvent packet;
    Outcome outcome;
  };
  const Case ignored[] = {
      {"from a peer that is not the host", event(2, call(H_ROSTER, roster, false, "base", "coop")), Outcome::WRONG_SIDE},
      {"a client call", event(1, call(C_WARP, "t2")), Outcome::WRONG_SIDE},
      {"a second welcome", event(1, call(H_WELCOME, 3, "", roster, false, {})), Outcome::HANDLED},
      {"a roster of five", event(1, call(H_ROSTER, five, true, "base", "coop")), Outcome::HANDLED},
      {"an outfit for place 9", event(1, call(H_OUTFIT, 9, Dictionary{})), Outcome::HANDLED},
      {"a despawn of place -1", event(1, call(H_DESPAWN, -1)), Outcome::HANDLED},
      {"a refusal after the welcome", event(1, call(H_REJECT, "ха")), Outcome::HANDLED},
  };
  // HANDLED means only that the call was decoded and delivered. That it had no effect is shown by
  // the checks on the slot, the name and the connection.
  for (const Case& c : ignored) {
    EXPECT_EQ(room->dispatcher().dispatch(c.packet, false), c.outcome) << c.what;
    EXPECT_EQ(session->local_slot, 1) << c.what;
    EXPECT_EQ(session->roster_name(1), "Я") << c.what;
    EXPECT_TRUE(room->is_client()) << c.what;
    EXPECT_TRUE(ends.empty()) << c.what;
  }
  // A spawn into a place that does not exist ends the connection.
  EXPECT_EQ(room->dispatcher().dispatch(event(1, call(H_SPAWN, 4, Dictionary{{"name", "X"}}, eng::Vector3(0.0f))), false),
            Outcome::HANDLED);
  EXPECT_FALSE(room->is_client());
  EXPECT_EQ(ends, std::vector<std::string>{"Не удалось подключиться к комнате"});
}

TEST_F(CoopPacketTest, SeededFuzzOfPacketsToTheHostAndAClient) {
  Fuzz f(48);
  session->player_name = "Хозяйка";
  ASSERT_EQ(session->begin_host(), CoopNet::Error::OK);
  for (int i = 0; i < 3000; ++i) {
    // Senders are peers 2 to 7, six for the three places beside the host, so a full room is
    // reached as well. One packet in four comes on channel 1.
    room->dispatcher().dispatch(event(2 + f.pick(6), f.packet(), static_cast<std::uint8_t>(f.pick(4) == 0)), true);
    expect_sound_session();
    // A failed ASSERT in expect_sound_session returns from that helper only, so the loop has to
    // ask for itself and stop.
    if (HasFatalFailure()) return;
    // Once the room is full, a place from 1 to 3 is freed now and then so that later hellos can be
    // seated again. Place 0 is the host's and is never removed.
    if (session->count() == CoopSession::MAX && f.pick(50) == 0) session->remove_slot(1 + f.pick(3));
  }
  // Guards the fuzz itself: if every packet were refused before its call, the loop would pass
  // without testing the handlers.
  EXPECT_GT(room->dispatcher().stats().handled, 0u);
  session->end();
  welcomed_client();
  for (int i = 0; i < 3000; ++i) {
    // A random packet may end the connection, as the spawn into place 4 does in the test above.
    // The client then joins anew, or the remaining rounds would test nothing.
    if (!room->welcomed()) welcomed_client();
    room->dispatcher().dispatch(event(1, f.packet(), static_cast<std::uint8_t>(f.pick(4) == 0)), false);
    expect_sound_session();
    if (HasFatalFailure()) return;
    // The local slot is checked only while the client is welcomed, since the packet just sent may
    // have ended the connection.
    if (room->welcomed()) ASSERT_TRUE(CoopWire::valid_slot(session->local_slot));
  }
}

}  // namespace
}  // namespace tez
