// A real network layer over loopback inside the co-op fixture, and peers that speak the shared
// calls directly: a client (WirePeer) to stand against a real host, and a host (WireHost) to
// stand against a real client. Rooms bind 127.0.0.1 and their beacons go to 127.255.255.255;
// nothing leaves the machine. Frames are pumped by hand, with a short real wait between them
// for loopback delivery.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "coop/coop_calls.h"
#include "coop/coop_net.h"
#include "engine/net/net_dispatcher.h"
#include "engine/net/net_transport.h"
#include "tests/coop/coop_fixture.h"

namespace tez::test {

// A free UDP port on loopback, with the three above it two apart most likely free too.
inline int free_port() {
  eng::NetTransportConfig config;
  config.bind_ip = "127.0.0.1";
  eng::NetTransport::OpenResult probe = eng::NetTransport::host(0, 1, config);
  return probe.transport ? probe.transport->port() : 0;
}

inline eng::NetTransportConfig loopback_config() {
  eng::NetTransportConfig config;
  config.bind_ip = "127.0.0.1";
  config.max_packet_size = CoopNet::MAX_PACKET_BYTES;
  return config;
}

// A client that speaks the calls itself.
class WirePeer {
 public:
  explicit WirePeer(int port) {
    transport = eng::NetTransport::connect("127.0.0.1", static_cast<std::uint16_t>(port), loopback_config()).transport;
    using namespace coop_calls;
    dispatcher.on(H_REJECT, [this](eng::NetPeerId, const std::string& reason) { rejects.push_back(reason); });
    dispatcher.on(H_WELCOME, [this](eng::NetPeerId, std::int32_t s, const std::string& c, const eng::Array& r, bool,
                                    const eng::Dictionary& g) {
      slot = s;
      code = c;
      roster = r;
      game = g;
    });
    dispatcher.on(H_ROSTER, [this](eng::NetPeerId, const eng::Array& r, bool, const std::string&, const std::string&) {
      roster = r;
      ++rosters;
    });
    dispatcher.on(H_DESPAWN, [this](eng::NetPeerId, std::int32_t s) { despawns.push_back(s); });
    dispatcher.on(H_SPAWN, [this](eng::NetPeerId, std::int32_t s, const eng::Dictionary&, const eng::Vector3&) {
      spawns.push_back(s);
    });
    dispatcher.on(H_OUTFIT, [this](eng::NetPeerId, std::int32_t s, const eng::Dictionary& o) {
      outfits.emplace_back(s, o);
    });
  }

  void poll() {
    if (!transport) return;
    events.clear();
    transport->poll(events);
    for (const eng::NetEvent& e : events) {
      if (e.type == eng::NetEventType::CONNECTED) connected = true;
      else if (e.type == eng::NetEventType::PACKET) dispatcher.dispatch(e, false);
      else gone = true;
    }
    transport->flush();
  }
  template <class... Args>
  bool send(const eng::NetCall<Args...>& call, const std::type_identity_t<Args>&... args) {
    const bool sent = dispatcher.send(*transport, eng::kNetHostPeer, call, args...);
    transport->flush();
    return sent;
  }
  bool hello(const std::string& name, std::string_view version = CoopNet::VERSION) {
    return send(coop_calls::C_HELLO, name, eng::Dictionary{}, std::string(version));
  }

  std::unique_ptr<eng::NetTransport> transport;
  eng::NetDispatcher dispatcher;
  std::vector<eng::NetEvent> events;
  bool connected = false;
  bool gone = false;
  std::vector<std::string> rejects;
  std::optional<int> slot;
  std::string code;
  eng::Array roster;
  eng::Dictionary game;
  int rosters = 0;
  std::vector<int> despawns;
  std::vector<int> spawns;
  std::vector<std::pair<int, eng::Dictionary>> outfits;
};

// A host that speaks the calls itself.
class WireHost {
 public:
  struct Hello {
    eng::NetPeerId peer = eng::kNetNoPeer;
    std::string name;
    std::string version;
  };

  WireHost() {
    transport = eng::NetTransport::host(0, 4, loopback_config()).transport;
    using namespace coop_calls;
    dispatcher.on(C_HELLO, [this](eng::NetPeerId from, const std::string& name, const eng::Dictionary&,
                                  const std::string& version) { hellos.push_back(Hello{from, name, version}); });
    dispatcher.on(C_WARP, [this](eng::NetPeerId, const std::string& camp) { warps.push_back(camp); });
  }
  int port() const { return transport->port(); }

  void poll() {
    events.clear();
    transport->poll(events);
    for (const eng::NetEvent& e : events) {
      if (e.type == eng::NetEventType::CONNECTED) peers.push_back(e.peer);
      else if (e.type == eng::NetEventType::PACKET) dispatcher.dispatch(e, true);
    }
    transport->flush();
  }
  template <class... Args>
  bool send(eng::NetPeerId to, const eng::NetCall<Args...>& call, const std::type_identity_t<Args>&... args) {
    const bool sent = dispatcher.send(*transport, to, call, args...);
    transport->flush();
    return sent;
  }

  std::unique_ptr<eng::NetTransport> transport;
  eng::NetDispatcher dispatcher;
  std::vector<eng::NetEvent> events;
  std::vector<eng::NetPeerId> peers;
  std::vector<Hello> hellos;
  std::vector<std::string> warps;
};

class CoopRoomFixture : public CoopFixture {
 public:
  void SetUp() override {
    CoopFixture::SetUp();
    room = flow->add_child(std::make_unique<CoopNet>());
    room->session = eng::Handle<CoopSession>(session);
    session->net = eng::Handle<CoopNet>(room);
    room->settings.bind_ip = "127.0.0.1";
    room->settings.beacon_ip = "127.255.255.255";
    room->settings.local_ip = "127.0.0.1";
    room->settings.port = free_port();
    room->settings.discovery_port = 0;  // no beacons heard unless a test listens
    room->status_changed.connect([this](const std::string& s) { statuses.push_back(s); });
    room->ended.connect([this](const std::string& r) { ends.push_back(r); });
  }

  // Rendered frames of dt seconds until done() holds (true) or max frames ran (false); every
  // codec peer of the test is polled after each frame.
  bool pump(const std::function<bool()>& done, int max = 3000, double dt = 1.0 / 60.0) {
    for (int i = 0; i < max; ++i) {
      scene.tree.frame(dt);
      for (const auto& p : clients) p->poll();
      if (wire_host) wire_host->poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }
  // Frames for `seconds` of game time, whatever happens.
  void run(double seconds) {
    pump([] { return false; }, static_cast<int>(seconds * 60.0 + 0.5));
  }

  // A codec client that connects to the real host; with a name it also says hello and waits
  // for the answer.
  WirePeer* connect_peer() {
    clients.push_back(std::make_unique<WirePeer>(room->port));
    WirePeer* p = clients.back().get();
    EXPECT_TRUE(pump([p] { return p->connected; })) << "connects";
    return p;
  }
  WirePeer* join_as(const std::string& name, std::string_view version = CoopNet::VERSION) {
    WirePeer* p = connect_peer();
    EXPECT_TRUE(p->hello(name, version));
    EXPECT_TRUE(pump([p] { return p->slot.has_value() || !p->rejects.empty(); })) << "answered";
    return p;
  }

  std::vector<std::unique_ptr<WirePeer>> clients;
  std::unique_ptr<WireHost> wire_host;
  CoopNet* room = nullptr;
  std::vector<std::string> statuses;
  std::vector<std::string> ends;
};

}  // namespace tez::test
