// Kinematic bodies: a pose written in the fixed-rate update is seen by queries in the same
// tick, its velocity comes from its last two poses, and it carries what rests on it.
#include "engine/physics/kinematic_body.h"

#include "engine/physics/rigid_body.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

class KinematicBodyTest : public PhysicsFixture {};

// A mechanism: moves its platform every tick, then probes it straight away.
class Lift : public Node3D {
 public:
  Lift(KinematicBody* platform, PhysicsWorld* world) : Node3D("Lift"), _platform(platform), _world(world) {
    set_physics_process(true);
  }
  std::optional<RayHit> seen;
  float x = 0.0f;

 protected:
  void _physics_process(double dt) override {
    x += 1.5f * static_cast<float>(dt);
    _platform->set_position(Vector3(x, 0, 0));
    seen = _world->intersect_ray(Vector3(x + 1.9f, 5, 0), Vector3(x + 1.9f, -5, 0), {.mask = MECHANISMS});
  }

 private:
  KinematicBody* _platform;
  PhysicsWorld* _world;
};

TEST_F(KinematicBodyTest, NewPoseIsSeenInTheSameTickAndGivesItsVelocity) {
  auto* platform = add<KinematicBody>(Shape::box(Vector3(4, 0.5f, 4)), Vector3(0), MECHANISMS, 0);
  auto* lift = tree.root()->make_child<Lift>(platform, world);
  for (int i = 0; i < 30; ++i) {
    tree.tick();
    // The probe at the platform's new far edge hits it; at the old pose it would miss.
    ASSERT_TRUE(lift->seen) << i;
    EXPECT_EQ(lift->seen->body, platform);
  }
  EXPECT_NEAR(glm::length(platform->linear_velocity() - Vector3(1.5f, 0, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(platform->velocity_at(Vector3(lift->x, 3, 0)) - Vector3(1.5f, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(KinematicBodyTest, CarriesARigidBodyRestingOnIt) {
  auto* platform = add<KinematicBody>(Shape::box(Vector3(4, 0.5f, 4)), Vector3(0), MECHANISMS, 0);
  auto* crate = add<RigidBody>(Shape::box(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0, 0.5f, 0), HOLDS, MECHANISMS);
  ticks(10);
  tree.root()->make_child<Lift>(platform, world);
  ticks(60);
  EXPECT_NEAR(crate->global_position().x, 1.5f, 0.1f);
  EXPECT_NEAR(crate->global_position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace physics_test
