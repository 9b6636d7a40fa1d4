// Layers and masks (the OR rule, run-time changes), following the node, shapes added late,
// scale folded into the shape.
#include "engine/physics/collision_object.h"

#include "engine/physics/debris_body.h"
#include "engine/physics/rigid_body.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

// Builds small scenes and checks them in two ways: ray queries, which must reflect a changed
// layer, pose or shape with no tick in between, and runs of ticks, after which a body's height
// shows what the solver did. The tests edit only the scene nodes, and the world has to pick the
// edits up by its next query or step. gtest makes a new fixture object per test, so each one
// starts with an empty tree and world and can rely on exact body counts.
class CollisionObjectTest : public PhysicsFixture {};

// One ball and floor pair. Layer and mask are bit sets: the pair should collide when ball_mask
// shares a bit with floor_layer, or floor_mask with ball_layer. One match is enough, so a mask of
// 0 on one side does not rule contact out.
struct FilterCase {
  const char* what;
  std::uint32_t ball_layer, ball_mask, floor_layer, floor_mask;
  bool collide;
};

// All pairs share one run, 5 m apart so that no ball can meet another pair's box. A ball that
// lands rests at 0.5 (box top) + 0.25 (radius) = 0.75. One that passes through falls nearly 5 m in
// the 60 ticks, far below the -1 limit.
TEST_F(CollisionObjectTest, OrRuleDecidesWhetherABallLandsOnTheFloor) {
  const FilterCase cases[] = {
      {"ball mask sees floor layer", PLAYER, ENVIRONMENT, ENVIRONMENT, 0, true},
      {"floor mask sees ball layer", PLAYER, 0, ENVIRONMENT, PLAYER, true},
      {"both see each other", PLAYER, ENVIRONMENT, ENVIRONMENT, PLAYER, true},
      {"neither sees the other", PLAYER, HOLDS, ENVIRONMENT, MECHANISMS, false},
      {"debris on no layer still hits the environment", 0, ENVIRONMENT, ENVIRONMENT, 0, true},
      {"debris on no layer misses a holds-only mask", 0, ENVIRONMENT, HOLDS, 0, false},
  };
  float x = 0.0f;
  std::vector<std::pair<const FilterCase*, RigidBody*>> balls;
  for (const FilterCase& c : cases) {
    add<StaticBody>(Shape::box(Vector3(1, 1, 1)), Vector3(x, 0, 0), c.floor_layer, c.floor_mask);
    balls.push_back({&c, add<RigidBody>(Shape::sphere(0.25f), Vector3(x, 1.0f, 0), c.ball_layer, c.ball_mask)});
    x += 5.0f;
  }
  ticks(60);
  for (auto& [c, ball] : balls) {
    const float y = ball->global_position().y;
    if (c->collide)
      EXPECT_NEAR(y, 0.75f, 0.03f) << c->what;
    else
      EXPECT_LT(y, -1.0f) << c->what;
  }
}

TEST_F(CollisionObjectTest, QueriesTestOnlyTheirMaskAgainstTheBodyLayer) {
  // A hold with no mask is still found by a query on its layer.
  auto* hold = add<StaticBody>(Shape::box(Vector3(1, 1, 1)), Vector3(0, 0, 0), HOLDS, 0);
  // Only the query mask against the body's layer counts here: HOLDS & HOLDS is non-zero, so the
  // hold's own mask of 0 does not matter. The OR rule applies to pairs of bodies, not to queries.
  auto hit = world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), {.mask = HOLDS});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, hold);
  EXPECT_EQ(hit->body_id, hold->object_id());
  EXPECT_FALSE(world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), {.mask = ENVIRONMENT}));
}

TEST_F(CollisionObjectTest, LayerChangesTakeEffectAtRunTime) {
  auto* floor_body = floor(ENVIRONMENT, 0);
  auto* ball = add<RigidBody>(Shape::sphere(0.25f), Vector3(0, 0.5f, 0), PLAYER, ENVIRONMENT);
  ticks(30);
  EXPECT_NEAR(ball->global_position().y, 0.25f, 0.03f);
  // Queries see the new layer at once, the solver from the next step on (pair already found).
  floor_body->set_collision_layer(HOLDS);
  EXPECT_FALSE(world->intersect_ray(Vector3(0, 5, 3), Vector3(0, -5, 3), {.mask = ENVIRONMENT}));
  // The margin is thin. Velocity is updated before position, so 30 ticks drop the ball 9.8 / 3600
  // * (30 * 31 / 2), about 1.27 m, from 0.25 to about -1.02. One tick of lingering contact would
  // leave it above -1.
  ticks(30);
  EXPECT_LT(ball->global_position().y, -1.0f);
  // And back: the ball's own mask change makes it land on a second floor.
  add<StaticBody>(Shape::box(Vector3(20, 1, 20)), Vector3(0, -20.5f, 0), HOLDS, 0);
  ball->set_collision_mask(HOLDS);
  // The first floor is on HOLDS too by now, and the ball at about -1.02 still overlaps its
  // underside at -1. Moving the ball before the next tick keeps the new mask from acting there.
  ball->set_global_position(Vector3(0, -19.0f, 0));
  // The ball still has its falling speed of almost 5 m/s; clearing it gives a plain 0.75 m drop
  // onto the second floor, whose top is at -20.
  ball->set_linear_velocity(Vector3(0.0f));
  ticks(60);
  EXPECT_NEAR(ball->global_position().y, -19.75f, 0.03f);
}

TEST_F(CollisionObjectTest, StaticBodiesFollowTheirNodeAndParentsBeforeTheNextQuery) {
  auto* carrier = tree.root()->make_child<Node3D>("Carrier");
  auto* hold = add<StaticBody>(Shape::box(Vector3(1, 1, 1)), Vector3(0, 0, 0), HOLDS, 0, carrier);
  const QueryParams q{.mask = HOLDS};
  ASSERT_TRUE(world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), q));
  // No tick runs in this test, so each query has to bring the body's pose up to date itself, even
  // when only an ancestor moved.
  carrier->set_position(Vector3(10, 0, 0));
  EXPECT_FALSE(world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), q));
  auto hit = world->intersect_ray(Vector3(10, 5, 0), Vector3(10, -5, 0), q);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 0.5f, 1e-4f);
  // Moving again in the same tick, by the body itself this time.
  hold->set_position(Vector3(0, 2, 0));
  // The local offset adds to the carrier's: the hold is now at (10, 2, 0) and its top at 2 + 0.5 =
  // 2.5.
  hit = world->intersect_ray(Vector3(10, 5, 0), Vector3(10, -5, 0), q);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 2.5f, 1e-4f);
}

TEST_F(CollisionObjectTest, ScaleIsFoldedIntoTheShape) {
  auto* body = add<StaticBody>(Shape::box(Vector3(1, 1, 1)), Vector3(0, 0, 0), HOLDS, 0);
  body->set_transform(Transform3D(Basis(Vector3(0, 1, 0), 0.5f).scaled_local(Vector3(4, 1, 1)), Vector3(0)));
  // The box is 4 m long along its own x, turned 0.5 rad about y.
  const Vector3 end = Basis(Vector3(0, 1, 0), 0.5f).xform(Vector3(1.9f, 0, 0));
  // Scaled by 4, the box reaches 2 m from its centre along its turned x axis. The probes at 1.9 m
  // and 2.1 m therefore bracket its end and catch a lost scale as well as one applied along the
  // wrong axis.
  auto hit = world->intersect_ray(end + Vector3(0, 5, 0), end - Vector3(0, 5, 0), {.mask = HOLDS});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 0.5f, 1e-4f);
  const Vector3 past = Basis(Vector3(0, 1, 0), 0.5f).xform(Vector3(2.1f, 0, 0));
  EXPECT_FALSE(world->intersect_ray(past + Vector3(0, 5, 0), past - Vector3(0, 5, 0), {.mask = HOLDS}));
}

TEST_F(CollisionObjectTest, ShapesAddedMovedAndRemovedAfterTheBodyEntered) {
  auto* body = tree.root()->make_child<StaticBody>("Hold");
  body->set_collision_layer(HOLDS);
  const QueryParams q{.mask = HOLDS};
  // A body without shapes gives queries nothing to hit; it becomes visible with its first shape,
  // again without a tick.
  EXPECT_FALSE(world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), q));
  auto* shape = body->make_child<CollisionShape>("Shape", Shape::box(Vector3(1, 1, 1)));
  auto hit = world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), q);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, body);
  EXPECT_EQ(body->first_shape(), shape);
  // A second shape with its own place inside the body.
  auto* second = body->make_child<CollisionShape>("Second", Shape::sphere(0.5f));
  second->set_position(Vector3(3, 0, 0));
  hit = world->intersect_ray(Vector3(3, 5, 0), Vector3(3, -5, 0), q);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 0.5f, 1e-3f);
  second->set_position(Vector3(3, 1, 0));
  hit = world->intersect_ray(Vector3(3, 5, 0), Vector3(3, -5, 0), q);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 1.5f, 1e-3f);
  body->remove_child(shape);
  // The remaining sphere spans x 2.5 to 3.5, so a hit at x = 0 could only come from the removed
  // box.
  EXPECT_FALSE(world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), q));
  EXPECT_EQ(body->shapes().size(), 1u);
}

TEST_F(CollisionObjectTest, BodiesOutsideAPhysicsTreeDoNothing) {
  // This tree gets no PhysicsWorld service, unlike the fixture's. The body must still enter and
  // tick, just without a world or a physics body.
  SceneTree bare;
  auto* body = bare.root()->make_child<StaticBody>("Lone");
  body->make_child<CollisionShape>("Shape", Shape::box(Vector3(1, 1, 1)));
  bare.tick();
  EXPECT_EQ(body->physics_world(), nullptr);
  EXPECT_FALSE(body->has_physics_body());
}

TEST_F(CollisionObjectTest, DebrisFliesWithItsStartVelocityAndFreesItself) {
  floor(ENVIRONMENT, 0);
  // Built by hand because add() default-constructs its body. The velocities are set before the
  // node enters the tree, so they must survive until its physics body exists.
  auto debris = std::make_unique<DebrisBody>(0.5);
  debris->set_collision_layer(0);
  debris->set_collision_mask(ENVIRONMENT);
  debris->set_position(Vector3(0, 2, 0));
  debris->set_linear_velocity(Vector3(3, 0, 0));
  debris->set_angular_velocity(Vector3(0, 0, 5));
  debris->make_child<CollisionShape>("Shape", Shape::box(Vector3(0.3f, 0.3f, 0.3f)));
  auto* d = tree.root()->add_child(std::move(debris));
  // The handle can be asked after the body is gone; the raw pointer d is used only while the
  // debris still lives.
  const Handle<DebrisBody> h(d);
  tree.tick();
  // One tick at 3 m/s moves it 3 / 60 = 0.05 m, just over the limit.
  EXPECT_GT(d->global_position().x, 0.04f);
  EXPECT_GT(glm::length(d->angular_velocity()), 4.0f);
  ticks(40);
  // 41 ticks, about 0.68 s, have passed, more than the 0.5 given to the constructor. Only the
  // floor may remain, both in the world's count and among the Bullet objects.
  EXPECT_FALSE(h.is_valid());
  EXPECT_EQ(world->body_count(), 1u);
  EXPECT_EQ(world->bullet_object_count(), 1u);
}

}  // namespace
}  // namespace physics_test
