// Remote calls: only whole packets from the right side on the right channel reach a
// handler; everything else is counted. Includes a seeded fuzz loop.
#include "engine/net/net_dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "engine/net/wire_text.h"

namespace {

using eng::Dictionary;
using eng::NetCall;
using eng::NetChannel;
using eng::NetDirection;
using eng::NetDispatcher;
using eng::NetEvent;
using eng::NetEventType;
using eng::NetPeerId;
using eng::NetWriter;
using eng::Variant;
using eng::Vector3;
using Outcome = NetDispatcher::Outcome;
using Slots = std::map<int, std::vector<float>>;

// Shapes like the game's own calls.
constexpr NetCall<std::string, Dictionary, std::string> kHello{1, NetDirection::TO_HOST, NetChannel::RELIABLE, "hello"};
constexpr NetCall<Dictionary> kInput{3, NetDirection::TO_HOST, NetChannel::UNRELIABLE, "input"};
constexpr NetCall<std::string> kReject{5, NetDirection::TO_CLIENTS, NetChannel::RELIABLE, "reject"};
constexpr NetCall<int, std::string, eng::Array, int> kEvent{15, NetDirection::TO_CLIENTS, NetChannel::RELIABLE, "event"};
constexpr NetCall<int, Slots, std::vector<float>> kSnap{20, NetDirection::TO_CLIENTS, NetChannel::UNRELIABLE, "snap"};
constexpr NetCall<int, int, std::vector<std::vector<float>>> kWorld{21, NetDirection::TO_CLIENTS,
                                                                    NetChannel::UNRELIABLE_FRAGMENTS, "world"};
// A call without arguments: its packet is the call id and nothing else.
constexpr NetCall<> kPing{30, NetDirection::TO_HOST, NetChannel::RELIABLE, "ping"};

// Builds the event a transport would hand over, with sender and channel chosen freely, so a test
// can forge combinations that a real peer should not send.
NetEvent packet(NetPeerId from, NetChannel channel, const std::vector<std::uint8_t>& bytes) {
  NetEvent e;
  e.type = NetEventType::PACKET;
  e.peer = from;
  e.channel = static_cast<std::uint8_t>(channel);
  e.payload = bytes;
  return e;
}

// The types come from the call alone: type_identity_t keeps the arguments out of deduction, so a
// literal such as "full" converts to the std::string that the call declares.
template <class... Args>
std::vector<std::uint8_t> encoded(const NetCall<Args...>& call, const std::type_identity_t<Args>&... args) {
  // Encoding needs no registered handler, so a throwaway dispatcher will do.
  NetDispatcher d;
  NetWriter w;
  EXPECT_TRUE(d.encode(w, call, args...)) << w.error();
  return w.bytes();
}

// Counts the calls that get through and keeps the last arguments. The handlers capture this, so a
// Recorder must stay where it was built and not be copied or moved.
struct Recorder {
  NetDispatcher dispatcher;
  int hellos = 0;
  std::string hello_name;
  Dictionary hello_outfit;
  NetPeerId hello_from = 0;
  int rejects = 0;
  int snaps = 0;
  Slots snap_slots;
  int pings = 0;

  Recorder() {
    dispatcher.on(kHello, [this](NetPeerId from, const std::string& name, const Dictionary& outfit, const std::string&) {
      ++hellos;
      hello_from = from;
      hello_name = name;
      hello_outfit = outfit;
    });
    dispatcher.on(kReject, [this](NetPeerId, const std::string&) { ++rejects; });
    dispatcher.on(kSnap, [this](NetPeerId, const int&, const Slots& s, const std::vector<float>&) {
      ++snaps;
      snap_slots = s;
    });
    dispatcher.on(kPing, [this](NetPeerId) { ++pings; });
  }
};

TEST(NetDispatcher, RunsWholeCallsFromTheRightSide) {
  Recorder r;
  const Dictionary outfit{{"hat", "hat_wool"}};
  const auto hello = encoded(kHello, "Аня", outfit, "tez0-coop-3");
  // The last argument says whether the receiving side is the host. Peer 1 is the host and clients
  // start at 2, so a call to the host must come from a peer other than 1.
  EXPECT_EQ(r.dispatcher.dispatch(packet(3, NetChannel::RELIABLE, hello), true), Outcome::HANDLED);
  EXPECT_EQ(r.hellos, 1);
  EXPECT_EQ(r.hello_from, 3);
  EXPECT_EQ(r.hello_name, "Аня");
  EXPECT_EQ(r.hello_outfit, outfit);
  EXPECT_EQ(r.dispatcher.dispatch(packet(2, NetChannel::RELIABLE, encoded(kPing)), true), Outcome::HANDLED);
  EXPECT_EQ(r.pings, 1);

  const Slots slots{{0, std::vector<float>(77, 0.5f)}, {2, std::vector<float>(77, -1.0f)}};
  const auto snap = encoded(kSnap, 99, slots, std::vector<float>{6.5f, 0.0f, 12.0f});
  // The other direction: the host, peer 1, sends to a client, hence false.
  EXPECT_EQ(r.dispatcher.dispatch(packet(1, NetChannel::UNRELIABLE, snap), false), Outcome::HANDLED);
  EXPECT_EQ(r.snap_slots, slots);
  EXPECT_EQ(r.dispatcher.stats().handled, 3u);
  EXPECT_EQ(r.dispatcher.stats().dropped(), 0u);
  // A call id takes one handler; a second registration is refused and reported as false.
  EXPECT_FALSE(r.dispatcher.on(kHello, [](NetPeerId, const std::string&, const Dictionary&, const std::string&) {}));
}

TEST(NetDispatcher, DropsAndCountsWhatDoesNotBelong) {
  const auto hello = encoded(kHello, "a", Dictionary{}, "v");
  const auto reject = encoded(kReject, "full");
  auto trailing = hello;
  trailing.push_back(0);
  auto wrong_kind = encoded(kReject, "x");
  // Only the id is swapped. The body holds one string, while kHello also wants a dictionary and
  // another string.
  wrong_kind[0] = static_cast<std::uint8_t>(kHello.id);  // a name and then nothing
  auto unknown = hello;
  unknown[0] = 99;
  struct Case {
    const char* name;
    NetEvent event;
    bool local_is_host;
    Outcome outcome;
  };
  // A call id takes two bytes, which is why the packet holding a single byte counts as an unknown
  // call and not as a malformed one.
  const Case cases[] = {
      {"client call on a client", packet(1, NetChannel::RELIABLE, hello), false, Outcome::WRONG_SIDE},
      {"client call claiming to be the host", packet(1, NetChannel::RELIABLE, hello), true, Outcome::WRONG_SIDE},
      {"host call on the host", packet(2, NetChannel::RELIABLE, reject), true, Outcome::WRONG_SIDE},
      {"host call from another client", packet(3, NetChannel::RELIABLE, reject), false, Outcome::WRONG_SIDE},
      {"wrong channel", packet(2, NetChannel::UNRELIABLE, hello), true, Outcome::WRONG_CHANNEL},
      {"trailing byte", packet(2, NetChannel::RELIABLE, trailing), true, Outcome::MALFORMED},
      {"missing arguments", packet(2, NetChannel::RELIABLE, wrong_kind), true, Outcome::MALFORMED},
      {"unknown call", packet(2, NetChannel::RELIABLE, unknown), true, Outcome::UNKNOWN_CALL},
      {"no call id", packet(2, NetChannel::RELIABLE, {1}), true, Outcome::UNKNOWN_CALL},
      {"empty", packet(2, NetChannel::RELIABLE, {}), true, Outcome::UNKNOWN_CALL},
  };
  // One recorder serves all the cases, so the counters add up and each case must raise the total
  // by exactly one.
  Recorder r;
  std::uint64_t expected_drops = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(r.dispatcher.dispatch(c.event, c.local_is_host), c.outcome) << c.name;
    EXPECT_EQ(r.dispatcher.stats().dropped(), ++expected_drops) << c.name;
  }
  EXPECT_EQ(r.hellos + r.rejects, 0);
  // The four counters are 4 + 1 + 2 + 3 = 10, one for each case, so no drop is counted under two
  // reasons.
  EXPECT_EQ(r.dispatcher.stats().wrong_side, 4u);
  EXPECT_EQ(r.dispatcher.stats().wrong_channel, 1u);
  EXPECT_EQ(r.dispatcher.stats().malformed, 2u);
  EXPECT_EQ(r.dispatcher.stats().unknown_call, 3u);

  NetEvent connected;
  connected.type = NetEventType::CONNECTED;
  // A connection event is no packet: it is neither handled nor counted as dropped.
  EXPECT_EQ(r.dispatcher.dispatch(connected, true), Outcome::NOT_A_PACKET);
  EXPECT_EQ(r.dispatcher.stats().dropped(), expected_drops);
}

TEST(NetDispatcher, HandlerNeverSeesAPartlyDecodedCall) {
  // The first argument is fine, the second is cut: nothing may run.
  Recorder r;
  auto hello = encoded(kHello, "name", Dictionary{{"hat", "h"}}, "v");
  // The call id at the front stays whole, so the handler is found and it is the decoding that must
  // fail.
  hello.resize(hello.size() - 3);
  EXPECT_EQ(r.dispatcher.dispatch(packet(2, NetChannel::RELIABLE, hello), true), Outcome::MALFORMED);
  EXPECT_EQ(r.hellos, 0);
}

// Values a handler receives must obey every limit, whatever came in.
void check_variant(const Variant& v, int depth, const eng::NetLimits& limits) {
  // A fatal assertion needs a void function and ends just the current call, so the test itself
  // runs on after a failure here.
  ASSERT_LE(depth, static_cast<int>(limits.max_depth));
  switch (v.type()) {
    case Variant::Type::Float: ASSERT_TRUE(std::isfinite(v.as_float())); break;
    case Variant::Type::String:
      ASSERT_TRUE(eng::is_valid_wire_text(v.string_ref()));
      ASSERT_LE(v.string_ref().size(), limits.max_text_bytes);
      break;
    case Variant::Type::Vector3: {
      const Vector3 p = v.as_vector3();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      break;
    }
    case Variant::Type::Array:
      // A list that reached a handler may be bounded by either limit, so the larger one is the
      // ceiling.
      ASSERT_LE(v.array_ref().size(), std::max(limits.max_list_count, limits.max_float_count));
      // Nested values are one level deeper. The outermost value starts at 0.
      for (const Variant& item : v.array_ref()) check_variant(item, depth + 1, limits);
      break;
    case Variant::Type::Dictionary:
      ASSERT_LE(v.dictionary_ref().size(), limits.max_record_count);
      for (const auto& [key, item] : v.dictionary_ref()) {
        ASSERT_TRUE(eng::is_valid_wire_text(key));
        check_variant(item, depth + 1, limits);
      }
      break;
    default: break;
  }
}

TEST(NetDispatcher, SeededFuzzNeverCrashesAndCountsEveryBadPacket) {
  std::mt19937 random(20261104u);  // the raw output of mt19937 is the same everywhere
  // Plain modulo is used because the results of the standard distributions differ between library
  // implementations, which would break the fixed sequence. The argument must not be 0.
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };

  NetDispatcher d;
  // Counted inside the handlers and compared at the end with the dispatcher's own figure, so a
  // call that ran uncounted, or was counted without running, would show.
  std::uint64_t handled_seen = 0;
  d.on(kInput, [&](NetPeerId, const Dictionary& dict) {
    ++handled_seen;
    check_variant(Variant(dict), 0, d.limits());
  });
  d.on(kEvent, [&](NetPeerId, const int&, const std::string& name, const eng::Array& args, const int&) {
    ++handled_seen;
    ASSERT_TRUE(eng::is_valid_wire_text(name));
    check_variant(Variant(args), 0, d.limits());
  });
  d.on(kWorld, [&](NetPeerId, const int&, const int&, const std::vector<std::vector<float>>& states) {
    ++handled_seen;
    for (const auto& s : states)
      for (float f : s) ASSERT_TRUE(std::isfinite(f));
  });
  d.on(kSnap, [&](NetPeerId, const int&, const Slots& slots, const std::vector<float>&) {
    ++handled_seen;
    for (const auto& [slot, floats] : slots)
      for (float f : floats) ASSERT_TRUE(std::isfinite(f));
  });

  // Valid packets that the rounds below damage. The two arrays after this one are indexed in step
  // with it, so a new seed needs its channel and its side there too.
  const std::vector<std::vector<std::uint8_t>> seeds = {
      encoded(kInput, Dictionary{{"t", 5}, {"m", eng::Vector2(0.5f, 0.5f)}, {"ld", Vector3(0, 0, -1)},
                                 {"gl", true}, {"n", Dictionary{{"j", 2}, {"e", 1}}}}),
      encoded(kEvent, 1, "emoted", eng::Array{2, Vector3(1, 2, 3)}, 400),
      encoded(kWorld, 401, -77, std::vector<std::vector<float>>{{1.0f, 0.0f}, {}, {3.5f}}),
      encoded(kSnap, 402, Slots{{1, std::vector<float>(77, 0.25f)}}, std::vector<float>{6.5f, 1.0f, 0.0f}),
  };
  const eng::NetChannel seed_channels[] = {NetChannel::UNRELIABLE, NetChannel::RELIABLE,
                                           NetChannel::UNRELIABLE_FRAGMENTS, NetChannel::UNRELIABLE};
  const bool seed_to_host[] = {true, false, false, false};

  constexpr int kRounds = 100000;
  std::uint64_t cut_packets = 0;
  std::uint64_t valid_packets = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::uint32_t pick = below(static_cast<std::uint32_t>(seeds.size()));
    std::vector<std::uint8_t> bytes = seeds[pick];
    NetChannel channel = seed_channels[pick];
    bool to_host = seed_to_host[pick];
    bool cut = false;
    bool untouched = false;
    // Six equally likely treatments; the default branch leaves the packet as it is.
    switch (below(6)) {
      case 0: {  // pure noise, half of the time behind a known call id
        // From 0 to 95 bytes, so empty packets and packets too short for a call id occur as well.
        bytes.resize(below(96));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        // With a known id in front the noise gets as far as the argument decoder, where pure noise
        // would mostly stop at the id. The second byte is 0 because the ids used here fit in the
        // first.
        if (bytes.size() >= 2 && below(2) == 0) {
          bytes[0] = static_cast<std::uint8_t>(seeds[pick][0]);
          bytes[1] = 0;
        }
        break;
      }
      case 1:  // a strict prefix never decodes
        // below gives at most size - 1, so at least one byte is missing.
        bytes.resize(below(static_cast<std::uint32_t>(bytes.size())));
        cut = true;
        break;
      case 2: {  // a few flipped bits
        const std::uint32_t flips = 1 + below(4);
        // The same bit can be flipped twice, and a flip inside a number may still decode, so this
        // branch claims no outcome.
        for (std::uint32_t i = 0; i < flips; ++i) bytes[below(static_cast<std::uint32_t>(bytes.size()))] ^= 1u << below(8);
        break;
      }
      case 3: {  // bytes replaced by extreme values (counts, kinds, lengths)
        const std::uint8_t extremes[] = {0x00, 0x7F, 0x80, 0xFF, 0x09, 0x0A, 0x0B, 0xC0, 0xED, 0xF4};
        // The offset 2 spares the call id, so the damage lands in the arguments. The seeds are all
        // longer than two bytes, which keeps below from getting 0.
        bytes[2 + below(static_cast<std::uint32_t>(bytes.size() - 2))] = extremes[below(10)];
        break;
      }
      case 4:  // wrong side or channel
        // Flipping the side makes the call run the wrong way. Otherwise the channel moves on by 1
        // or 2 modulo 3, so from 0 it becomes 1 or 2 and never stays the same.
        if (below(2) == 0) to_host = !to_host;
        else channel = static_cast<NetChannel>((static_cast<int>(channel) + 1 + below(2)) % 3);
        break;
      default:
        untouched = true;
        break;
    }
    // The sender is put opposite the receiver: a client from 2 to 4 when the host receives, the
    // host when a client does. Only a flipped side can thus be wrong, not the pairing of the two
    // ends.
    const NetPeerId from = to_host ? static_cast<NetPeerId>(2 + below(3)) : eng::kNetHostPeer;
    // auto takes a copy, so these figures stay as they were while dispatch counts on.
    const auto before = d.stats();
    const Outcome outcome = d.dispatch(packet(from, channel, bytes), to_host);
    const auto after = d.stats();
    // Each packet must move the sum of handled and dropped by exactly one, whatever was done to
    // it.
    ASSERT_EQ(after.handled + after.dropped(), before.handled + before.dropped() + 1) << "round " << round;
    if (cut) {
      ++cut_packets;
      ASSERT_NE(outcome, Outcome::HANDLED) << "round " << round;
    }
    // The counterpart of the cut packets: a dispatcher that refused everything would fail here.
    if (untouched) {
      ++valid_packets;
      ASSERT_EQ(outcome, Outcome::HANDLED) << "round " << round;
    }
  }
  EXPECT_EQ(d.stats().handled + d.stats().dropped(), static_cast<std::uint64_t>(kRounds));
  EXPECT_EQ(d.stats().handled, handled_seen);
  // Each treatment gets about 100000 / 6, or 16667 rounds, so these floors lie far below the
  // expected counts. They guard against a loop that no longer reaches its branches.
  EXPECT_GT(cut_packets, 1000u);
  EXPECT_GT(valid_packets, 1000u);
  EXPECT_GT(d.stats().malformed, 5000u);
  EXPECT_GT(d.stats().wrong_side, 0u);
  EXPECT_GT(d.stats().wrong_channel, 0u);
}

// Sending through real transports: one peer, all, all but one, and the wrong way.
TEST(NetDispatcher, SendsToOneAllOrAllButOne) {
  eng::NetTransportConfig config;
  config.bind_ip = "127.0.0.1";
  // Port 0 lets the system pick a free one; the clients ask the host for the number it got.
  auto host = eng::NetTransport::host(0, 3, config).transport;
  ASSERT_TRUE(host);
  std::vector<std::unique_ptr<eng::NetTransport>> clients;
  for (int i = 0; i < 2; ++i) clients.push_back(eng::NetTransport::connect("127.0.0.1", host->port(), config).transport);
  std::vector<NetEvent> host_events;
  std::vector<std::vector<NetEvent>> client_events(2);
  // Polls all three transports until the condition holds, and gives up after three seconds so that
  // a lost message fails the test and does not hang it. The condition is called again on each
  // turn, so it has to bear repeated calls.
  auto pump_until = [&](const std::function<bool()>& done) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) return false;
      host->poll(host_events);
      for (int i = 0; i < 2; ++i) clients[i]->poll(client_events[i]);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  // Both ends must know of the connection before anything is sent; otherwise the counts returned
  // below would depend on timing.
  ASSERT_TRUE(pump_until([&] { return host->peers().size() == 2 && clients[0]->is_connected() && clients[1]->is_connected(); }));

  std::vector<std::vector<std::string>> got(2);
  std::vector<NetDispatcher> at_client(2);
  // The index is captured by value because the loop variable is gone when the handler runs.
  for (int i = 0; i < 2; ++i)
    at_client[i].on(kReject, [&got, i](NetPeerId, const std::string& reason) { got[i].push_back(reason); });
  NetDispatcher at_host;
  int hellos = 0;
  at_host.on(kHello, [&](NetPeerId, const std::string&, const Dictionary&, const std::string&) { ++hellos; });

  // Sending works on a const dispatcher without handlers: the call itself tells direction and
  // channel.
  const NetDispatcher sender;
  const NetPeerId first = host->peers()[0];
  // The result is the number of peers sent to: two for all, one when the first peer is left out.
  EXPECT_EQ(sender.send_to_all(*host, kReject, "all"), 2);
  EXPECT_EQ(sender.send_to_all_except(*host, first, kReject, "others"), 1);
  EXPECT_TRUE(sender.send(*host, first, kReject, "one"));
  // Direction is checked at the sender too, so this call and the next two refuse to send.
  EXPECT_FALSE(sender.send(*host, first, kHello, "n", Dictionary{}, "v"));       // a client call from the host
  EXPECT_FALSE(sender.send(*clients[0], 1, kReject, "x"));                        // a host call from a client
  EXPECT_EQ(sender.send_to_all(*clients[0], kReject, "x"), 0);
  // These two bytes are not valid UTF-8, so encoding fails and nothing goes out.
  EXPECT_FALSE(sender.send(*host, first, kReject, std::string("\xC0\xAF")));  // does not encode
  EXPECT_TRUE(sender.send(*clients[1], eng::kNetHostPeer, kHello, "n", Dictionary{}, "v"));
  host->flush();
  clients[1]->flush();
  // The client event lists keep growing, so these indexes mark what has been dispatched. The
  // host's list is emptied after each pass instead; both ways keep an event from being handled
  // twice.
  std::size_t seen[2] = {0, 0};
  ASSERT_TRUE(pump_until([&] {
    for (int i = 0; i < 2; ++i)
      for (; seen[i] < client_events[i].size(); ++seen[i]) at_client[i].dispatch(client_events[i][seen[i]], false);
    // The list also holds the connection events from the start; dispatch passes over them as no
    // packets.
    for (const NetEvent& e : host_events) at_host.dispatch(e, true);
    host_events.clear();
    // Four rejects are due: "all" twice, "others" once and "one" once, besides the single hello at
    // the host.
    return got[0].size() + got[1].size() == 4 && hellos == 1;
  }));
  // The client the host saw first is peer 2; which transport that is depends on timing.
  const int first_index = host->remote_address(first)->port == clients[0]->port() ? 0 : 1;
  // The reliable channel keeps the order of sending, so the lists are compared in sequence.
  EXPECT_EQ(got[first_index], (std::vector<std::string>{"all", "one"}));
  EXPECT_EQ(got[1 - first_index], (std::vector<std::string>{"all", "others"}));
}

}  // namespace
