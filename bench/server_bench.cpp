// Cost of one frame of the dedicated server (a tick and a rendered frame) with the whole world
// built, its room open on loopback and nobody in it. No renderer and no overlay: the server
// gathers nothing to draw.
//
//   bench_server
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>

#include "core/save_game.h"
#include "engine/platform/main_loop.h"
#include "engine/scene/scene_tree.h"
#include "game/game_flow.h"
#include "tests/coop/headless_game.h"

namespace {

void BM_ServerFrame(benchmark::State& state) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "tez0-bench-server";
  std::filesystem::create_directories(data);
  ::setenv("TEZ_DATA_DIR", data.c_str(), 1);
  ::setenv(tez::GameFlow::ENV_BIND_IP, "127.0.0.1", 1);
  ::setenv(tez::GameFlow::ENV_BEACON_IP, "127.255.255.255", 1);
  ::setenv(tez::GameFlow::ENV_PORT, "47590", 1);
  tez::SaveGame::reset_memory();
  tez::GameFlow::server_mode = true;
  {
    eng::SceneTree tree;
    eng::MainLoop* loop = tez::build_headless_game(tree);
    // Set-up opens the room; the world settles.
    for (int i = 0; i < 120; ++i) loop->iterate(tree.physics_dt());
    if (loop->is_quitting()) {
      state.SkipWithError("the room did not open");
    } else {
      for (auto _ : state) loop->iterate(tree.physics_dt());
    }
  }
  tez::GameFlow::server_mode = false;
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_ServerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
