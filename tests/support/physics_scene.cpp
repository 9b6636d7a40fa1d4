/*
 * Registers a physics world as a tree service and advances the tree tick by tick.
 */
#include "tests/support/physics_scene.h"

namespace tez::test {

PhysicsScene::PhysicsScene() { world = tree.add_service(std::make_unique<eng::PhysicsWorld>()); }

void PhysicsScene::ticks(int n) {
  for (int i = 0; i < n; ++i) tree.tick();
}

}  // namespace tez::test
