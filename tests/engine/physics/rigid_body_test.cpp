// Rigid bodies: the integration callback (its state, exact motion, queries from inside it),
// engine gravity with a scale, damping.
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// Runs rigid bodies for a known number of 1/60 s ticks and compares pose and velocity with
// hand-computed motion. In each tick the integration callback runs first and may rewrite the
// body's state; the solver then adds gravity and moves the body by the resulting velocity. The
// tests lean on that order to predict a single tick as well as a whole second. Values set on the
// node between ticks must reach the callback and the solver in the next one.
class RigidBodyTest : public PhysicsFixture {
 protected:
  RigidBody* capsule(const Vector3& pos) {
    auto* b = add<RigidBody>(Shape::capsule(0.25f, 1.2f), pos, PLAYER, ENVIRONMENT);
    b->set_mass(55.0f);
    b->set_lock_rotation(true);
    b->set_ccd_enabled(true);
    b->set_friction(0.0f);
    return b;
  }
};

TEST_F(RigidBodyTest, IntegrationCallbackBodyMovesExactlyVelocityTimesTime) {
  // Engine gravity stays on; the callback cancels it the way the climber does.
  auto* b = capsule(Vector3(1, 5, 2));
  b->set_gravity_scale(1.5f);
  const Vector3 v(2.0f, 0.5f, -1.0f);
  int calls = 0;
  b->set_integrate_callback([&](PhysicsWorld& w, BodyState& s, double dt) {
    ++calls;
    EXPECT_EQ(&w, world);
    EXPECT_NEAR(glm::length(s.total_gravity - Vector3(0, -9.8f * 1.5f, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(s.inverse_mass, 1.0f / 55.0f, 1e-7f);
    // The solver adds total_gravity * dt after the callback, so taking it off first leaves exactly
    // v for the move. With scale 1.5 gravity is -14.7, so y is set to 0.5 + 0.245 = 0.745 and
    // comes back to 0.5.
    s.linear_velocity = v - s.total_gravity * static_cast<float>(dt);
  });
  ticks(60);
  EXPECT_EQ(calls, 60);
  const Vector3 moved = b->global_position() - Vector3(1, 5, 2);
  // 60 ticks make one second, so the distance moved equals v itself.
  EXPECT_NEAR(glm::length(moved - v), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(b->linear_velocity() - v), 0.0f, 1e-4f);
}

TEST_F(RigidBodyTest, PoseAndVelocitySetInTheCallbackStartTheSolverStep) {
  auto* b = capsule(Vector3(0, 5, 0));
  b->set_use_gravity(false);
  // Only the first call rewrites the state. Later calls leave it alone, so the values set from
  // outside show up in the result.
  bool teleport = true;
  b->set_integrate_callback([&](PhysicsWorld&, BodyState& s, double) {
    EXPECT_EQ(s.total_gravity, Vector3(0.0f));
    if (!teleport) return;
    teleport = false;
    s.transform.origin = Vector3(10, 3, 0);
    s.linear_velocity = Vector3(0, 0, 6);
  });
  tree.tick();
  // The new pose is the start of the same step: 6 m/s for 1/60 s adds 0.1 to z.
  EXPECT_NEAR(glm::length(b->global_position() - Vector3(10, 3, 0.1f)), 0.0f, 1e-5f);
  // Velocity set by others between two steps (step 3) is the next starting state too.
  b->set_linear_velocity(Vector3(-6, 0, 0));
  tree.tick();
  // The x velocity replaces the old one completely: x goes from 10 to 9.9 and z stays at 0.1.
  EXPECT_NEAR(glm::length(b->global_position() - Vector3(9.9f, 3, 0.1f)), 0.0f, 1e-5f);
  // So is a pose the game writes on the node.
  b->set_global_position(Vector3(0, 1, 0));
  // Without this the body would still move at -6 m/s and end the tick 0.1 m away from the pose
  // just written.
  b->set_linear_velocity(Vector3(0.0f));
  tree.tick();
  EXPECT_NEAR(glm::length(b->global_position() - Vector3(0, 1, 0)), 0.0f, 1e-5f);
}

TEST_F(RigidBodyTest, QueriesFromInsideTheCallbackSeeTheWorldButNotTheBody) {
  floor(ENVIRONMENT, 0);
  auto* b = capsule(Vector3(0, 3, 0));
  b->set_use_gravity(false);
  const std::array<ObjectId, 1> self{b->object_id()};
  std::optional<RestContact> ground;
  std::optional<RayHit> down;
  b->set_integrate_callback([&](PhysicsWorld& w, BodyState& s, double) {
    const Vector3 c = s.transform.origin;
    // The mask includes PLAYER, the capsule's own layer, so the exclusion list is what names the
    // body as one to ignore.
    down = w.intersect_ray(c, c - Vector3(0, 10, 0), {.mask = ENVIRONMENT | PLAYER, .exclude = self});
    ground = w.rest_contact(c - Vector3(0, 0.4675f, 0), 0.2125f, {.mask = ENVIRONMENT, .exclude = self});
    s.linear_velocity = Vector3(0, -3, 0);
  });
  tree.tick();
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->position.y, 0.0f, 1e-4f);
  // After one call the probe's lowest point is at 3 - 0.4675 - 0.2125 = 2.32, far above the floor.
  EXPECT_FALSE(ground);
  // At 3 m/s the capsule covers the 2.4 m under it in 48 ticks, so it has landed well before these
  // end. ground and down hold the results of the last callback.
  ticks(60);
  // Standing on the floor now: the probe sphere reaches 8 cm below the capsule.
  EXPECT_NEAR(b->global_position().y, 0.6f, 0.02f);
  ASSERT_TRUE(ground);
  EXPECT_NEAR(ground->normal.y, 1.0f, 1e-4f);
}

TEST_F(RigidBodyTest, DampingAndGravityScale) {
  auto* damped = add<RigidBody>(Shape::sphere(0.2f), Vector3(0, 0, 0), PLAYER, 0);
  damped->set_use_gravity(false);
  damped->set_linear_damp(3.0f);
  damped->set_linear_velocity(Vector3(10, 0, 0));
  auto* falling = add<RigidBody>(Shape::sphere(0.2f), Vector3(5, 0, 0), PLAYER, 0);
  falling->set_gravity_scale(0.5f);
  tree.tick();
  // Damping is a linear factor per tick, 1 - 3/60 = 0.95, giving 9.5. An exponential decay would
  // give about 9.512 and fail the tolerance.
  EXPECT_NEAR(damped->linear_velocity().x, 10.0f * (1.0f - 3.0f / 60.0f), 1e-4f);
  EXPECT_NEAR(falling->linear_velocity().y, -9.8f * 0.5f / 60.0f, 1e-5f);
  EXPECT_EQ(falling->world_gravity(), Vector3(0, -9.8f, 0));
  world->set_gravity(Vector3(0, -2, 0));
  // total_gravity() is the world's gravity times the body's scale, -2 * 0.5 = -1, and follows the
  // change without a tick.
  EXPECT_EQ(falling->total_gravity(), Vector3(0, -1, 0));
}

TEST_F(RigidBodyTest, LockedRotationStaysUprightOverALedgeAndFreeRotationTips) {
  struct Case {
    bool locked;
    bool tips;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    // Each case gets its own tree and world, so the box from the first run cannot disturb the
    // second.
    SceneTree t;
    t.add_service(std::make_unique<PhysicsWorld>());
    auto ledge = std::make_unique<StaticBody>();
    ledge->set_position(Vector3(-2, -0.5f, 0));
    ledge->set_collision_layer(ENVIRONMENT);
    ledge->add_child(std::make_unique<CollisionShape>("Shape", Shape::box(Vector3(4, 1, 4))));
    t.root()->add_child(std::move(ledge));
    // Mostly beyond the ledge's edge at x = 0.
    auto box = std::make_unique<RigidBody>();
    // The box spans x -0.15 to 0.85, so its centre of mass is past the edge while a 0.15 m strip
    // still lands on the ledge. Free, it must tip; locked, that strip may carry it but not turn
    // it.
    box->set_position(Vector3(0.35f, 0.55f, 0));
    box->set_collision_mask(ENVIRONMENT);
    box->add_child(std::make_unique<CollisionShape>("Shape", Shape::box(Vector3(1, 1, 1))));
    box->set_lock_rotation(c.locked);
    RigidBody* b = t.root()->add_child(std::move(box));
    for (int i = 0; i < 45; ++i) t.tick();
    // Tilt is the angle between the box's up axis and the world's. The clamp matters for the
    // upright box: rounding could push y just above 1, where acos returns NaN.
    const float tilt = std::acos(std::clamp(b->global_transform().basis.xform(Vector3(0, 1, 0)).y, -1.0f, 1.0f));
    if (c.tips) {
      EXPECT_GT(tilt, 0.3f) << "free rotation";
    } else {
      EXPECT_LT(tilt, 1e-4f) << "locked rotation";
    }
  }
}

TEST_F(RigidBodyTest, BounceAndNeverSleeping) {
  // Bounce combines by product: the floor's and the ball's.
  StaticBody* ground = floor(ENVIRONMENT, 0);
  // The product needs both sides: lively gets 1.0 * 0.9 = 0.9, while a bounce left at 0 on the
  // floor would stop both balls.
  ground->set_bounce(1.0f);
  auto* dead = add<RigidBody>(Shape::sphere(0.2f), Vector3(0, 1.2f, 0), PLAYER, ENVIRONMENT);
  auto* lively = add<RigidBody>(Shape::sphere(0.2f), Vector3(3, 1.2f, 0), PLAYER, ENVIRONMENT);
  lively->set_bounce(0.9f);
  float dead_peak = 0.0f, lively_peak = 0.0f;
  bool dead_landed = false, lively_landed = false;
  for (int i = 0; i < 90; ++i) {
    tree.tick();
    dead_landed |= dead->global_position().y < 0.25f;
    lively_landed |= lively->global_position().y < 0.25f;
    // Peaks count only after the first landing; otherwise the start height of 1.2 would be taken
    // as the rebound.
    if (dead_landed) dead_peak = std::max(dead_peak, dead->global_position().y);
    if (lively_landed) lively_peak = std::max(lively_peak, lively->global_position().y);
  }
  ASSERT_TRUE(dead_landed && lively_landed);
  EXPECT_LT(dead_peak, 0.3f);
  // After a 1 m drop, a bounce of 0.9 returns about 0.81 of the height, so the centre peaks near
  // 1.0.
  EXPECT_GT(lively_peak, 0.6f);
  // Resting for far longer than Bullet's sleep delay, the ball still falls once the floor goes.
  ticks(240);
  EXPECT_NEAR(dead->global_position().y, 0.2f, 0.02f);
  tree.root()->remove_child(ground);
  ticks(30);
  EXPECT_LT(dead->global_position().y, -0.5f);
}

}  // namespace
}  // namespace physics_test
