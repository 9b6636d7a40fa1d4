// Co-op streams: what a client costs the network (bytes per second down and up with four
// climbers on the real world), the time of one snapshot each way (pack and encode on the host;
// decode, check and pose on a client), the worst input packet a peer can send the host, and
// how far behind the host a client renders under steady, jittered and lossy streams.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "coop/climber_snapshot.h"
#include "coop/coop_calls.h"
#include "coop/coop_net.h"
#include "coop/mech_list.h"
#include "coop/remote_input.h"
#include "coop/snapshot_buffer.h"
#include "engine/core/pcg32.h"
#include "engine/net/net_dispatcher.h"
#include "engine/net/net_writer.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/level_builder.h"

namespace {

using namespace tez::coop_calls;
using tez::Climber;
using tez::ClimberSnapshot;

struct Four {
  std::vector<std::unique_ptr<Climber>> climbers;
  Four() {
    for (int i = 0; i < 4; ++i) {
      auto c = std::make_unique<Climber>();
      c->set_position(eng::Vector3(1.0f * i, 20.0f + i, -40.0f));
      c->hands[0].phase = tez::HandGrip::GRIPPED;
      c->puppet = true;
      c->is_primary = false;
      climbers.push_back(std::move(c));
    }
  }
  std::map<std::int32_t, Floats> pack() const {
    std::map<std::int32_t, Floats> slots;
    for (int i = 0; i < 4; ++i) slots[i] = ClimberSnapshot::pack(*climbers[static_cast<std::size_t>(i)]);
    return slots;
  }
};

const Floats kRopes{6.5f, 0.0f, 120.0f, 5.9f, 1.0f, 0.0f, 6.5f, 0.0f, 300.0f};

std::size_t encoded(const eng::NetDispatcher& d, auto&&... args) {
  eng::NetWriter w(d.limits());
  d.encode(w, args...);
  return w.bytes().size();
}

void BM_SnapshotPackAndEncode(benchmark::State& state) {
  Four four;
  eng::NetDispatcher d;
  std::int64_t tick = 1000;
  for (auto _ : state) {
    eng::NetWriter w;
    d.encode(w, H_SNAP, tick += 4, four.pack(), kRopes);
    benchmark::DoNotOptimize(w.bytes().data());
  }
}
BENCHMARK(BM_SnapshotPackAndEncode)->Unit(benchmark::kMicrosecond);

void BM_SnapshotDecodeCheckAndPose(benchmark::State& state) {
  Four four;
  eng::NetDispatcher d;
  d.on(H_SNAP, [&](eng::NetPeerId, Tick, const std::map<std::int32_t, Floats>& slots, const Floats& ropes) {
    benchmark::DoNotOptimize(tez::StreamCheck::ropes(ropes));
    for (const auto& [slot, snap] : slots) {
      if (auto s = tez::StreamCheck::snapshot(snap); s && slot >= 0 && slot < 4)
        ClimberSnapshot::apply(*four.climbers[static_cast<std::size_t>(slot)], *s, *s, 0.5f, 0.0f, 0.066f);
    }
  });
  eng::NetWriter w;
  d.encode(w, H_SNAP, std::int64_t{1000}, four.pack(), kRopes);
  eng::NetEvent e;
  e.peer = eng::kNetHostPeer;
  e.channel = static_cast<std::uint8_t>(H_SNAP.channel);
  e.payload = w.bytes();
  for (auto _ : state) benchmark::DoNotOptimize(d.dispatch(e, false));
}
BENCHMARK(BM_SnapshotDecodeCheckAndPose)->Unit(benchmark::kMicrosecond);

// The worst input packet: records nested as deep as allowed, each with as many keys as a
// record may hold, up to the largest packet the host takes. The host reads it whole before
// its handler drops it (the sender holds no place).
void BM_WorstInputPacket(benchmark::State& state) {
  tez::CoopNet net;
  const eng::NetLimits& limits = net.dispatcher().limits();
  const auto record = [&](int salt) {
    eng::Dictionary d;
    for (std::size_t k = 0; k < limits.max_record_count; ++k) d.set(std::to_string(k * 7919 + salt), k);
    return d;
  };
  eng::Dictionary top;
  for (int i = 0;; ++i) {
    eng::Dictionary next = top;
    next.set("r" + std::to_string(i), record(i));
    if (encoded(net.dispatcher(), C_INPUT, next) > tez::CoopNet::MAX_PACKET_BYTES || next.size() > limits.max_record_count) break;
    top = std::move(next);
  }
  eng::NetWriter w(limits);
  net.dispatcher().encode(w, C_INPUT, top);
  eng::NetEvent e;
  e.peer = 2;
  e.channel = static_cast<std::uint8_t>(C_INPUT.channel);
  e.payload = w.bytes();
  for (auto _ : state) benchmark::DoNotOptimize(net.dispatcher().dispatch(e, true));
  state.counters["bytes"] = static_cast<double>(e.payload.size());
}
BENCHMARK(BM_WorstInputPacket)->Unit(benchmark::kMicrosecond);

// Bytes per second one client costs with four climbers and three ropes on the real world:
// 15 snapshots, 7.5 world packets and one lit-camp list every 2 s down; 30 input packets up.
void BM_BytesPerClient(benchmark::State& state) {
  eng::SceneTree tree;
  tree.add_service(std::make_unique<eng::PhysicsWorld>());
  tree.root()->make_child<tez::LevelBuilder>();
  tree.tick();
  tez::MechList mechs;
  mechs.build(tree);
  Four four;
  eng::NetDispatcher d;
  tez::PressCounters counters;
  tez::ClimbInputFrame frame;
  frame.move = eng::Vector2(0.3f, 0.9f);
  frame.look_origin = eng::Vector3(10.0f, 30.0f, -40.0f);
  double down = 0.0, up = 0.0;
  for (auto _ : state) {
    const std::size_t snap = encoded(d, H_SNAP, std::int64_t{123456}, four.pack(), kRopes);
    const std::size_t world = encoded(d, H_WORLD, std::int64_t{123456}, mechs.hash(), mechs.states());
    const std::size_t lit = encoded(d, H_LIT, std::vector<Text>{"base", "t2", "t3", "t4", "t5", "t6", "t7"}, -1);
    const std::size_t input = encoded(d, C_INPUT, counters.dict(frame));
    down = 15.0 * static_cast<double>(snap) + 7.5 * static_cast<double>(world) + 0.5 * static_cast<double>(lit);
    up = 30.0 * static_cast<double>(input);
  }
  state.counters["down_Bps"] = down;
  state.counters["up_Bps"] = up;
  state.counters["mechanisms"] = static_cast<double>(mechs.size());
}
BENCHMARK(BM_BytesPerClient)->Iterations(3)->Unit(benchmark::kMillisecond);

// Host time minus render time on the client, over 60 s of snapshots every 4 ticks with a
// one-way latency of 40 ms: steady (arg 0), with +-20 ms of jitter (1), with 20% lost (2).
// Each packet is stamped when it arrives (the layer reads the transport every frame).
void BM_InterpolationDelay(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const double latency = 0.040, jitter = kind == 1 ? 0.020 : 0.0, loss = kind == 2 ? 0.2 : 0.0;
  std::vector<double> lags;
  for (auto _ : state) {
    tez::SnapshotBuffer buf;
    eng::Pcg32 rng(5);
    lags.clear();
    std::vector<std::pair<double, double>> flight;
    const double tick = 1.0 / 60.0;
    for (int t = 0; t < 3600; ++t) {
      const double local = t * tick, host = 1000.0 + local;
      if (t % 4 == 0 && rng.randf_range(0.0f, 1.0f) >= loss)
        flight.emplace_back(local + latency + rng.randf_range(static_cast<float>(-jitter), static_cast<float>(jitter)), host);
      for (auto it = flight.begin(); it != flight.end();) {
        if (it->first <= local) {
          buf.add(it->second, it->first, {}, {});
          it = flight.erase(it);
        } else {
          ++it;
        }
      }
      if (!buf.locked()) continue;
      buf.slew(tick);
      if (t > 600) lags.push_back(host - buf.render_time(local));
    }
  }
  double mean = 0.0;
  for (double l : lags) mean += l;
  mean /= static_cast<double>(std::max<std::size_t>(lags.size(), 1));
  std::sort(lags.begin(), lags.end());
  state.counters["mean_ms"] = mean * 1000.0;
  state.counters["p95_ms"] = lags.empty() ? 0.0 : lags[lags.size() * 95 / 100] * 1000.0;
  state.counters["goal_ms"] = (tez::SnapshotBuffer::INTERP_DELAY + latency) * 1000.0;
}
BENCHMARK(BM_InterpolationDelay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

