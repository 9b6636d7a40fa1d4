// Cost of the scene tree's per-tick work over a world-sized tree.
#include <benchmark/benchmark.h>

#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace {

struct Pinger {
  virtual ~Pinger() = default;
  virtual void ping() = 0;
};

// Both callbacks raise the same counter, which keeps the work per call tiny and leaves mostly
// dispatch to be timed.
struct Piece : eng::Node3D, Pinger {
  int count = 0;
  explicit Piece(bool physics) : Node3D("Piece") { set_physics_process(physics); }
  void _physics_process(double) override { ++count; }
  void ping() override { ++count; }
};

// 10,000 nodes in 100 groups of 100, a tenth of them with a fixed-rate callback.
void build(eng::SceneTree& tree) {
  for (int g = 0; g < 100; ++g) {
    auto* group = tree.root()->make_child<eng::Node3D>("Group");
    for (int i = 0; i < 100; ++i) {
      // Ten per group ask for the fixed-rate callback, 1,000 in all.
      auto* p = group->make_child<Piece>(i % 10 == 0);
      // 25 per group join, so a broadcast addresses 2,500 nodes, not 10,000.
      if (i % 4 == 0) p->add_to_group("mechanisms");
    }
  }
}

void BM_TickDispatch10k(benchmark::State& state) {
  eng::SceneTree tree;
  build(tree);
  for (auto _ : state) tree.tick();
  // One item is one whole tick, not one node.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickDispatch10k);

void BM_GroupBroadcast10k(benchmark::State& state) {
  eng::SceneTree tree;
  build(tree);
  for (auto _ : state) tree.broadcast<Pinger>("mechanisms", [](Pinger& p) { p.ping(); });
}
BENCHMARK(BM_GroupBroadcast10k);

void BM_RebuildAfterAdd10k(benchmark::State& state) {
  eng::SceneTree tree;
  build(tree);
  for (auto _ : state) {
    // Created with the callback on, so the set of ticking nodes changes too.
    eng::Node* n = tree.root()->make_child<Piece>(true);
    tree.tick();
    // remove_child hands back ownership and reset destroys the node, so every iteration starts
    // from the same tree size.
    tree.root()->remove_child(n).reset();
  }
}
BENCHMARK(BM_RebuildAfterAdd10k);

}  // namespace
