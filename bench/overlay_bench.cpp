// Cost of one frame of the in-game overlay with the player's climber standing halfway up the
// generated mountain (on the fourth tier's ledge): its update (lines, hint, height and
// counters), a hint query as the split view makes them, and laying out and filling its
// canvas. No GL: the canvas is the CPU batch the drawer would upload.
//
//   bench_overlay
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/save_game.h"
#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/ui_service.h"
#include "player/climber.h"
#include "player/input/default_bindings.h"
#include "player/player_root.h"
#include "player/player_scene.h"
#include "ui/game_hud.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"

namespace {

void BM_OverlayFrame(benchmark::State& state) {
  tez::SaveGame::reset_memory();
  eng::SceneTree tree;
  std::string error;
  auto fonts = eng::FontService::create_default(&error);
  if (!fonts) {
    state.SkipWithError("no fonts");
    return;
  }
  tree.add_service(std::move(fonts));
  tree.add_service(std::make_unique<eng::PhysicsWorld>());
  auto* input = tree.add_service(std::make_unique<eng::Input>(&tree));
  input->set_map(tez::default_bindings());
  auto* ui = tree.add_service(std::make_unique<eng::UiService>(tree));
  ui->set_view_size(eng::Vector2(1280.0f, 720.0f));
  eng::AudioServer::Options audio;
  audio.output = eng::AudioServer::Output::NONE;
  tree.add_service(std::make_unique<eng::AudioServer>(audio));

  auto* world = tree.root()->make_child<tez::LevelBuilder>("World");
  // On the fourth tier's ledge, in the middle of a face, a metre above it.
  const tez::SpiralRoute& route = *world->spiral;
  const float phi = 3.14159265f / 8.0f;
  const tez::SpiralRoute::LedgeRadii ledge = route.ledge_radii(4, phi);
  const eng::Vector3 at = route.ledge_point(4, phi, 0.5f * (ledge.inner + ledge.outer)) + eng::Vector3(0.0f, 1.0f, 0.0f);
  std::unique_ptr<tez::PlayerRoot> rig = tez::PlayerScene::instantiate("Player");
  tez::Climber* climber = rig->get_node_as<tez::Climber>("Climber");
  climber->set_position(at);
  tree.root()->add_child(std::move(rig));
  auto* hud = tree.root()->make_child<tez::GameHUD>("HUD");
  // The climber settles on its ledge; the overlay binds, hooks the rope and lays out its glyphs.
  for (int i = 0; i < 60; ++i) {
    tree.tick();
    hud->update(1.0 / 60.0);
  }
  ui->build_canvases();

  std::size_t hint_chars = 0;
  for (auto _ : state) {
    hud->update(1.0 / 60.0);
    hint_chars += hud->hint_for(climber).size();
    ui->build_canvases();
    benchmark::DoNotOptimize(ui->canvases().data());
  }
  benchmark::DoNotOptimize(hint_chars);
  state.counters["height_m"] = climber->global_position().y;
  state.counters["vertices"] = ui->canvases().empty() ? 0.0 : double(ui->canvases().front().canvas.vertices().size());
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
