// Cost of the effects node: one frame with every pool full, and the spawns of a firework
// burst's worth of sparks.
#include <benchmark/benchmark.h>

#include "core/juice.h"
#include "engine/scene/scene_tree.h"

namespace {

using eng::Color;
using eng::Vector3;

constexpr float kForever = 1.0e6f;

// Every slot of every pool alive; sparks and prints stay alive for the whole run, puffs and
// bits are thrown again whenever they have run out.
void BM_FrameWithFullPools(benchmark::State& state) {
  eng::SceneTree tree;
  auto* juice = tree.root()->make_child<tez::Juice>();
  juice->sparks(Vector3(0, 5, 0), tez::Juice::SPARKS, Color(1.5f, 1.2f, 0.4f), 2.5f, -1.2f, 0.05f, kForever);
  for (int i = 0; i < tez::Juice::PRINTS; ++i)
    juice->footprint(Vector3(i * 0.3f, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1), i % 2 ? 1.0f : -1.0f);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 30 == 0) {
      juice->dust(Vector3(0, 1, 0), tez::Juice::PUFFS, Color(0.8f, 0.7f, 0.6f));
      juice->confetti(Vector3(0, 2, 0), tez::Juice::BITS);
    }
    tree.frame(1.0 / 60.0);
  }
  benchmark::DoNotOptimize(juice->spark_slots().data());
}
BENCHMARK(BM_FrameWithFullPools)->Unit(benchmark::kMicrosecond);

void BM_SpawnBurstOfSparks(benchmark::State& state) {
  eng::SceneTree tree;
  auto* juice = tree.root()->make_child<tez::Juice>();
  for (auto _ : state) juice->sparks(Vector3(0, 5, 0), 112, Color(1.1f, 0.2f, 0.1f), 7.5f, 2.0f, 0.18f, 1.6f);
  benchmark::DoNotOptimize(juice->spark_cursor());
}
BENCHMARK(BM_SpawnBurstOfSparks)->Unit(benchmark::kMicrosecond);

}  // namespace
