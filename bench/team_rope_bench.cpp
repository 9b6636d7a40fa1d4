// Cost of three team ropes between four climbers in front of the wall of 3,000 holds: one
// physics tick of all three (length control, chain, rest contacts, corners) and one rebuild
// of their drawn tubes. Two layouts: the four floating in a row 2 m apart, each rope running
// straight, and the four on and below two ledges, each rope bent over an edge. The climbers
// hold still, so every iteration sees the same world; "corners" counts the ropes' corners.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "coop/team.h"
#include "coop/team_rope.h"
#include "player/climber.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace {

using eng::Vector3;
using tez::Climber;
using tez::Team;
using tez::TeamRope;
using tez::test::HoldWall;

constexpr float kFace = HoldWall::FACE_Z;

struct RopeWall {
  tez::test::PhysicsScene scene;
  Team* team = nullptr;
  std::array<TeamRope*, 3> ropes{};

  explicit RopeWall(bool bent) {
    HoldWall::hold_face(scene.root());
    std::array<Vector3, 4> at{};
    if (bent) {
      // Two ledges standing out of the wall, their tops at 6 m and their edges at z = 2: a
      // climber on each top, one hanging below each edge, the ropes running over the edges.
      const float edge = 2.0f;
      for (float x : {-2.0f, 2.0f}) HoldWall::rock(scene.root(), Vector3(x, 3, (kFace + edge) / 2), Vector3(2.4f, 6, edge - kFace));
      at = {Vector3(-2.3f, 6.6f, edge - 1.0f), Vector3(-1.2f, 4.6f, edge + 0.4f), Vector3(1.8f, 6.6f, edge - 1.0f),
            Vector3(2.6f, 4.6f, edge + 0.4f)};
    } else {
      for (int i = 0; i < 4; ++i) at[static_cast<std::size_t>(i)] = Vector3(-3.0f + 2.0f * i, 5.0f, kFace + 0.5f);
    }
    team = scene.root()->make_child<Team>();
    for (int i = 0; i < 4; ++i) {
      auto made = std::make_unique<Climber>();
      made->config.gravity_scale = 0.0f;
      made->set_position(at[static_cast<std::size_t>(i)]);
      team->add_member(scene.root()->add_child(std::move(made)), i);
    }
    team->set_rope_mode(true, bent ? 3.2f : Team::ROPE_LENGTH);
    for (std::size_t i = 0; i < ropes.size(); ++i) ropes[i] = team->ropes[i].get();
    scene.ticks(60);
  }

  int corners() const {
    int n = 0;
    for (const TeamRope* r : ropes) n += static_cast<int>(r->corners().size());
    return n;
  }
};

void rope_tick(benchmark::State& state, bool bent) {
  RopeWall wall(bent);
  const auto dt = static_cast<float>(wall.scene.dt());
  for (auto _ : state)
    for (TeamRope* r : wall.ropes) r->simulate(dt);
  state.counters["corners"] = wall.corners();
}

void rope_tubes(benchmark::State& state, bool bent) {
  RopeWall wall(bent);
  for (auto _ : state)
    for (TeamRope* r : wall.ropes) r->redraw();
  state.counters["vertices"] = static_cast<double>(wall.ropes[0]->tube()->mesh()->arrays().positions.size());
}

void BM_ThreeRopesTick_Straight(benchmark::State& state) { rope_tick(state, false); }
void BM_ThreeRopesTick_BentOverLedges(benchmark::State& state) { rope_tick(state, true); }
void BM_ThreeRopesTubes_Straight(benchmark::State& state) { rope_tubes(state, false); }
void BM_ThreeRopesTubes_BentOverLedges(benchmark::State& state) { rope_tubes(state, true); }
BENCHMARK(BM_ThreeRopesTick_Straight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeRopesTick_BentOverLedges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeRopesTubes_Straight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeRopesTubes_BentOverLedges)->Unit(benchmark::kMicrosecond);

}  // namespace
