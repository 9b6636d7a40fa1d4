// The way into the game: the built tez0 started headless over a scratch data folder, timed
// from program start to its first drawn frame of the title menu, split into GL and fonts, the
// world build, the first menu layout's glyphs and that frame (milliseconds, per run). The
// goal is under a second on the development machine.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Startup {
  double gl_fonts = 0.0, world = 0.0, glyphs = 0.0, frame = 0.0, total = 0.0;
};

// One run of the game; false when it did not print its startup line.
bool run_once(Startup& out, double& wall_ms) {
  char tmpl[] = "/tmp/tez0-startup-XXXXXX";
  const char* dir = ::mkdtemp(tmpl);
  if (!dir) return false;
  const std::string shot = std::string(dir) + "/shot.png";
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null TEZ_STARTUP_TIMES=1 ") +
                          "TEZ_DATA_DIR=" + dir + " TEZ_ASSET_ROOT=" TEZ_SOURCE_DIR " '" TEZ0_PATH "' --screenshot " + shot +
                          " --frames 1 2>/dev/null";
  const auto start = std::chrono::steady_clock::now();
  FILE* p = ::popen(cmd.c_str(), "r");
  bool found = false;
  if (p) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      if (std::sscanf(line, "tez0: startup ms: gl+fonts %lf, world %lf, glyphs %lf, first menu frame %lf, total %lf",
                      &out.gl_fonts, &out.world, &out.glyphs, &out.frame, &out.total) == 5)
        found = true;
    }
    ::pclose(p);
  }
  wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return found;
}

void BM_StartupToTitleMenu(benchmark::State& state) {
  Startup sum;
  double wall = 0.0;
  int runs = 0;
  for (auto _ : state) {
    Startup s;
    double w = 0.0;
    if (!run_once(s, w)) {
      state.SkipWithError("tez0 printed no startup line");
      return;
    }
    state.SetIterationTime(s.total / 1000.0);
    sum.gl_fonts += s.gl_fonts;
    sum.world += s.world;
    sum.glyphs += s.glyphs;
    sum.frame += s.frame;
    sum.total += s.total;
    wall += w;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["gl_fonts_ms"] = sum.gl_fonts / runs;
  state.counters["world_ms"] = sum.world / runs;
  state.counters["glyphs_ms"] = sum.glyphs / runs;
  state.counters["frame_ms"] = sum.frame / runs;
  state.counters["total_ms"] = sum.total / runs;
  state.counters["process_ms"] = wall / runs;
}
BENCHMARK(BM_StartupToTitleMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
