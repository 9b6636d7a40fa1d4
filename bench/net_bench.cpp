// Cost of encoding and decoding the largest per-tick messages: a four-climber snapshot and a
// client's input dictionary.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "engine/net/net_dispatcher.h"

namespace {

using Slots = std::map<int, std::vector<float>>;
// The template arguments fix the payload's order: an int, the slot map, then a float list. encode
// and the handler given to on both follow that order, so a change here must reach both.
constexpr eng::NetCall<int, Slots, std::vector<float>> kSnap{20, eng::NetDirection::TO_CLIENTS,
                                                             eng::NetChannel::UNRELIABLE, "snap"};
constexpr eng::NetCall<eng::Dictionary> kInput{3, eng::NetDirection::TO_HOST, eng::NetChannel::UNRELIABLE, "input"};

// Four slots of 77 floats, 308 in all, so the float data dominates the message.
Slots four_climbers() {
  Slots slots;
  for (int s = 0; s < 4; ++s) {
    std::vector<float> v(77);
    // Slots start 100 apart and hold 77 values, so no number repeats: slot 3 ends at (300 + 76) *
    // 0.25 = 94. Quarter steps are exact in a float.
    for (int i = 0; i < 77; ++i) v[i] = static_cast<float>(s * 100 + i) * 0.25f;
    slots[s] = v;
  }
  return slots;
}

// Mixes integers, a double, booleans and vectors with a nested dictionary under "n", so decoding
// has to recurse one level.
eng::Dictionary input_dict() {
  eng::Dictionary counters{{"j", 3}, {"r", 0}, {"c", 1}, {"k", 0}, {"w", 0}, {"e", 2}};
  return eng::Dictionary{{"t", 12345},
                         {"m", eng::Vector2(0.3f, 0.7f)},
                         {"mw", eng::Vector3(0.1f, 0.0f, -0.9f)},
                         {"lo", eng::Vector3(10.0f, 52.0f, -3.0f)},
                         {"ld", eng::Vector3(0.0f, 0.0f, -1.0f)},
                         {"ly", 0.5},
                         {"gl", true},
                         {"gr", false},
                         {"p", false},
                         {"tk", false},
                         {"as", false},
                         {"hd", false},
                         {"mg", false},
                         {"mp", eng::Vector3(0.0f)},
                         {"ek", 2},
                         {"n", counters}};
}

// Message data and writer are built before the loop, which leaves only the encoding in the
// measured time.
void BM_EncodeSnapshot(benchmark::State& state) {
  eng::NetDispatcher dispatcher;
  const Slots slots = four_climbers();
  const std::vector<float> ropes(9, 1.5f);
  eng::NetWriter writer;
  for (auto _ : state) {
    dispatcher.encode(writer, kSnap, 1000, slots, ropes);
    benchmark::DoNotOptimize(writer.bytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * writer.bytes().size()));
}
BENCHMARK(BM_EncodeSnapshot);

// The message is encoded once up front; each iteration decodes the same payload and calls the
// handler.
void BM_DispatchSnapshot(benchmark::State& state) {
  eng::NetDispatcher dispatcher;
  std::size_t seen = 0;
  // Adding up the slot count makes the handler touch the decoded map.
  dispatcher.on(kSnap, [&](eng::NetPeerId, const int&, const Slots& s, const std::vector<float>&) { seen += s.size(); });
  eng::NetWriter writer;
  dispatcher.encode(writer, kSnap, 1000, four_climbers(), std::vector<float>(9, 1.5f));
  eng::NetEvent event;
  event.peer = eng::kNetHostPeer;
  event.channel = 1;
  event.payload = writer.bytes();
  // false goes with a call declared TO_CLIENTS and an event coming from the host peer; the input
  // benchmark passes true for its TO_HOST call.
  for (auto _ : state) benchmark::DoNotOptimize(dispatcher.dispatch(event, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * event.payload.size()));
}
BENCHMARK(BM_DispatchSnapshot);

// Same shape as the snapshot dispatch, but in the host's role, with a dictionary whose keys and
// value types are read from the payload.
void BM_DispatchInput(benchmark::State& state) {
  eng::NetDispatcher dispatcher;
  dispatcher.on(kInput, [](eng::NetPeerId, const eng::Dictionary& d) { benchmark::DoNotOptimize(d.size()); });
  eng::NetWriter writer;
  dispatcher.encode(writer, kInput, input_dict());
  eng::NetEvent event;
  event.peer = 2;
  event.channel = 1;
  event.payload = writer.bytes();
  for (auto _ : state) benchmark::DoNotOptimize(dispatcher.dispatch(event, true));
  // Payload size times iterations lets the library report throughput in bytes per second beside
  // the time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * event.payload.size()));
}
BENCHMARK(BM_DispatchInput);

}  // namespace
