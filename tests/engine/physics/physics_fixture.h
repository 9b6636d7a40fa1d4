// A scene tree with a physics world, and small builders for bodies with one shape.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body.h"
#include "engine/scene/scene_tree.h"

namespace physics_test {

using namespace eng;

constexpr std::uint32_t PLAYER = 1, ENVIRONMENT = 2, HOLDS = 4, MECHANISMS = 8, TRIGGERS = 32;

class PhysicsFixture : public ::testing::Test {
 protected:
  SceneTree tree;
  PhysicsWorld* world = tree.add_service(std::make_unique<PhysicsWorld>());

  // A body of type T with one shape, at pos, under parent (the root by default).
  template <class T>
  T* add(const Shape& shape, const Vector3& pos, std::uint32_t layer = 1, std::uint32_t mask = 1,
         Node* parent = nullptr) {
    auto body = std::make_unique<T>();
    body->set_position(pos);
    body->set_collision_layer(layer);
    body->set_collision_mask(mask);
    body->add_child(std::make_unique<CollisionShape>("Shape", shape));
    return (parent ? parent : tree.root())->add_child(std::move(body));
  }

  StaticBody* floor(std::uint32_t layer = ENVIRONMENT, std::uint32_t mask = 0) {
    return add<StaticBody>(Shape::box(Vector3(20, 1, 20)), Vector3(0, -0.5f, 0), layer, mask);
  }

  void ticks(int n) {
    for (int i = 0; i < n; ++i) tree.tick();
  }
};

}  // namespace physics_test
