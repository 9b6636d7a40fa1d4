// The drawn climber's frame: effort, spine, the chains' sub-steps, meshes, hands and face of
// one hanging climber, at 60 frames a second (2 sub-steps) and at the 0.1 s cap (12).
#include <benchmark/benchmark.h>


#include "core/save_game.h"
#include "player/climber.h"
#include "player/climber_visual.h"
#include "tests/support/physics_scene.h"

namespace {

using eng::Vector3;

void run_frames(benchmark::State& state, double dt) {
  tez::SaveGame::reset_for_tests();
  tez::SaveGame::ensure();
  tez::test::PhysicsScene scene;
  auto c = std::make_unique<tez::Climber>();
  c->config.gravity_scale = 0.0f;
  c->set_position(Vector3(0.0f, 1.0f, 0.0f));
  tez::Climber* climber = scene.root()->add_child(std::move(c));
  climber->state = tez::Climber::HANGING;
  for (int side = 0; side < 2; ++side) {
    tez::HandGrip& h = climber->hands[static_cast<std::size_t>(side)];
    h.phase = tez::HandGrip::GRIPPED;
    h.anchor_world = Vector3(side == 0 ? -0.3f : 0.3f, 1.75f, -0.3f);
    h.anchor_normal = Vector3(0, 0, 1);
    h.strength = 40.0f;  // tired: tremble, strain and sweat run too
  }
  climber->make_child<tez::ClimberVisual>();
  for (auto _ : state) scene.tree.frame(dt);
  tez::SaveGame::reset_for_tests();
}

void BM_VisualFrame60Hz(benchmark::State& state) { run_frames(state, 1.0 / 60.0); }
void BM_VisualFrameCapped(benchmark::State& state) { run_frames(state, 0.1); }

BENCHMARK(BM_VisualFrame60Hz);
BENCHMARK(BM_VisualFrameCapped);

}  // namespace
