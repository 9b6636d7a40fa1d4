// Host and clients in one process over loopback: connecting, the three channels, the room
// limit, time-outs, lingering, taken ports and peer ids.
#include "engine/net/net_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/net_linger.h"

namespace {

using eng::NetChannel;
using eng::NetEvent;
using eng::NetEventType;
using eng::NetPeerId;
using eng::NetTransport;
using Clock = std::chrono::steady_clock;

// Short enough that a lost peer shows up within a test run: time-outs lie between 200 and 400 ms
// instead of seconds. Pings every 50 ms keep traffic on an idle link, so silence is noticed even
// when no test data is under way. Binding to loopback keeps the tests off the real network.
eng::NetTransportConfig fast_config() {
  eng::NetTransportConfig c;
  c.timeout = {4, 200, 400};
  c.ping_interval_ms = 50;
  c.bind_ip = "127.0.0.1";
  return c;
}

// One transport and everything it reported so far.
struct End {
  std::unique_ptr<NetTransport> t;
  // Grows over the whole life of the End, so counts are totals since it was opened. A test that
  // wants to count from zero clears it by hand.
  std::vector<NetEvent> events;
  bool silent = false;  // not polled: stands for a frozen or vanished program

  void poll() {
    // The transport may be missing because it was moved into a linger, and a silent End must
    // neither receive nor answer.
    if (t && !silent) t->poll(events);
  }
  int count(NetEventType type) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const NetEvent& e) { return e.type == type; }));
  }
  // The pointer leads into `events`, so the next poll or a clear can leave it dangling. Use it at
  // once and do not keep it across a pump.
  const NetEvent* first(NetEventType type) const {
    for (const NetEvent& e : events)
      if (e.type == type) return &e;
    return nullptr;
  }
  // Keeps the order of arrival. These pointers too are good only until `events` changes, so
  // callers fetch a new list after each pump.
  std::vector<const NetEvent*> packets() const {
    std::vector<const NetEvent*> out;
    for (const NetEvent& e : events)
      if (e.type == NetEventType::PACKET) out.push_back(&e);
    return out;
  }
};

// Polls every end until `done` holds or `limit_ms` passes; returns whether `done` held.
bool pump(std::initializer_list<End*> ends, const std::function<bool()>& done, int limit_ms = 3000,
          eng::NetLinger* linger = nullptr) {
  const auto start = Clock::now();
  auto last = start;
  while (true) {
    // Everything runs on this one thread. An End left out of the list stands still: it neither
    // answers nor reports anything during the wait.
    for (End* e : ends) e->poll();
    if (linger) {
      const auto now = Clock::now();
      // Transports handed to a linger are no longer in any End, so this is what keeps them
      // running. It is given the seconds since the previous round.
      linger->update(std::chrono::duration<double>(now - last).count());
      last = now;
    }
    // Tested after polling and before the time limit, so the condition sees fresh events and gets
    // at least one chance.
    if (done()) return true;
    if (Clock::now() - start > std::chrono::milliseconds(limit_ms)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Port 0 lets the system pick a free one, so tests do not collide on a fixed number; the chosen
// port is then read from port().
End open_host(int max_clients, std::uint16_t port = 0) {
  NetTransport::OpenResult r = NetTransport::host(port, max_clients, fast_config());
  EXPECT_TRUE(r.transport) << r.error;
  return End{std::move(r.transport), {}};
}

End open_client(std::uint16_t port, const char* host = "127.0.0.1") {
  NetTransport::OpenResult r = NetTransport::connect(host, port, fast_config());
  EXPECT_TRUE(r.transport) << r.error;
  return End{std::move(r.transport), {}};
}

// Byte i is seed + 7 * i, modulo 256: seed 2 gives 2, 9, 16, 23. The pattern repeats only after
// 256 bytes, so lost or swapped parts of a large payload show up in a comparison.
std::vector<std::uint8_t> bytes_of(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

TEST(NetTransport, ConnectsAndExchangesOnEveryChannel) {
  End host = open_host(3);
  ASSERT_TRUE(host.t);
  ASSERT_NE(host.t->port(), 0);
  End client = open_client(host.t->port(), "localhost");  // a host name goes through the look-up
  ASSERT_TRUE(client.t);
  // Opening only starts the attempt. The handshake needs both ends to be polled, so no connection
  // can exist yet.
  EXPECT_FALSE(client.t->is_connected());
  ASSERT_TRUE(pump({&host, &client}, [&] {
    return host.count(NetEventType::CONNECTED) == 1 && client.count(NetEventType::CONNECTED) == 1;
  }));
  // Clients are numbered from 2, because 1 is the host's id as every client sees it.
  EXPECT_EQ(host.first(NetEventType::CONNECTED)->peer, 2);
  EXPECT_EQ(client.first(NetEventType::CONNECTED)->peer, eng::kNetHostPeer);
  EXPECT_TRUE(client.t->is_connected());
  EXPECT_EQ(host.t->peers(), std::vector<NetPeerId>{2});
  const auto address = host.t->remote_address(2);
  ASSERT_TRUE(address);
  EXPECT_EQ(address->ip, "127.0.0.1");
  // Over loopback nothing rewrites addresses, so the port the host sees is the client's own.
  EXPECT_EQ(address->port, client.t->port());
  EXPECT_EQ(client.t->remote_address(1), (eng::NetAddress{"127.0.0.1", host.t->port()}));

  // Channel 2 carries a packet several times the MTU, still unreliably.
  struct Send {
    NetChannel channel;
    std::size_t size;
    bool reliable;
  };
  const Send sends[] = {{NetChannel::RELIABLE, 40, true},
                        {NetChannel::UNRELIABLE, 300, false},
                        {NetChannel::UNRELIABLE_FRAGMENTS, 5000, false}};
  for (const Send& s : sends) {
    // The channel number is the seed, so a payload delivered on the wrong channel differs in
    // content as well as in size.
    const auto payload = bytes_of(s.size, static_cast<std::uint8_t>(s.channel));
    EXPECT_TRUE(client.t->send(1, s.channel, payload));
    // send_to_all returns how many peers it sent to, here the single client.
    EXPECT_EQ(host.t->send_to_all(s.channel, payload), 1);
  }
  client.t->flush();
  host.t->flush();
  ASSERT_TRUE(pump({&host, &client}, [&] { return host.packets().size() == 3 && client.packets().size() == 3; }));
  for (End* end : {&host, &client}) {
    for (const Send& s : sends) {
      const auto packets = end->packets();
      // Looked up by channel, not by position, because packets on different channels have no
      // agreed order among themselves.
      const auto it = std::find_if(packets.begin(), packets.end(),
                                   [&](const NetEvent* e) { return e->channel == static_cast<std::uint8_t>(s.channel); });
      ASSERT_NE(it, packets.end()) << "channel " << int(s.channel);
      EXPECT_EQ((*it)->payload, bytes_of(s.size, static_cast<std::uint8_t>(s.channel)));
      EXPECT_EQ((*it)->reliable, s.reliable) << "channel " << int(s.channel);
      EXPECT_EQ((*it)->peer, end == &host ? 2 : 1);
    }
  }
}

TEST(NetTransport, RefusesWhatCannotBeSent) {
  End host = open_host(1);
  End client = open_client(host.t->port());
  // The two ends learn of the connection at different moments, so both are awaited before anything
  // is sent.
  ASSERT_TRUE(pump({&host, &client}, [&] { return client.t->is_connected() && !host.t->peers().empty(); }));
  const std::vector<std::uint8_t> small(8, 1);
  // One byte over the configured maximum, the smallest size that must be refused.
  const std::vector<std::uint8_t> huge(fast_config().max_packet_size + 1, 1);
  EXPECT_FALSE(client.t->send(1, NetChannel::RELIABLE, huge));
  // The channels are numbered 0 to 2, so 3 is the first that does not exist.
  EXPECT_FALSE(client.t->send(1, static_cast<NetChannel>(3), small));
  EXPECT_FALSE(client.t->send(7, NetChannel::RELIABLE, small));  // a client only knows the host
  EXPECT_FALSE(host.t->send(1, NetChannel::RELIABLE, small));    // a host has no peer 1
  EXPECT_EQ(host.t->send_to_all(NetChannel::RELIABLE, huge), 0);
  // After all the refusals an ordinary send still works: a refused packet does not harm the
  // connection.
  EXPECT_TRUE(host.t->send(2, NetChannel::RELIABLE, small));
}

TEST(NetTransport, FullRoomLeavesTheNextClientWithAFailedConnection) {
  End host = open_host(3);
  std::vector<End> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(open_client(host.t->port()));
  ASSERT_TRUE(pump({&host, &clients[0], &clients[1], &clients[2]}, [&] {
    return host.count(NetEventType::CONNECTED) == 3 && std::all_of(clients.begin(), clients.end(), [](const End& c) {
             return c.t->is_connected();
           });
  }));
  std::vector<NetPeerId> ids = host.t->peers();
  // Which client gets through first is not fixed, so only the set of ids is compared, not their
  // order.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<NetPeerId>{2, 3, 4}));

  End fourth = open_client(host.t->port());
  ASSERT_TRUE(pump({&host, &clients[0], &clients[1], &clients[2], &fourth},
                   [&] { return fourth.count(NetEventType::CONNECTION_FAILED) == 1; }));
  // The attempt never became a connection. It may report neither CONNECTED nor HOST_GONE, so that
  // a game can tell a failed join from a lost host.
  EXPECT_EQ(fourth.count(NetEventType::CONNECTED), 0);
  EXPECT_EQ(fourth.count(NetEventType::HOST_GONE), 0);
  EXPECT_FALSE(fourth.t->is_connected());
  EXPECT_FALSE(fourth.t->has_live_peers());
  // Neither the refused client nor the wait for it may disturb the three who are already in.
  EXPECT_EQ(host.count(NetEventType::CONNECTED), 3);
  EXPECT_EQ(host.t->peers().size(), 3u);
}

// An attempt whose other end never answers the host's reply (a forged request) holds a place
// without any event; with a handshake time-out the place comes back for a real client.
TEST(NetTransport, AHalfOpenAttemptGivesItsPlaceBackAfterTheHandshakeTimeOut) {
  // Runs once with the handshake time-out off (0) and once at 150 ms. The first pass shows that
  // the place really is held, without which the second would prove nothing.
  for (const std::uint32_t timeout_ms : {0u, 150u}) {
    SCOPED_TRACE(timeout_ms);
    eng::NetTransportConfig config = fast_config();
    config.timeout = {32, 3000, 10000};  // a half-open place is otherwise kept for seconds
    config.handshake_timeout_ms = timeout_ms;
    // Built directly because open_host always uses fast_config. With room for one client, the
    // half-open attempt takes the only place.
    End host{NetTransport::host(0, 1, config).transport, {}};
    ASSERT_TRUE(host.t);
    End forged = open_client(host.t->port());
    forged.silent = true;
    forged.t->flush();  // the request goes out; the host's reply is never read
    // The condition never holds, so this just runs the host for 400 ms. That is well past 150 ms,
    // while 400 ms plus the 1000 ms below stay under the ordinary minimum of 3000 ms, so only the
    // handshake time-out can free the place.
    pump({&host}, [] { return false; }, 400);
    End real = open_client(host.t->port());
    const bool joined = pump(
        {&host, &real}, [&] { return real.t->is_connected() && host.count(NetEventType::CONNECTED) == 1; }, 1000);
    EXPECT_EQ(joined, timeout_ms > 0);
    // With the time-out off nobody is reported; with it on, only the real client is.
    EXPECT_LE(host.count(NetEventType::CONNECTED), 1) << "the half-open attempt is never reported";
  }
}

TEST(NetTransport, RefusalReasonArrivesBeforeTheDisconnect) {
  // How a room that is full at the game's level turns a client away: the host sends the
  // reason reliably, then disconnects it gracefully with a code.
  End host = open_host(3);
  End client = open_client(host.t->port());
  ASSERT_TRUE(pump({&host, &client}, [&] { return client.t->is_connected() && !host.t->peers().empty(); }));
  const std::string reason = "Комната заполнена (4 из 4)";
  ASSERT_TRUE(host.t->send(2, NetChannel::RELIABLE, {reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size()}));
  // The reason was queued just before and must still go out: a graceful disconnect delivers what
  // is waiting first, and the 7 travels along as the code.
  ASSERT_TRUE(host.t->disconnect(2, 7));
  EXPECT_TRUE(host.t->peers().empty());  // leaving peers take no more sends
  EXPECT_FALSE(host.t->send(2, NetChannel::RELIABLE, std::vector<std::uint8_t>{1}));
  host.t->flush();
  ASSERT_TRUE(pump({&host, &client}, [&] {
    return client.count(NetEventType::HOST_GONE) == 1 && host.count(NetEventType::DISCONNECTED) == 1;
  }));
  // Checked with ASSERT because the next line indexes the first packet.
  ASSERT_EQ(client.packets().size(), 1u);
  EXPECT_EQ(std::string(client.packets()[0]->payload.begin(), client.packets()[0]->payload.end()), reason);
  // The packet came before the end of the connection.
  EXPECT_EQ(client.events.back().type, NetEventType::HOST_GONE);
  EXPECT_EQ(client.events.back().reason, 7u);
  EXPECT_EQ(host.first(NetEventType::DISCONNECTED)->peer, 2);
  EXPECT_FALSE(client.t->is_connected());
}

TEST(NetTransport, ConnectionFailedIsToldApartFromHostGoneAndOwnLeave) {
  // Nobody listens: the attempt fails.
  std::uint16_t dead_port = 0;
  {
    // Opened only to learn a port number. The probe closes at the end of this block, before the
    // client tries that port.
    End probe = open_host(1);
    dead_port = probe.t->port();
  }
  End lonely = open_client(dead_port);
  ASSERT_TRUE(pump({&lonely}, [&] { return lonely.count(NetEventType::CONNECTION_FAILED) == 1; }));
  // A failed attempt gives exactly one event; no DISCONNECTED follows it.
  EXPECT_EQ(lonely.events.size(), 1u);

  // A client that leaves by itself sees its own DISCONNECTED, not HOST_GONE.
  End host = open_host(2);
  End leaver = open_client(host.t->port());
  ASSERT_TRUE(pump({&host, &leaver}, [&] { return leaver.t->is_connected() && !host.t->peers().empty(); }));
  leaver.t->disconnect_all();
  // The client counts as disconnected as soon as it asks, while the DISCONNECTED event comes only
  // with later polling.
  EXPECT_FALSE(leaver.t->is_connected());
  ASSERT_TRUE(pump({&host, &leaver}, [&] {
    return leaver.count(NetEventType::DISCONNECTED) == 1 && host.count(NetEventType::DISCONNECTED) == 1;
  }));
  EXPECT_EQ(leaver.count(NetEventType::HOST_GONE), 0);
  // A client's event names the other end, which is the host with id 1.
  EXPECT_EQ(leaver.first(NetEventType::DISCONNECTED)->peer, 1);
}

TEST(NetTransport, SilentPeerTimesOut) {
  struct Case {
    const char* name;
    bool host_silent;
    bool set_after_connecting;  // the host opens with the long defaults and shortens them per peer
    NetEventType expected;
  };
  const Case cases[] = {{"silent client", false, false, NetEventType::DISCONNECTED},
                        {"silent host", true, false, NetEventType::HOST_GONE},
                        {"silent client, time-out set per peer", false, true, NetEventType::DISCONNECTED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::NetTransportConfig host_config = fast_config();
    if (c.set_after_connecting) host_config.timeout = eng::NetTimeout{};  // 3 to 10 s
    End host{NetTransport::host(0, 3, host_config).transport, {}};
    ASSERT_TRUE(host.t);
    End client = open_client(host.t->port());
    ASSERT_TRUE(pump({&host, &client}, [&] { return client.t->is_connected() && !host.t->peers().empty(); }));
    if (c.set_after_connecting) {
      // This case can pass only if the per-peer setting takes effect, since the host's own
      // time-out would outlast the upper bound below.
      ASSERT_TRUE(host.t->set_timeout(host.t->peers()[0], fast_config().timeout));
    }
    End& quiet = c.host_silent ? host : client;
    End& waiting = c.host_silent ? client : host;
    // From here on the quiet end is skipped by pump although it stays in the list. It sends no
    // goodbye, so the other end can notice only by time-out.
    quiet.silent = true;
    const auto start = Clock::now();
    ASSERT_TRUE(pump({&host, &client}, [&] { return waiting.count(c.expected) == 1; }, 3000));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The bound lies 50 ms under the minimum, because the last exchange may have happened shortly
    // before `start`.
    EXPECT_GE(seconds, 0.15);  // the configured minimum is 200 ms
    EXPECT_LE(seconds, 2.0);   // and the maximum 400 ms
    // A time-out has no code to report, as the silent end never sent one; the reason is therefore
    // 0.
    EXPECT_EQ(waiting.events.back().reason, 0u);
  }
}

TEST(NetTransport, LingeringHostsDeliverQueuedReliablePacketsThenDie) {
  // Two rooms closed at the same moment, each with a client that must still get everything.
  End host_a = open_host(1);
  End host_b = open_host(1);
  End client_a = open_client(host_a.t->port());
  End client_b = open_client(host_b.t->port());
  ASSERT_TRUE(pump({&host_a, &host_b, &client_a, &client_b},
                   [&] { return client_a.t->is_connected() && client_b.t->is_connected() &&
                                !host_a.t->peers().empty() && !host_b.t->peers().empty(); }));
  // Queued without a flush or a poll, so the packets are still waiting when the hosts are handed
  // over.
  for (int i = 0; i < 50; ++i) {
    const std::vector<std::uint8_t> p{static_cast<std::uint8_t>(i)};
    ASSERT_TRUE(host_a.t->send(2, NetChannel::RELIABLE, p));
    ASSERT_TRUE(host_b.t->send(2, NetChannel::RELIABLE, p));
  }
  eng::NetLinger linger;
  // The linger takes ownership and leaves the End without a transport. The final 3 is the code the
  // clients later see as the reason.
  linger.add(std::move(host_a.t), 0.3, 3);
  linger.add(std::move(host_b.t), 0.3, 3);
  EXPECT_EQ(linger.size(), 2u);
  ASSERT_TRUE(pump({&client_a, &client_b},
                   [&] { return client_a.count(NetEventType::HOST_GONE) == 1 && client_b.count(NetEventType::HOST_GONE) == 1; },
                   3000, &linger));
  for (End* c : {&client_a, &client_b}) {
    const auto packets = c->packets();
    ASSERT_EQ(packets.size(), 50u);
    // Packet i must hold the value i: the reliable channel delivers all fifty, in order, without
    // gaps or repeats.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(packets[i]->payload, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
    EXPECT_EQ(c->events.back().type, NetEventType::HOST_GONE);
    EXPECT_EQ(c->events.back().reason, 3u);
  }
  // No End is left to poll. The linger must finish and drop both transports through its updates
  // alone.
  ASSERT_TRUE(pump({}, [&] { return linger.size() == 0; }, 3000, &linger));
}

TEST(NetTransport, TakenPortFailsClearlySoTheNextOneCanBeTried) {
  End first = open_host(3);
  const std::uint16_t taken = first.t->port();
  NetTransport::OpenResult again = NetTransport::host(taken, 3, fast_config());
  EXPECT_FALSE(again.transport);
  // The message has to name the port, so that whoever reads it knows which one was taken.
  EXPECT_NE(again.error.find(std::to_string(taken)), std::string::npos) << again.error;
  // What the game does: try the ports two higher until one opens.
  std::unique_ptr<NetTransport> next;
  // At most twenty tries: with 50000 taken these are 50002, 50004 and so on up to 50040, ending at
  // the first that opens.
  for (int k = 1; k <= 20 && !next; ++k) {
    // Computed as an int so that running past 65535 can be seen. In 16 bits, 65534 + 2 would wrap
    // to 0, which means any free port and would break the step of two.
    const int port = taken + 2 * k;
    if (port > 65535) break;
    next = NetTransport::host(static_cast<std::uint16_t>(port), 3, fast_config()).transport;
  }
  ASSERT_TRUE(next);
  EXPECT_NE(next->port(), taken);
  EXPECT_EQ((next->port() - taken) % 2, 0);
}

TEST(NetTransport, PeerIdsAreNeverReusedAfterAReconnect) {
  End host = open_host(1);  // one slot: ENet must reuse the same peer struct
  End first = open_client(host.t->port());
  ASSERT_TRUE(pump({&host, &first}, [&] { return first.t->is_connected() && !host.t->peers().empty(); }));
  // Kept to show later that the second client is a different one and not the first answering
  // again.
  const auto first_address = host.t->remote_address(2);
  ASSERT_TRUE(first_address);
  first.t->disconnect_all();
  ASSERT_TRUE(pump({&host, &first}, [&] { return host.count(NetEventType::DISCONNECTED) == 1; }));
  EXPECT_EQ(host.first(NetEventType::DISCONNECTED)->peer, 2);

  End second = open_client(host.t->port());
  ASSERT_TRUE(pump({&host, &second}, [&] { return second.t->is_connected() && host.count(NetEventType::CONNECTED) == 2; }));
  // The place is the same but the id is new, so an id held from before can never mean another
  // player.
  EXPECT_EQ(host.t->peers(), std::vector<NetPeerId>{3});
  // The old id reaches nothing, not even the new connection on the reused struct.
  const std::vector<std::uint8_t> p{42};
  EXPECT_FALSE(host.t->send(2, NetChannel::RELIABLE, p));
  EXPECT_FALSE(host.t->remote_address(2));
  EXPECT_FALSE(host.t->disconnect_now(2));
  EXPECT_FALSE(host.t->disconnect(2));
  EXPECT_FALSE(host.t->set_timeout(2, {}));
  EXPECT_EQ(host.t->remote_address(3)->port, second.t->port());
  // The first client's transport still exists and holds its port, so the second must have another.
  EXPECT_NE(host.t->remote_address(3)->port, first_address->port);
  ASSERT_TRUE(host.t->send(3, NetChannel::RELIABLE, p));
  host.t->flush();
  ASSERT_TRUE(pump({&host, &second}, [&] { return second.packets().size() == 1; }));

  // Dropping at once gives the host no DISCONNECTED event; the other side is told.
  host.events.clear();
  EXPECT_TRUE(host.t->disconnect_now(3));
  EXPECT_TRUE(host.t->peers().empty());
  ASSERT_TRUE(pump({&host, &second}, [&] { return second.count(NetEventType::HOST_GONE) == 1; }));
  // Gives a late event 100 ms to turn up; checking at once could pass merely because nothing had
  // been polled yet.
  pump({&host}, [] { return false; }, 100);
  EXPECT_EQ(host.count(NetEventType::DISCONNECTED), 0);

  // The next client gets 4.
  End third = open_client(host.t->port());
  ASSERT_TRUE(pump({&host, &third}, [&] { return host.count(NetEventType::CONNECTED) == 1; }));
  // Ids 2 and 3 are used up, even though 3 was dropped without an event on the host.
  EXPECT_EQ(host.first(NetEventType::CONNECTED)->peer, 4);
}

// Bad arguments give a null transport: a room for nobody, an address with a part above 255, port 0
// as a destination and an empty host name. Each call is wrong in one way only, so each check is
// tested by itself.
TEST(NetTransport, OpeningChecksItsArguments) {
  EXPECT_FALSE(NetTransport::host(0, 0, fast_config()).transport);
  eng::NetTransportConfig bad = fast_config();
  bad.bind_ip = "300.1.1.1";
  EXPECT_FALSE(NetTransport::host(0, 3, bad).transport);
  EXPECT_FALSE(NetTransport::connect("127.0.0.1", 0, fast_config()).transport);
  EXPECT_FALSE(NetTransport::connect("", 24680, fast_config()).transport);
}

}  // namespace
