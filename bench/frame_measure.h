// How the drawing benchmarks measure a frame: warm-up frames (uploads, batch builds, and the
// renderer's rest period, after which moving pieces standing still are drawn batched), then
// each iteration draws a frame and waits for the GL to finish it. Reported per frame:
// wall milliseconds, the process's CPU time over all threads, draw calls and what was drawn.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"

namespace bench {

// The process's CPU time over all threads, in seconds. The machine is shared: this (the GL
// driver's raster threads included) says what a frame costs better than the wall clock when
// it is busy.
inline double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Frames until the renderer's rest period has passed: the pieces standing still have joined
// the static batches, as they have when a player first looks round.
inline void wait_rest_period(eng::SceneTree& tree, const eng::Renderer& renderer) {
  for (int i = 0; i <= renderer.settings().rest_frames; ++i) tree.frame(1.0 / 60.0);
}

inline void measure_frames(benchmark::State& state, eng::SceneTree& tree, eng::Renderer& renderer) {
  wait_rest_period(tree, renderer);
  renderer.backend().finish();
  double calls = 0, frames = 0, shadow_elements = 0;
  const double cpu_start = process_cpu_seconds();
  for (auto _ : state) {
    tree.frame(1.0 / 60.0);
    renderer.backend().finish();
    calls += renderer.stats().draw_calls;
    shadow_elements += double(renderer.stats().shadow_elements);
    frames += 1;
  }
  frames = std::max(frames, 1.0);
  state.counters["all_threads_ms"] = (process_cpu_seconds() - cpu_start) * 1000.0 / frames;
  state.counters["draw_calls"] = calls / frames;
  state.counters["elements"] = double(renderer.stats().elements);
  // The far splits are redrawn only every few frames: the mean over the frames says more.
  state.counters["shadow_elements"] = shadow_elements / frames;
  double verts = 0;
  for (const auto& item : renderer.last_frame().items)
    if (!item.shadow_only && item.in_view) verts += double(item.mesh->element_count());
  state.counters["elements_in_view"] = verts;
  state.counters["static_batches"] = renderer.stats().static_batches;
  state.counters["shadow_casters"] = renderer.stats().shadow_casters;
  state.counters["in_view"] = renderer.stats().items_in_view;
  state.counters["occluded"] = renderer.stats().occluded;
}

}  // namespace bench
