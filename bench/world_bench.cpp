// Cost of the generated world: its whole build, headless (no GL), with each later builder's
// share of it, and a frame of it at 1280x720 on the machine's GL from the base camp and from
// halfway up (tier 4's ledge, facing tier 5), and 3 m from a waterfall. The program also carries the synthetic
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
#include "world/env/waterfall.h"
#include "world/level_builder.h"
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

// Where the camera stands: 0 at the base camp behind the climber, 1 on tier 4's ledge, 2 in
// front of a waterfall on tier 0's face (placed here until the route's waterfalls stand).
void place_camera(eng::Camera3D& camera, LevelBuilder& world, int where) {
  const Vector3 c = LevelBuilder::MOUNTAIN_CENTER;
  if (where == 2) {
    auto fall = std::make_unique<tez::Waterfall>();
    fall->width = 1.4f;
    fall->height = 5.0f;
    fall->set_position(Vector3(4.0f, 9.0f, world.cliff_z));
    world.add_child(std::move(fall));
    camera.set_position(Vector3(4.6f, 6.2f, world.cliff_z + 3.0f));
    camera.look_at(Vector3(4.0f, 6.5f, world.cliff_z));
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
BENCHMARK(BM_GeneratedWorldFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
