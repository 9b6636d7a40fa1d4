// A facility attached to a scene tree (physics world, renderer, audio, input) that takes its
// turn in every tick and frame. Services run in the order they were added.
#pragma once

namespace eng {

class SceneTree;

class TreeService {
 public:
  virtual ~TreeService() = default;
  // Tick step 1: input events polled and routed.
  virtual void on_tick_input(SceneTree& /*tree*/, double /*dt*/) {}
  // Tick step 2: before the fixed-rate updates (rigid bodies' integration callbacks).
  virtual void on_tick_begin(SceneTree& /*tree*/, double /*dt*/) {}
  // Tick step 4: after the fixed-rate updates (the physics step, trigger events).
  virtual void on_tick_end(SceneTree& /*tree*/, double /*dt*/) {}
  // Per rendered frame, after per-frame callbacks and tweens (drawing, audio listener).
  virtual void on_frame(SceneTree& /*tree*/, double /*dt*/) {}
  // The tree is being destroyed; nodes are still alive.
  virtual void on_tree_shutdown(SceneTree& /*tree*/) {}
};

}  // namespace eng
