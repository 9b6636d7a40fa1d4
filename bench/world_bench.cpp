// Cost of the generated world: its whole build, headless (no GL), with each later builder's
// share of it; the route's seventeen segment kinds laid once each on a test mountain; one
// frame of the height-zone director with every emitter running; a frame of it at 1280x720 on
// the machine's GL from the base camp, from halfway up (tier 4's ledge, facing tier 5), 3 m
// from the route's waterfall on tier 3, at the summit's arrival with the observatory on top
// (its own draw calls counted apart), on the mining belt's ledge, inside the cloud sea, in a
// wide shot over the start area (the draw calls of its trees, bushes, rocks and hills counted
// apart), 10 m out from tier 5's route and from the zip station over the crossing at the
// second mountain, each with the biome decoration shown and hidden;
// and a frame of the summit finale's flight with 6000 beads out. The program also carries the
// synthetic whole-world frame of the render benchmark, so the frames are measured in one run:
// only their ratio is stable on a shared machine. The base camp's frame is also drawn split
// into two, three (with the team view) and four views, each looking a little aside from the next.
//
//   bench_world --benchmark_filter='BM_WorldBuild|BM_SegmentKinds|BM_BiomeDirectorFrame|BM_GeneratedWorldFrame|BM_FinaleFrame|BM_WholeWorldFrame/'
//
// BM_WorldBuild's start_area_ms is the start area and the first spiral section (steps 7 and 10).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "bench/frame_measure.h"
#include "coop/split_screen.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/biome_director.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"
#include "world/summit/finale.h"
#include "world/summit/summit.h"
#include "world/vorn2.h"
#include "world/world_census.h"
#include "tests/support/tour_views.h"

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
    {"ledge_and_caches_ms", {12, 13}},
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

// One rendered frame of the director in the built world, headless: the climber high on the
// snowy cliffs in a strong wind (streaks and gust on), and every weather emitter kept running
// as if all zones met there. The emitters' own simulation is in the time.
void BM_BiomeDirectorFrame(benchmark::State& state) {
  eng::SceneTree tree;
  tree.add_service(std::make_unique<eng::PhysicsWorld>());
  auto* world = tree.root()->make_child<LevelBuilder>();
  auto climber = std::make_unique<tez::Climber>();
  climber->config.gravity_scale = 0.0f;
  climber->is_primary = true;
  climber->set_position(Vector3(4.0f, 125.0f, -40.0f));
  climber->env_wind = Vector3(18.0f, 0.0f, 6.0f);
  tree.root()->add_child(std::move(climber));
  tez::BiomeDirector* director = world->biome.get();
  if (!director) {
    state.SkipWithError("no director");
    return;
  }
  constexpr float dt = 1.0f / 60.0f;
  director->update(dt);
  for (int e = 0; e < tez::BiomeDirector::EMITTER_COUNT; ++e)
    director->emitter(tez::BiomeDirector::Emitter(e))->set_emitting(true);
  int alive = 0;
  for (auto _ : state) {
    director->update(dt);
    alive = 0;
    for (int e = 0; e < tez::BiomeDirector::EMITTER_COUNT; ++e) {
      eng::CpuParticles3D* p = director->emitter(tez::BiomeDirector::Emitter(e));
      // Live particles keep an emitter from starting over, so this only resumes its release.
      p->set_emitting(true);
      p->advance(dt);
      alive += p->alive_count();
    }
  }
  state.counters["particles"] = alive;
}
BENCHMARK(BM_BiomeDirectorFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The observatory the route's summit step placed on top of the mountain.
tez::Summit* route_summit(LevelBuilder& world) {
  return world.spiral ? dynamic_cast<tez::Summit*>(world.spiral->summit.get()) : nullptr;
}

// Where the camera stands: 0 at the base camp behind the climber, 1 on tier 4's ledge, 2 3 m in
// front of the route's waterfall on tier 3, 3 at the summit's arrival looking at the
// observatory's door, 4 on tier 3's ledge in the mining belt looking along it, 5 in the cloud
// sea at 60 m looking out, 6 a wide shot over the start area with the trees around it, 7 10 m
// out from tier 5's cable segments (one tier's route filling the view), 8 behind the zip
// station on the main summit looking over the crossing at the second mountain.
void place_camera(eng::Camera3D& camera, LevelBuilder& world, int where, const tez::Summit* summit) {
  const Vector3 c = LevelBuilder::MOUNTAIN_CENTER;
  if (where == 6) {
    camera.set_position(Vector3(45.0f, 30.0f, 60.0f));
    camera.look_at(Vector3(0.0f, 6.0f, -2.0f));
    return;
  }
  if (where == 8 && world.vorn2) {
    const tez::Vorn2& v = *world.vorn2;
    camera.set_position(v.p0 - v.dir * 3.5f + Vector3(0.0f, 2.2f, 0.0f));
    camera.look_at(tez::Vorn2::CENTER + Vector3(0.0f, 150.0f, 0.0f));
    return;
  }
  if (where == 3) {
    camera.set_position(summit->world(Vector3(0.4f, 1.7f, 6.2f)));
    camera.look_at(summit->world(Vector3(0.0f, 2.6f, 0.0f)));
    return;
  }
  if (where == 2 || where == 7) {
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
  if (where == 4) {
    // Above the middle of tier 3's ledge, the wall of tier 4 on the left.
    const float phi = 2.0f;
    const Vector3 out(std::sin(phi), 0.0f, std::cos(phi));
    const Vector3 along(std::cos(phi), 0.0f, -std::sin(phi));
    const float ledge = world.tier_base[4];
    camera.set_position(c + out * 30.0f + Vector3(0.0f, ledge + 1.7f, 0.0f));
    camera.look_at(c + out * 28.0f + along * 12.0f + Vector3(0.0f, ledge + 0.8f, 0.0f));
    return;
  }
  if (where == 5) {
    const float phi = 2.2f;
    const Vector3 out(std::sin(phi), 0.0f, std::cos(phi));
    camera.set_position(c + out * 45.0f + Vector3(0.0f, 60.0f, 0.0f));
    camera.look_at(c + out * 85.0f + Vector3(0.0f, 58.0f, 0.0f));
    return;
  }
  // Looking in at the middle of tier 5's face 0 from just off tier 4's ledge.
  const float phi = world.tier_yaw[5] + static_cast<float>(M_PI) / 9.0f;
  const Vector3 out(std::sin(phi), 0.0f, std::cos(phi));
  const float ledge = world.tier_base[5];
  camera.set_position(c + out * 28.0f + Vector3(0.0f, ledge + 4.0f, 0.0f));
  camera.look_at(c + out * 20.0f + Vector3(0.0f, ledge + 10.0f, 0.0f));
}

// The built world in a tree with a 1280x720 GL renderer and physics; open skips the benchmark
// when there is no GL.
struct BuiltWorld {
  std::unique_ptr<eng::GlContext> context;  // first made, last gone: the tree draws with it
  eng::SceneTree tree;
  eng::Renderer* renderer = nullptr;
  LevelBuilder* world = nullptr;

  bool open(benchmark::State& state) {
    std::string error;
    context = eng::GlContext::create_headless(&error);
    if (!context) {
      state.SkipWithError("no GL context");
      return false;
    }
    eng::Renderer::Settings s;
    s.width = 1280;
    s.height = 720;
    auto r = eng::Renderer::create_gl(s, &error);
    if (!r) {
      state.SkipWithError("no renderer");
      return false;
    }
    renderer = tree.add_service(std::move(r));
    tree.add_service(std::make_unique<eng::PhysicsWorld>());
    world = tree.root()->make_child<LevelBuilder>();
    return true;
  }
};

void BM_GeneratedWorldFrame(benchmark::State& state) {
  BuiltWorld built;
  if (!built.open(state)) return;
  eng::SceneTree& tree = built.tree;
  eng::Renderer* renderer = built.renderer;
  LevelBuilder* world = built.world;
  const int where = static_cast<int>(state.range(0));
  tez::Summit* summit = where == 3 ? route_summit(*world) : nullptr;
  if (where == 3 && !summit) {
    state.SkipWithError("the route placed no summit");
    return;
  }
  auto* camera = tree.root()->make_child<eng::Camera3D>("Camera");
  camera->fov = 70.0f;
  camera->far = 2500.0f;
  place_camera(*camera, *world, where, summit);
  camera->make_current();
  // The third argument splits the screen into that many views.
  const auto views = static_cast<int>(state.range(2));
  if (views >= 2) {
    auto* split = tree.root()->make_child<tez::SplitScreen>();
    split->setup(std::vector<tez::Climber*>(std::size_t(views == 3 ? 3 : views), nullptr),
                 std::vector<tez::OrbitCamera*>(std::size_t(views == 3 ? 3 : views), nullptr));
    for (int i = 0; i < split->view_count(); ++i) {
      eng::Camera3D* cam = split->view_camera(i);
      cam->fov = camera->fov;
      eng::Transform3D t = camera->global_transform();
      t.basis = eng::Basis(Vector3(0.0f, 1.0f, 0.0f), 0.15f * static_cast<float>(i)) * t.basis;
      cam->set_global_transform(t);
    }
  }
  // The second argument 0 hides the biome decoration, to see what it adds.
  if (auto* decor = world->get_node_as<eng::Node3D>("Decor/BiomeDecor")) decor->set_visible(state.range(1) != 0);
  bench::measure_frames(state, tree, *renderer);
  state.counters["meshes"] = tez::WorldCensus::of(*world).meshes;
  if (where == 6) {
    // The start area's trees, bushes, rocks and hills: the same view without them.
    const double with = state.counters["draw_calls"];
    for (const char* batch : {"TreeTrunks", "TreeCones", "BushesAndRocks", "Hills"})
      if (auto* n = world->get_node_as<eng::Node3D>(std::string("Decor/") + batch)) n->set_visible(false);
    double without = 0.0;
    for (int i = 0; i < 12; ++i) {
      tree.frame(1.0 / 60.0);
      without += renderer->stats().draw_calls;
    }
    state.counters["nature_draw_calls"] = with - without / 12.0;
  }
  if (summit) {
    // The observatory's share: the same view without it, over as many frames as the far
    // shadow splits take to come round.
    const double with = state.counters["draw_calls"];
    summit->hide();
    double without = 0.0;
    for (int i = 0; i < 12; ++i) {
      tree.frame(1.0 / 60.0);
      without += renderer->stats().draw_calls;
    }
    state.counters["summit_draw_calls"] = with - without / 12.0;
  }
}
BENCHMARK(BM_GeneratedWorldFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 0}, {1}})
    ->Args({0, 1, 2})
    ->Args({0, 1, 3})
    ->Args({0, 1, 4})
    ->ArgNames({"camera", "decor", "views"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// A frame at each viewpoint of the world's tour (one per area, from the base camp to the second
// summit) at 1280x720, in one world: per view its process milliseconds over all threads
// ("<area>_ms") and draw calls ("<area>_calls"); the worst view's are reported apart, its name
// as the label. Compare worst_ms with BM_WholeWorldFrame's all_threads_ms of the same run.
void BM_TourFrames(benchmark::State& state) {
  BuiltWorld built;
  if (!built.open(state)) return;
  eng::SceneTree& tree = built.tree;
  eng::Renderer* renderer = built.renderer;
  const std::vector<tez::test::TourView> views = tez::test::tour_views(*built.world);
  if (views.empty()) {
    state.SkipWithError("the world has no tour");
    return;
  }
  auto* camera = tree.root()->make_child<eng::Camera3D>("Camera");
  camera->fov = 70.0f;
  camera->far = 2500.0f;
  camera->make_current();
  bench::wait_rest_period(tree, *renderer);
  constexpr int kSettle = 8;   // every shadow split redrawn at the new view
  constexpr int kFrames = 24;  // measured
  std::string worst;
  double worst_ms = 0.0, worst_calls = 0.0, most_calls = 0.0;
  for (auto _ : state) {
    for (const tez::test::TourView& view : views) {
      camera->set_position(view.eye);
      camera->look_at(view.at);
      for (int i = 0; i < kSettle; ++i) tree.frame(1.0 / 60.0);
      renderer->backend().finish();
      double calls = 0.0;
      const double start = bench::process_cpu_seconds();
      for (int i = 0; i < kFrames; ++i) {
        tree.frame(1.0 / 60.0);
        renderer->backend().finish();
        calls += renderer->stats().draw_calls;
      }
      const double ms = (bench::process_cpu_seconds() - start) * 1000.0 / kFrames;
      calls /= kFrames;
      state.counters[view.area + "_ms"] = ms;
      state.counters[view.area + "_calls"] = calls;
      most_calls = std::max(most_calls, calls);
      if (ms > worst_ms) {
        worst_ms = ms;
        worst_calls = calls;
        worst = view.area;
      }
    }
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["worst_calls"] = worst_calls;
  state.counters["most_calls"] = most_calls;
  state.SetLabel("worst: " + worst);
}
BENCHMARK(BM_TourFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The finale's flight over the built world with 6000 recorded crumbs as beads, all of them out.
void BM_FinaleFrame(benchmark::State& state) {
  BuiltWorld built;
  if (!built.open(state)) return;
  eng::SceneTree& tree = built.tree;
  eng::Renderer* renderer = built.renderer;
  LevelBuilder* world = built.world;
  tez::Summit* summit = route_summit(*world);
  tez::Finale* finale = summit ? summit->finale.get() : nullptr;
  if (!finale) {
    state.SkipWithError("the route placed no summit finale");
    return;
  }
  auto climber = std::make_unique<tez::Climber>();
  climber->config.gravity_scale = 0.0f;
  climber->set_position(summit->world(tez::Summit::view_spot()) + Vector3(0.0f, 0.7f, 0.0f));
  tree.root()->add_child(std::move(climber));
  tree.tick();
  // A climb spiralling up the tiers, one crumb short of every metre.
  finale->crumbs.clear();
  const int n = tez::Finale::CRUMB_CAP;
  for (int i = 0; i < n; ++i) {
    const float y = 162.0f * float(i) / float(n - 1);
    const int tier = std::min(int(y / 18.0f), LevelBuilder::TIER_COUNT - 1);
    const float r = LevelBuilder::TIERS[std::size_t(tier)].radius + 1.5f;
    const float a = float(i) * 0.0045f;
    finale->crumbs.push_back(LevelBuilder::MOUNTAIN_CENTER + Vector3(r * std::sin(a), y + 0.5f, r * std::cos(a)));
  }
  finale->start();
  for (int i = 0; i < 60 * 16; ++i) tree.frame(1.0 / 60.0);
  bench::measure_frames(state, tree, *renderer);
  state.counters["beads"] = finale->beads()->multimesh()->drawn_instance_count();
  int bead_calls = 0;
  for (const auto& pass : renderer->last_frame().passes)
    if (renderer->last_frame().items[pass.item].multimesh == finale->beads()->multimesh().get()) ++bead_calls;
  state.counters["bead_draw_calls"] = bead_calls;
}
BENCHMARK(BM_FinaleFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
