// Cost of one physics tick with four climbers hanging and moving on a wall of 3,000 holds:
// their integration steps (aim, grip search, probes, locomotion, arm ropes, fatigue, loads)
// and the physics step.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include "player/climber.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace {

using eng::Vector3;
using tez::Climber;
using tez::ClimbInputFrame;

constexpr float kFace = tez::test::HoldWall::FACE_Z;  // the wall's face, looking along +z

struct Wall {
  tez::test::PhysicsScene scene;
  std::array<Climber*, 4> climbers{};
  int tick = 0;
  int put_back = 0;

  Wall() {
    tez::test::HoldWall::hold_face(scene.root());
    for (int i = 0; i < 4; ++i) {
      auto made = std::make_unique<Climber>();
      made->set_position(start(i));
      climbers[static_cast<std::size_t>(i)] = scene.root()->add_child(std::move(made));
    }
    // Grab on and settle.
    for (int t = 0; t < 60; ++t) step();
  }

  // Each climber keeps both hands on, lets one go in turn and reaches for the hold beside it,
  // while the stick swings it from side to side.
  ClimbInputFrame frame_for(int i) const {
    const Climber* c = climbers[static_cast<std::size_t>(i)];
    const Vector3 p = c->global_position();
    const int phase = (tick / 40 + i) % 4;
    ClimbInputFrame f;
    f.look_origin = p + Vector3(0, 1.0f, 3.0f);
    const float side = phase < 2 ? 0.4f : -0.4f;
    f.look_dir = Vector3(p.x + side, p.y + 0.2f, kFace) - f.look_origin;
    f.grab_left = !(phase == 0 && tick % 40 < 10);
    f.grab_right = !(phase == 2 && tick % 40 < 10);
    f.move_world = Vector3(phase < 2 ? 1.0f : -1.0f, 0, 0);
    f.pull = false;
    return f;
  }

  static Vector3 start(int i) { return Vector3(-6.0f + 4.0f * i, 5.0f, kFace + 0.35f); }

  void step() {
    for (int i = 0; i < 4; ++i) {
      Climber* c = climbers[static_cast<std::size_t>(i)];
      // One that fell off (or drifted far) is put back on the wall, so the load stays the same.
      const Vector3 p = c->global_position();
      if ((p.y < 2.0f || p.y > 15.0f || std::abs(p.x - start(i).x) > 3.0f) && !c->is_teleporting())
      {
        c->teleport(start(i), 0.0f);
        ++put_back;
      }
      c->push_input(frame_for(i));
    }
    scene.ticks(1);
    ++tick;
  }
};

void BM_ClimbersTick(benchmark::State& state) {
  Wall wall;
  for (auto _ : state) wall.step();
  int gripping = 0;
  float height = 0.0f;
  for (const Climber* c : wall.climbers) {
    gripping += c->get_gripped_count();
    height += c->global_position().y / 4.0f;
  }
  // At the end: hands gripping (of 8) and the climbers' mean height (they hang near 5 m).
  state.counters["put_back"] = static_cast<double>(wall.put_back);
  state.counters["hands_gripping"] = gripping;
  state.counters["mean_height"] = height;
}
BENCHMARK(BM_ClimbersTick)->Unit(benchmark::kMicrosecond);

}  // namespace
