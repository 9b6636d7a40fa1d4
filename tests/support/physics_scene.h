// A scene tree with a physics world, stepped by hand: the fixture of tests that need real
// bodies and queries.
#pragma once

#include <memory>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"

namespace tez::test {

class PhysicsScene {
 public:
  PhysicsScene();

  eng::SceneTree tree;
  eng::PhysicsWorld* world = nullptr;

  eng::Node* root() const { return tree.root(); }
  // Full ticks (input, integration, fixed-rate updates, physics step) at the tree's rate.
  void ticks(int n);
  double dt() const { return tree.physics_dt(); }
};

}  // namespace tez::test
