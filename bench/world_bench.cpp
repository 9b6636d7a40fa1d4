// Cost of the generated world: its whole build, headless (no GL), with each later builder's
// share of it, and a frame of it at 1280x720 on the machine's GL from the base camp and from
// halfway up (tier 4's ledge, facing tier 5), 3 m from the route's waterfall on tier 3 and 10 m
// out from tier 5's route; and the route's seventeen segment kinds laid once each on a test
// mountain. The program also carries the synthetic
// whole-world frame of the render benchmark, so both frames are measured in one run: only
// their ratio is stable on a shared machine.
//
//   bench_world --benchmark_filter='BM_WorldBuild|BM_GeneratedWorldFrame|BM_WholeWorldFrame/'
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "bench/frame_measure.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"
#include "world/world_census.h"

namespace {

using eng::Vector3;
using tez::LevelBuilder;

// Build steps summed into one share each; what is in none of them is "the rest".
struct Share {
  const char* counter;
  int steps[2];  // 1-based build steps, 0 = none
};
constexpr Share kShares[] = {
    {"start_area_ms", {7, 10}},
    {"route_ms", {11, 0}},
    {"biome_decor_ms", {14, 0}},
    {"vorn2_ms", {16, 0}},
};

void BM_WorldBuild(benchmark::State& state) {
  std::array<double, LevelBuilder::BUILD_STEPS> steps{};
  tez::WorldCensus census;
  double builds = 0;
  for (auto _ : state) {
    eng::SceneTree tree;
    tree.add_service(std::make_unique<eng::PhysicsWorld>());
    const auto start = std::chrono::steady_clock::now();
    auto* world = tree.root()->make_child<LevelBuilder>();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (std::size_t i = 0; i < steps.size(); ++i) steps[i] += world->step_seconds[i];
    builds += 1;
    state.PauseTiming();
    census = tez::WorldCensus::of(*world);
    state.ResumeTiming();
  }
  builds = std::max(builds, 1.0);
  double rest = 0;
  for (double s : steps) rest += s;
  for (const Share& share : kShares) {
    double ms = 0;
    for (int step : share.steps)
      if (step > 0) ms += steps[static_cast<std::size_t>(step - 1)];
    rest -= ms;
    state.counters[share.counter] = ms * 1000.0 / builds;
  }
  state.counters["rest_ms"] = rest * 1000.0 / builds;
  state.counters["nodes"] = census.nodes;
  state.counters["bodies"] = census.bodies;
  state.counters["meshes"] = census.meshes;
}
BENCHMARK(BM_WorldBuild)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The seventeen segment kinds laid once each (sizes of the recipes) on the wide face of a
// one-tier test mountain, in a tree with physics: what the route pays per kind, the second
// mountain's three kinds included.
void BM_SegmentKinds(benchmark::State& state) {
  using Seg = tez::SpiralRoute::Segment;
  using Kind = tez::SpiralRoute::SegKind;
  const Seg kinds[] = {
      Seg::climb(4.5f, "mixed"), Seg::of(Kind::TRAPEZE), Seg::of(Kind::ROTTEN), Seg::of(Kind::BOARDS),
      Seg::counted(Kind::SINKERS, 4), Seg::of(Kind::HOIST), Seg::of(Kind::TWIN), Seg::hooks(9.0f, 4.0f, true),
      Seg::cradle(8.0f, 4.0f), Seg::wheel(2.8f, "wheel"), Seg::sized(Kind::PIPES, 7.0f),
      Seg::sized(Kind::WATERFALL, 4.5f), Seg::sized(Kind::WIND, 6.3f), Seg::of(Kind::ICICLES),
      Seg::counted(Kind::PENDULUM, 3), Seg::counted(Kind::ROCKFALL, 3), Seg::counted(Kind::ICE_BRIDGE, 6),
  };
  LevelBuilder fixtures;
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::SceneTree tree;
    tree.add_service(std::make_unique<eng::PhysicsWorld>());
    tez::SpiralRoute route(fixtures);
    route.use_mountain(Vector3(0.0f), {{8.0f, 10.0f, 8, {}, {}}, {160.0f, 200.0f, 6, {}, {}}}, {0.0f, 0.0f},
                       {0.0f, 10.0f});
    route.root = tree.root()->make_child<eng::Node3D>("Route");
    route.current = route.root;
    route.start_tier(1, route.frame(1, 0).alpha);
    route.cx = route.fr.hw(route.cy) - 1.0f;
    state.ResumeTiming();
    for (const Seg& s : kinds) route._run(s);
    state.PauseTiming();
    nodes = 0;
    for (const auto& g : route.root->children()) nodes += g->children().size();
    state.ResumeTiming();
  }
  state.counters["per_kind"] = benchmark::Counter(double(std::size(kinds)) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["route_nodes"] = double(nodes);
}
BENCHMARK(BM_SegmentKinds)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Where the camera stands: 0 at the base camp behind the climber, 1 on tier 4's ledge, 2 3 m
// in front of the route's waterfall on tier 3, 3 10 m out from tier 5's cable segments (one
// tier's route filling the view).
void place_camera(eng::Camera3D& camera, LevelBuilder& world, int where) {
  const Vector3 c = LevelBuilder::MOUNTAIN_CENTER;
  if (where == 2 || where == 3) {
    const auto* w = world.spiral->find_waypoint(where == 2 ? "3.3 у водопада" : "5.5 станция люльки");
    const Vector3 out(std::sin(w->yaw), 0.0f, std::cos(w->yaw));
    camera.set_position(w->pos + out * (where == 2 ? 3.0f : 10.0f) + Vector3(0.0f, 1.0f, 0.0f));
    camera.look_at(w->pos + Vector3(0.0f, where == 2 ? 2.0f : 1.5f, 0.0f));
    return;
  }
  if (where == 0) {
    camera.set_position(Vector3(0.0f, 2.4f, 24.5f));
    camera.look_at(Vector3(0.0f, 10.0f, -40.0f));
    return;
  }
  // Looking in at the middle of tier 5's face 0 from just off tier 4's ledge.
  const float phi = world.tier_yaw[5] + static_cast<float>(M_PI) / 9.0f;
  const Vector3 out(std::sin(phi), 0.0f, std::cos(phi));
  const float ledge = world.tier_base[5];
  camera.set_position(c + out * 28.0f + Vector3(0.0f, ledge + 4.0f, 0.0f));
  camera.look_at(c + out * 20.0f + Vector3(0.0f, ledge + 10.0f, 0.0f));
}

void BM_GeneratedWorldFrame(benchmark::State& state) {
  std::string error;
  auto context = eng::GlContext::create_headless(&error);
  if (!context) {
    state.SkipWithError("no GL context");
    return;
  }
  eng::SceneTree tree;
  eng::Renderer::Settings s;
  s.width = 1280;
  s.height = 720;
  auto r = eng::Renderer::create_gl(s, &error);
  if (!r) {
    state.SkipWithError("no renderer");
    return;
  }
  eng::Renderer* renderer = tree.add_service(std::move(r));
  tree.add_service(std::make_unique<eng::PhysicsWorld>());
  auto* world = tree.root()->make_child<LevelBuilder>();
  auto* camera = tree.root()->make_child<eng::Camera3D>("Camera");
  camera->fov = 70.0f;
  camera->far = 2500.0f;
  place_camera(*camera, *world, static_cast<int>(state.range(0)));
  camera->make_current();
  bench::measure_frames(state, tree, *renderer);
  state.counters["meshes"] = tez::WorldCensus::of(*world).meshes;
}
BENCHMARK(BM_GeneratedWorldFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
