// The streams on a client, fed the host's calls as they come off the wire: puppets follow the
// host's poses a fixed moment behind through loss and delay, events replay at their moment,
// far-off ticks and floods are dropped, another world's hash stops the world sync, and a
// seeded fuzz of every stream call's bytes changes nothing it should not. On a host: stored
// remote input feeds its climber with or without clients, and a snapshot of four climbers
// with three ropes fits one unreliable packet.
#include "coop/coop_streams.h"

#include <gtest/gtest.h>

#include "coop/climber_snapshot.h"
#include "coop/drop_rope.h"
#include "world/world_kit.h"
#include "engine/core/pcg32.h"
#include "engine/net/net_writer.h"
#include "tests/coop/coop_fixture.h"

namespace tez {
namespace {

using namespace coop_calls;
using eng::Vector3;

class CoopStreamsTest : public test::CoopFixture {
 protected:
  static eng::Array host_roster() {
    return eng::Array{entry("Хост", "host"), entry("Друг"), entry("Я"), entry("Третий")};
  }
  void join_and_start() {
    ASSERT_EQ(session->begin_client("ABCD"), CoopNet::Error::OK);
    ASSERT_TRUE(session->client_welcome(2, host_roster(), false));
    session->client_start(eng::Dictionary{{"camp", "base"}, {"roster", host_roster()}, {"mode", "coop"}});
    net->role = CoopNet::Role::CLIENT;
    streams().clock = [this] { return now; };
    streams().on_game_started({});
  }
  void SetUp() override {
    CoopFixture::SetUp();
    net->session = eng::Handle<CoopSession>(session);
  }
  CoopStreams& streams() { return net->streams(); }

  // A host call as the client's layer receives it.
  template <class... Args>
  eng::NetDispatcher::Outcome deliver(const eng::NetCall<Args...>& call, const std::type_identity_t<Args>&... args) {
    eng::NetWriter w(net->dispatcher().limits());
    EXPECT_TRUE(net->dispatcher().encode(w, call, args...));
    eng::NetEvent e;
    e.peer = eng::kNetHostPeer;
    e.channel = static_cast<std::uint8_t>(call.channel);
    e.payload = w.bytes();
    return net->dispatcher().dispatch(e, false);
  }

  // A host snapshot with climber `slot` at p moving at v.
  std::vector<float> pose(const Vector3& p, const Vector3& v) {
    std::vector<float> s = ClimberSnapshot::pack(*session->climber_at(0));
    s[0] = p.x, s[1] = p.y, s[2] = p.z;
    s[3] = v.x, s[4] = v.y, s[5] = v.z;
    s[7] = Climber::AIRBORNE;
    return s;
  }

  // One client tick, the clock moved on with it.
  void tick() {
    now += scene.dt();
    scene.ticks(1);
  }

  double now = 500.0;
};

// The host's climber in place 1 runs along x at 2 m/s; host time is the tick over 60.
Vector3 host_path(double host_time) { return Vector3(static_cast<float>(2.0 * host_time) - 100.0f, 1.0f, 0.0f); }

TEST_F(CoopStreamsTest, PuppetsFollowTheHostBehindItsClockThroughLossAndDelay) {
  join_and_start();
  Climber* friend_climber = session->climber_at(1);
  ASSERT_TRUE(friend_climber && friend_climber->puppet);
  eng::Pcg32 rng(7);
  const double delay = 0.05;
  std::int64_t host_tick = 3000;
  std::vector<std::pair<double, std::int64_t>> flight;
  double worst = 0.0;
  for (int t = 0; t < 240; ++t) {
    if (host_tick % 4 == 0 && rng.randf_range(0.0f, 1.0f) > 0.2f)
      flight.emplace_back(now + delay + rng.randf_range(0.0f, 0.01f), host_tick);
    ++host_tick;
    for (auto it = flight.begin(); it != flight.end();) {
      if (it->first > now) {
        ++it;
        continue;
      }
      const double ht = static_cast<double>(it->second) / 60.0;
      deliver(H_SNAP, it->second, {{1, pose(host_path(ht), Vector3(2.0f, 0.0f, 0.0f))}}, Floats{});
      it = flight.erase(it);
    }
    tick();
    if (t > 120) {
      // Where the host's climber was a render delay (and the trip) ago.
      const double host_now = static_cast<double>(host_tick) / 60.0;
      const Vector3 expected = host_path(host_now - SnapshotBuffer::INTERP_DELAY - delay);
      worst = std::max(worst, static_cast<double>(glm::length(friend_climber->net_target - expected)));
    }
  }
  EXPECT_LT(worst, 0.12);
  EXPECT_NEAR(friend_climber->global_position().x, friend_climber->net_target.x, 0.2f);
}

TEST_F(CoopStreamsTest, FarOffTicksFloodsAndBadEventsAreDropped) {
  join_and_start();
  deliver(H_SNAP, 600, {{1, pose(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f))}}, Floats{});
  ASSERT_TRUE(streams().buffer().locked());
  // A snapshot an hour ahead would hold every later one back.
  deliver(H_SNAP, 600 + 60 * 3600, {{1, pose(Vector3(5.0f), Vector3(0.0f))}}, Floats{});
  EXPECT_EQ(streams().buffer().snapshots().size(), 1u);
  deliver(H_SNAP, 604, {{1, pose(Vector3(0.0f, 1.0f, 0.1f), Vector3(0.0f))}, {9, std::vector<float>(77, 0.0f)}},
          Floats{1.0f, 0.0f, 0.0f});
  ASSERT_EQ(streams().buffer().snapshots().size(), 2u);
  EXPECT_EQ(streams().buffer().snapshots().back().slots.count(9), 0u) << "no place 9";
  // Events: far ahead, unknown names and wrong sides are never queued; the queue is capped.
  deliver(H_EVENT, 1, "jumped", Array{0}, 600 + 60 * 3600);
  deliver(H_EVENT, 1, "teleported", Array{}, 600);
  deliver(H_EVENT, 1, "hand_slipped", Array{7}, 600);
  deliver(H_GRIP, 1, 2, Array{}, Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), 600);
  deliver(H_GRIP, 1, 0, Array{"path", "/root/../..", Vector3(0.0f)}, Vector3(0.0f), Vector3(0.0f), Vector3(0.0f),
          Vector3(0.0f), 600);
  EXPECT_EQ(streams().queued_events(), 1u) << "only the path grip, resolved when it is applied";
  for (int i = 0; i < 1000; ++i) deliver(H_EVENT, 1, "chalk_denied", Array{}, 601);
  EXPECT_EQ(streams().queued_events(), StreamCheck::MAX_QUEUED);
}

TEST_F(CoopStreamsTest, EventsAndGripsReplayAtTheirMoment) {
  join_and_start();
  Climber* c = session->climber_at(1);
  int jumps = 0, grips = 0;
  c->jumped.connect([&](int kind) { jumps += kind == Climber::DYNO ? 1 : 100; });
  c->hand_gripped.connect([&](int side, const Vector3&) { grips += side == 1 ? 1 : 100; });
  deliver(H_SNAP, 600, {{1, pose(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f))}}, Floats{});
  // Happened 0.2 s after that snapshot on the host.
  deliver(H_EVENT, 1, "jumped", Array{static_cast<int>(Climber::DYNO)}, 612);
  deliver(H_GRIP, 1, 1, Array{"team", 0, 1}, Vector3(0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.5f, 1.5f, 0.0f),
          Vector3(0.0f, 1.0f, 0.0f), 612);
  int ticks_until = 0;
  while (jumps == 0 && ticks_until < 60) {
    tick();
    ++ticks_until;
  }
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(grips, 1);
  // 0.2 s plus the render delay, in ticks of 1/60 s.
  EXPECT_NEAR(ticks_until, (0.2 + SnapshotBuffer::INTERP_DELAY) * 60.0, 1.5);
}

TEST_F(CoopStreamsTest, AClipByACampfireActsHereAndSendsNoPress) {
  join_and_start();
  Climber* own = session->local_climber();
  ASSERT_TRUE(own);
  const auto clip_at = [&](const Vector3& where) {
    own->set_global_position(where);
    ClimbInputFrame f;
    f.clip_pressed = true;
    own->push_input(f);
    streams().send_input(1);
    return streams().counters().counters()[RemoteInput::CLIP];
  };
  own->set_global_position(base->spawn_point);
  ASSERT_EQ(dynamic_cast<Campfire*>(own->find_interactable()), base);
  EXPECT_EQ(clip_at(base->spawn_point), 0);
  EXPECT_EQ(clip_at(base->spawn_point + Vector3(30.0f, 0.0f, 0.0f)), 1) << "nothing local near: the host clips";
}

TEST_F(CoopStreamsTest, AnotherWorldsHashStopsTheWorldSyncForTheClimb) {
  join_and_start();
  const std::int64_t own = streams().mech_hash();
  deliver(H_WORLD, 600, own, std::vector<Floats>{});
  EXPECT_TRUE(streams().world_sync());
  EXPECT_EQ(streams().buffer().world_size(), 1u);
  deliver(H_WORLD, 608, own + 1, std::vector<Floats>{});
  EXPECT_FALSE(streams().world_sync());
  deliver(H_WORLD, 616, own, std::vector<Floats>{});
  EXPECT_FALSE(streams().world_sync()) << "off until the next climb";
  streams().on_game_started({});
  EXPECT_TRUE(streams().world_sync());
  streams().on_game_started(eng::Dictionary{{"mech_hash", own + 1}});
  EXPECT_FALSE(streams().world_sync());
}

TEST_F(CoopStreamsTest, SeededFuzzOfEveryStreamCallChangesNothingUnsafe) {
  join_and_start();
  deliver(H_SNAP, 600, {{1, pose(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f))}}, Floats{});
  // Real packets of each stream call, then bytes flipped, cut and appended at random.
  std::vector<std::vector<std::uint8_t>> seeds;
  const auto keep = [&](auto&&... args) {
    eng::NetWriter w(net->dispatcher().limits());
    ASSERT_TRUE(net->dispatcher().encode(w, args...));
    seeds.push_back(w.bytes());
  };
  keep(H_SNAP, 604, std::map<std::int32_t, Floats>{{1, pose(Vector3(1.0f), Vector3(0.0f))}}, Floats{1, 0, 2});
  keep(H_WORLD, 608, streams().mech_hash(), std::vector<Floats>{{1.0f, 2.0f}});
  keep(H_EVENT, 1, "emoted", Array{2, Vector3(1.0f)}, 610);
  keep(H_GRIP, 1, 0, Array{"team", 0, 2}, Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), 610);
  keep(H_FX, "cloud", Vector3(0.0f), 610);
  keep(H_TEXT, "Привет", 2.0f, 610);
  keep(H_LIT, std::vector<Text>{"base", "t4"}, -1);
  keep(H_RACE, 2, 10.0f, -1);
  keep(H_FINALE, CoopStreams::summary_to_dict(TeamSummary{}));
  keep(H_TEAM_CACHE, "tc1", std::vector<std::int32_t>{1, 2});
  eng::Pcg32 rng(51);
  for (int round = 0; round < 20000; ++round) {
    const std::vector<std::uint8_t>& seed = seeds[rng.next_u32() % seeds.size()];
    eng::NetEvent e;
    e.peer = eng::kNetHostPeer;
    e.channel = static_cast<std::uint8_t>(rng.next_u32() % 3);
    e.payload = seed;
    for (int n = static_cast<int>(rng.next_u32() % 4); n > 0; --n) {
      if (e.payload.empty()) break;
      switch (rng.next_u32() % 3) {
        case 0: e.payload[rng.next_u32() % e.payload.size()] = static_cast<std::uint8_t>(rng.next_u32()); break;
        case 1: e.payload.resize(rng.next_u32() % e.payload.size()); break;
        default: e.payload.push_back(static_cast<std::uint8_t>(rng.next_u32())); break;
      }
    }
    net->dispatcher().dispatch(e, false);
    if (round % 50 == 0) tick();
  }
  EXPECT_LE(streams().queued_events(), StreamCheck::MAX_QUEUED);
  for (int slot = 0; slot < 4; ++slot) {
    if (const Climber* c = session->climber_at(slot)) {
      EXPECT_TRUE(StreamCheck::finite(c->net_target)) << slot;
      EXPECT_LE(std::fabs(c->net_target.x), StreamCheck::MAX_COORD + 100.0f) << slot;
    }
  }
}

TEST_F(CoopStreamsTest, AHostFeedsStoredInputWithoutClients) {
  ASSERT_EQ(session->begin_host(), CoopNet::Error::OK);
  session->set_slot(1, entry("Друг"));
  session->start_game();
  net->role = CoopNet::Role::HOST;
  Climber* remote = session->climber_at(1);
  ASSERT_TRUE(remote);
  PressCounters client;
  ClimbInputFrame f;
  f.move = eng::Vector2(0.0f, 1.0f);
  streams().on_input(1, client.dict(f));
  scene.ticks(1);
  EXPECT_FLOAT_EQ(remote->last_input.move.y, 1.0f);
  EXPECT_TRUE(net->peer_slots.empty());
}

TEST_F(CoopStreamsTest, ALateJoinerHangsTheDropRopesThrownBeforeItCame) {
  // A ledge 10 m high with its edge 6 m in front of a lit camp (the mountain's axis behind it).
  WorldKit::static_body(scene.root(), eng::Transform3D(eng::Basis(), Vector3(0.0f, 5.0f, -26.0f)),
                        eng::Shape::box(Vector3(30.0f, 10.0f, 12.0f)));
  Campfire* ledge = add_fire("t3", Vector3(0.0f, 10.0f, -26.0f), true);
  add_fire("t5", Vector3(20.0f, 0.0f, 30.0f), false);
  scene.ticks(1);
  ASSERT_EQ(session->begin_client("ABCD"), CoopNet::Error::OK);
  ASSERT_TRUE(session->client_welcome(2, host_roster(), false));
  session->client_start(eng::Dictionary{{"camp", "base"},
                                        {"roster", host_roster()},
                                        {"lit", eng::Array{"t3"}},
                                        {"drops", eng::Array{"t3", "t5", "nowhere"}}});
  Team* team = session->team.get();
  ASSERT_TRUE(team);
  DropRope* rope = team->drop_rope("t3");
  ASSERT_TRUE(rope);
  EXPECT_EQ(rope->fire.get(), ledge);
  EXPECT_FLOAT_EQ(rope->progress(), 1.0f) << "already unrolled";
  EXPECT_FALSE(team->drop_rope("t5")) << "an unlit camp has no rope";
  EXPECT_EQ(team->drop_ropes.size(), 1u);
  // The host's description lists the camps whose rope hangs.
  EXPECT_EQ(session->game_info().value("drops").array_ref(), eng::Array{"t3"});
}

TEST(CoopStreamsWire, FourClimbersAndThreeRopesFitOneUnreliablePacket) {
  std::map<std::int32_t, Floats> slots;
  eng::Pcg32 rng(3);
  for (int slot = 0; slot < 4; ++slot) {
    Floats s(ClimberSnapshot::SIZE);
    for (float& v : s) v = rng.randf_range(-200.0f, 200.0f);
    slots[slot] = s;
  }
  eng::NetDispatcher d;
  eng::NetWriter w;
  ASSERT_TRUE(d.encode(w, H_SNAP, std::int64_t{1} << 40, slots, Floats(9, 123.5f)));
  // The transport sends a channel-1 packet above this reliably.
  EXPECT_LT(w.bytes().size(), 1368u);
}

}  // namespace
}  // namespace tez
