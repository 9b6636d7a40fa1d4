/*
 * Drives tweens and timers by hand, passing chosen time steps to the scene tree and checking the
 * values they write. A tween is a queue of steps: each starts when the one before is finished,
 * parallel tracks share a step, and the tree advances them on every frame.
 */
#include "engine/scene/tween.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"

namespace {

using eng::SceneTree;
using eng::Tween;

TEST(Tween, SequentialStepsCarryLeftoverTime) {
  SceneTree tree;
  double a = 0, b = 0;
  bool done = false;
  auto t = tree.create_tween();
  t->tween_method([&](double v) { a = v; }, 0.0, 10.0, 1.0);
  t->tween_method([&](double v) { b = v; }, 0.0, 1.0, 1.0);
  t->finished.connect([&] { done = true; });
  tree.frame(0.5);
  EXPECT_DOUBLE_EQ(a, 5.0);
  EXPECT_DOUBLE_EQ(b, 0.0);
  // 0.5 + 0.75 = 1.25 s in total. The first step uses 1 s, and the remaining 0.25 s goes to the
  // second within the same frame.
  tree.frame(0.75);  // 0.25 s into the second step
  EXPECT_DOUBLE_EQ(a, 10.0);
  EXPECT_DOUBLE_EQ(b, 0.25);
  tree.frame(0.75);
  EXPECT_DOUBLE_EQ(b, 1.0);
  EXPECT_TRUE(done);
  EXPECT_FALSE(t->is_running());
}

TEST(Tween, ParallelTracksDelayAndCallback) {
  SceneTree tree;
  double a = 0, b = 0;
  int calls = 0;
  auto t = tree.create_tween();
  t->set_parallel(true);
  t->tween_method([&](double v) { a = v; }, 0.0, 1.0, 1.0);
  t->tween_method([&](double v) { b = v; }, 0.0, 1.0, 1.0).delay(0.5);
  t->set_parallel(false);
  // The callback forms a step of its own after the parallel pair, so it waits for the slower
  // track, which ends at 0.5 + 1.0 = 1.5 s.
  t->chain().tween_callback([&] { ++calls; });
  tree.frame(0.75);
  EXPECT_DOUBLE_EQ(a, 0.75);
  EXPECT_DOUBLE_EQ(b, 0.25);
  // Now at 1.25 s: a is finished, b has run for 0.75 s.
  tree.frame(0.5);
  EXPECT_EQ(calls, 0);  // b still runs
  tree.frame(0.5);
  EXPECT_EQ(calls, 1);
}

TEST(Tween, EasingEndsAndBackOvershoots) {
  using T = Tween::Trans;
  using E = Tween::Ease;
  for (T tr : {T::LINEAR, T::SINE, T::QUAD, T::CUBIC, T::EXPO, T::CIRC, T::BACK, T::ELASTIC, T::BOUNCE})
    for (E e : {E::IN, E::OUT, E::IN_OUT, E::OUT_IN}) {
      EXPECT_NEAR(Tween::ease_value(tr, e, 0.0), 0.0, 1e-3);
      EXPECT_NEAR(Tween::ease_value(tr, e, 1.0), 1.0, 1e-3);
    }
  double peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Tween::ease_value(T::BACK, E::OUT, i / 100.0));
  EXPECT_GT(peak, 1.05);
  // Quadratic ease-out is 1 - (1 - t)^2, so halfway gives 1 - 0.25 = 0.75.
  EXPECT_NEAR(Tween::ease_value(T::QUAD, E::OUT, 0.5), 0.75, 1e-9);
}

TEST(Tween, BoundTweenDiesWithItsNodeAndPausesWithIt) {
  SceneTree tree;
  auto* n = tree.root()->make_child<eng::Node>("N");
  double v = 0;
  auto t = tree.create_tween(n);
  t->tween_method([&](double x) { v = x; }, 0.0, 1.0, 1.0);
  tree.set_paused(true);
  tree.frame(0.5);
  EXPECT_DOUBLE_EQ(v, 0.0);
  // A bound tween follows the pause rules of its node, so letting the node run always wakes the
  // tween although the tree is still paused.
  n->set_process_mode(eng::Node::ProcessMode::ALWAYS);
  tree.frame(0.5);
  EXPECT_DOUBLE_EQ(v, 0.5);
  tree.root()->remove_child(n).reset();
  tree.frame(0.25);
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_FALSE(t->is_valid());
  // Killing a tween that has already ended with its node must be harmless.
  t->kill();
}

TEST(SceneTreeTimer, FiresOnceAndRespectsPause) {
  SceneTree tree;
  int fired = 0;
  auto t = tree.create_timer(0.1, /*process_always=*/false);
  t->timeout.connect([&] { ++fired; });
  tree.set_paused(true);
  tree.frame(0.2);
  EXPECT_EQ(fired, 0);
  tree.set_paused(false);
  tree.frame(0.05);
  EXPECT_EQ(fired, 0);
  // 0.05 + 0.06 passes 0.1 s; the time spent paused did not count. The long frame after it shows
  // that the timer does not repeat.
  tree.frame(0.06);
  tree.frame(0.5);
  EXPECT_EQ(fired, 1);
  // Two physics steps long, less a hair so that rounding in the sum cannot push it to a third
  // tick.
  auto physics = tree.create_timer(2.0 / 60.0 - 1e-9, true, true);
  int ticks = 0;
  physics->timeout.connect([&] { ticks = static_cast<int>(tree.physics_frames()); });
  tree.tick();
  tree.tick();
  EXPECT_EQ(ticks, 1);  // fired during the second tick (frames counted after it)
}

}  // namespace
