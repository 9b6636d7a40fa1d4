// Cost of the touch assistant's work in one physics tick on a wall of 3,000 holds: the target
// search around the shoulders (a sphere query and one line-of-sight ray per surviving hold),
// for a climber on the wall with the stick pointing up, with and without an auto step.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/difficulty.h"
#include "player/climber.h"
#include "player/input/touch_input.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace {

using eng::Vector3;
using tez::Climber;
using tez::ClimbInputFrame;
using tez::TouchInput;

constexpr float kFace = tez::test::HoldWall::FACE_Z;  // the wall's face, looking along +z

struct Wall {
  tez::test::PhysicsScene scene;
  Climber* climber = nullptr;
  TouchInput touch;

  Wall() {
    tez::Difficulty::set_level_raw(tez::Difficulty::EASY);
    tez::test::HoldWall::hold_face(scene.root());
    auto made = std::make_unique<Climber>();
    made->config.gravity_scale = 0.0f;
    made->set_position(Vector3(0.0f, 6.0f, kFace + 0.6f));
    climber = scene.root()->add_child(std::move(made));
    touch.climber = climber;
    // Both hands on the wall.
    touch.press(TouchInput::LEFT);
    touch.press(TouchInput::RIGHT);
    for (int t = 0; t < 60; ++t) {
      climber->push_input(touch.process(ClimbInputFrame()));
      scene.ticks(1);
    }
    touch.release(TouchInput::LEFT);
    touch.release(TouchInput::RIGHT);
    touch.stick = eng::Vector2(0.0f, 0.8f);
  }
  ~Wall() { tez::Difficulty::set_level_raw(tez::Difficulty::AUTOMATIC); }
};

void BM_TouchProcessOnTheWall(benchmark::State& state) {
  Wall wall;
  for (auto _ : state) benchmark::DoNotOptimize(wall.touch.process(ClimbInputFrame()));
  state.counters["gripped"] = wall.climber->get_gripped_count();
}
BENCHMARK(BM_TouchProcessOnTheWall);

void BM_TouchSearchOnTheWall(benchmark::State& state) {
  Wall wall;
  const Vector3 up(0.0f, 1.0f, 0.0f);
  for (auto _ : state) benchmark::DoNotOptimize(wall.touch._find(up, 1.45f, true));
}
BENCHMARK(BM_TouchSearchOnTheWall);

void BM_TouchDynoSearchOnTheWall(benchmark::State& state) {
  Wall wall;
  const Vector3 dir = glm::normalize(Vector3(0.0f, 0.75f, -0.65f));
  for (auto _ : state) benchmark::DoNotOptimize(wall.touch._find(dir, 3.2f, true));
}
BENCHMARK(BM_TouchDynoSearchOnTheWall);

}  // namespace
