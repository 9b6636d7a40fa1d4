// Cost of the loot caches: one ground search of the sixteen (each anchor blocked by a rock, so
// the search walks out to the rings as it often does on the mountain), and the physics tick of
// sixteen closed caches with four climbers about, none near enough to open one.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "world/loot_cache.h"
#include "world/world_kit.h"

namespace {

using eng::Transform3D;
using eng::Vector3;
using tez::LootCache;

constexpr int kCaches = 16;

// The search rings the level builder uses: fixed points, camp chests, route waypoints.
struct Ring {
  float min, max;
};
constexpr Ring kRings[3] = {{0.0f, 2.4f}, {0.0f, 1.6f}, {1.2f, 2.6f}};

Vector3 anchor_of(int i) { return Vector3(static_cast<float>(i % 4) * 8.0f, 0.0f, static_cast<float>(i / 4) * 8.0f); }

std::vector<LootCache*> add_caches(eng::SceneTree& tree) {
  std::vector<LootCache*> out;
  for (int i = 0; i < kCaches; ++i) {
    const tez::GearCache& row = tez::GearCatalog::CACHES[static_cast<std::size_t>(i)];
    auto c = std::make_unique<LootCache>();
    c->cache_id = std::string(row.id);
    c->item_id = std::string(row.item);
    c->kind = std::string(row.kind);
    c->anchor = anchor_of(i);
    c->face_to = c->anchor + Vector3(0.0f, 0.0f, 4.0f);
    c->search_min = kRings[i % 3].min;
    c->search_max = kRings[i % 3].max;
    c->set_position(c->anchor);
    out.push_back(tree.root()->add_child(std::move(c)));
  }
  return out;
}

void BM_GroundSearch(benchmark::State& state) {
  tez::SaveGame::reset_memory();
  eng::SceneTree tree;
  tree.add_service(std::make_unique<eng::PhysicsWorld>());
  tez::WorldKit::collider_box(tree.root(), Vector3(60.0f, 1.0f, 60.0f), Transform3D(Vector3(12.0f, -0.5f, 12.0f)));
  for (int i = 0; i < kCaches; ++i)
    tez::WorldKit::collider_box(tree.root(), Vector3(0.8f, 2.0f, 0.8f), Transform3D(anchor_of(i) + Vector3(0.0f, 1.0f, 0.0f)));
  std::vector<LootCache*> caches = add_caches(tree);
  int i = 0;
  for (auto _ : state) {
    LootCache* c = caches[static_cast<std::size_t>(i++ % kCaches)];
    c->set_global_transform(Transform3D(c->anchor));
    benchmark::DoNotOptimize(c->place_on_ground());
  }
}
BENCHMARK(BM_GroundSearch)->Unit(benchmark::kMicrosecond);

// Time per tick of all sixteen; the counter is the time per cache and tick.
void BM_ProximityTick(benchmark::State& state) {
  tez::SaveGame::reset_memory();
  eng::SceneTree tree;
  std::vector<LootCache*> caches = add_caches(tree);
  for (LootCache* c : caches) c->placed = true;
  for (int k = 0; k < 4; ++k) {
    auto* climber = tree.root()->make_child<eng::Node3D>("Climber");
    climber->add_to_group("climbers");
    climber->set_position(anchor_of(k * 5) + Vector3(3.0f, 0.5f, 0.0f));
  }
  for (auto _ : state) tree.tick();
  state.counters["per_cache"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCaches,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (LootCache* c : caches)
    if (c->is_open()) state.SkipWithError("a cache opened");
}
BENCHMARK(BM_ProximityTick)->Unit(benchmark::kMicrosecond);

}  // namespace
