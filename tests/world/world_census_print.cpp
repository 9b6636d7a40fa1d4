// Builds the world once in a fresh tree and prints its census: run twice as two processes, the
// two outputs must match (no order may depend on addresses, the clock or the environment).
#include <cstdio>
#include <memory>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "world/level_builder.h"
#include "world/world_census.h"

int main() {
  eng::SceneTree tree;
  tree.add_service(std::make_unique<eng::PhysicsWorld>());
  auto* world = tree.root()->make_child<tez::LevelBuilder>();
  std::fputs(tez::WorldCensus::of(*world).text().c_str(), stdout);
  return 0;
}
