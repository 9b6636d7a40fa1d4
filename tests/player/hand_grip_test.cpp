// One hand's record: the anchor kept in the held body's frame, surface values read at the grip
// (and every refresh on a dynamic surface), sliding, letting go and the fatigue reset.
#include "player/hand_grip.h"

#include <gtest/gtest.h>

#include "climber_fixture.h"
#include "coop/team_handle.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"

namespace tez::test {
namespace {

using eng::Vector3;

// Tolerance for values that went through a basis. Values that are merely copied are compared with
// EXPECT_EQ instead.
constexpr float kEps = 1e-4f;

class HandGripTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a body moved or removed in one test can't
  // affect the next.
  PhysicsScene scene;
};

TEST_F(HandGripTest, AttachStoresTheAnchorInTheBodysFrame) {
  auto* carrier = scene.root()->make_child<eng::Node3D>("Carrier");
  // The turn is about y and so leaves a vertical offset alone; only the scale acts on it. A grip
  // 0.2 above the hold's centre in the world is therefore 0.2 / 2 = 0.1 in the local frame.
  carrier->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), 0.5f).scaled_local(Vector3(2.0f)), Vector3(1, 2, 3)));
  Hold* hold = HoldWall::hold(carrier, Vector3(0.0f), Vector3(0.2f), Hold::Kind::CRIMP, Hold::Surface::SLIPPERY);
  HandGrip h(1);
  // A leftover slip from an earlier grip, set so that the check after attach shows it being
  // cleared.
  h.slip = 0.7f;
  const Vector3 point = hold->global_position() + Vector3(0, 0.2f, 0);
  h.attach(hold, point, Vector3(0, 1, 0), 0.9f);
  EXPECT_TRUE(h.is_gripped());
  EXPECT_TRUE(h.is_anchor_valid());
  EXPECT_EQ(h.slip, 0.0f);
  EXPECT_EQ(h.rope_length, 0.9f);
  EXPECT_VEC_NEAR(h.local_anchor, Vector3(0, 0.1f, 0), kEps);  // the carrier's scale of 2
  // The normal must stay a unit vector in the local frame, although the carrier's scale would
  // change the length of a plainly transformed one.
  EXPECT_NEAR(glm::length(h.local_normal), 1.0f, kEps);
  const SurfaceInfo info = hold->get_surface_info();
  EXPECT_EQ(h.surface, info.surface);
  EXPECT_EQ(h.surface_drain, info.drain);
  EXPECT_EQ(h.surface_slide, info.slide);
  EXPECT_EQ(h.surface_rest, info.rest);
  EXPECT_EQ(h.grip_multiplier, hold->get_grip_multiplier());

  carrier->set_position(Vector3(1, 2.5f, 3));
  // The carrier rose 0.5 over a refresh of 0.5 s, so the anchor velocity is 0.5 / 0.5 = 1 upwards.
  // Afterwards prev_anchor already equals the new anchor, so the motion of this step can be read
  // only from anchor_velocity.
  h.refresh(0.5f);
  EXPECT_VEC_NEAR(h.anchor_world, point + Vector3(0, 0.5f, 0), kEps);
  EXPECT_VEC_NEAR(h.anchor_velocity, Vector3(0, 1, 0), kEps);
  EXPECT_VEC_NEAR(h.prev_anchor, h.anchor_world, kEps);
  EXPECT_FLOAT_EQ(h.grip_time, 0.5f);
}

// A plain rock gets neutral values: multiplier and drain 1, no slide, rest allowed. A team handle
// grips better but also drains more, and gives no rest.
TEST_F(HandGripTest, BodiesWithoutTheGripContractAreSolidAndRestful) {
  auto* rock = HoldWall::rock(scene.root(), Vector3(0.0f), Vector3(1.0f));
  auto* handle = scene.root()->make_child<TeamHandle>();
  HandGrip plain, mate;
  plain.attach(rock, Vector3(0, 0.5f, 0), Vector3(0, 1, 0), 0.68f);
  EXPECT_EQ(plain.grip_multiplier, 1.0f);
  EXPECT_EQ(plain.surface, 0);
  EXPECT_EQ(plain.surface_drain, 1.0f);
  EXPECT_EQ(plain.surface_slide, 0.0f);
  EXPECT_TRUE(plain.surface_rest);
  mate.attach(handle, Vector3(0.0f), Vector3(0, 1, 0), 0.68f);
  EXPECT_FLOAT_EQ(mate.grip_multiplier, 1.15f);
  EXPECT_FLOAT_EQ(mate.surface_drain, 1.15f);
  EXPECT_FALSE(mate.surface_rest);
  // Neither slides.
  EXPECT_TRUE(plain.slide_along(Vector3(1, 0, 0), 0.1f));
  // The true result above means that the grip still holds, not that the anchor moved.
  EXPECT_VEC_NEAR(plain.local_anchor, Vector3(0, 0.5f, 0), kEps);
}

TEST_F(HandGripTest, ADynamicSurfaceIsReadAgainAtEveryRefresh) {
  Hold* board = HoldWall::hold(scene.root(), Vector3(0.0f));
  HandGrip h;
  h.attach(board, Vector3(0, 0.06f, 0), Vector3(0, 1, 0), 0.68f);
  // Without dynamic_surface the values read at attach stay in force, so this change goes unseen
  // until the flag is set below.
  board->surface = Hold::Surface::SLIPPERY;
  h.refresh(1.0f / 60.0f);
  EXPECT_EQ(h.surface, static_cast<int>(Hold::Surface::SOLID));
  board->dynamic_surface = true;
  h.refresh(1.0f / 60.0f);
  EXPECT_EQ(h.surface, static_cast<int>(Hold::Surface::SLIPPERY));
  EXPECT_EQ(h.surface_slide, board->get_surface_info().slide);
}

TEST_F(HandGripTest, SlidingTurnsTheDirectionIntoTheHoldsFrame) {
  // A slippery bar of radius 0.05 and length 1 along the hold's y axis, the hold turned so that
  // its y axis lies along world x.
  auto* carrier = scene.root()->make_child<eng::Node3D>("Carrier");
  const eng::Basis turn(Vector3(0, 0, 1), static_cast<float>(-eng::kPi / 2));
  carrier->set_basis(turn);
  auto bar = std::make_unique<Hold>();
  bar->surface = Hold::Surface::SLIPPERY;
  Hold* hold = carrier->add_child(std::move(bar));
  hold->make_child<eng::CollisionShape>("Shape", eng::Shape::cylinder(0.05f, 1.0f));
  HandGrip h;
  // The grip starts on the side of the bar, at its radius of 0.05 along z. The turn about z leaves
  // that offset unchanged.
  const Vector3 start = carrier->to_global(Vector3(0.0f, 0.0f, 0.05f));
  h.attach(hold, start, turn.xform(Vector3(0, 0, 1)), 0.68f);
  const Vector3 before = h.local_anchor;
  const Vector3 world_dir(1, 0, 0);
  // The hold works in its own frame, so the world direction is turned back first: world x becomes
  // local +y, which is why local_anchor.y must grow.
  const SlideResult expected = hold->slide_point(before, turn.xform_inv(world_dir), 0.1f);
  EXPECT_TRUE(h.slide_along(world_dir * 3.0f, 0.1f));  // any length of direction
  EXPECT_VEC_NEAR(h.local_anchor, expected.point, kEps);
  EXPECT_VEC_NEAR(h.local_normal, expected.normal, kEps);
  EXPECT_GT(h.local_anchor.y, before.y + 0.03f);
  // The world anchor follows at the next refresh.
  EXPECT_VEC_NEAR(h.anchor_world, start, kEps);
  // slide_along changes only the local anchor. Code that reads anchor_world between the slide and
  // this refresh still sees the old place.
  h.refresh(1.0f / 60.0f);
  EXPECT_VEC_NEAR(h.anchor_world, carrier->to_global(h.local_anchor), kEps);
  EXPECT_GT(h.anchor_world.x, start.x + 0.03f);
  // Nothing happens for a distance of 0; off the end of the bar the hold is lost.
  const Vector3 kept = h.local_anchor;
  EXPECT_TRUE(h.slide_along(world_dir, 0.0f));
  EXPECT_EQ(h.local_anchor, kept);
  // The bar reaches only 0.5 either side of its centre, so a slide of 5 leaves it. False is how
  // the caller learns that the grip is gone.
  EXPECT_FALSE(h.slide_along(world_dir, 5.0f));
}

TEST_F(HandGripTest, DetachRemembersTheBodyAndAVanishedBodyIsNoAnchor) {
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.0f));
  HandGrip h;
  h.attach(hold, Vector3(0, 0.06f, 0), Vector3(0, 1, 0), 0.68f);
  // Both are set to non-zero values so that the zeros after detach prove a reset. In contrast,
  // reset_fatigue keeps wetness.
  h.wet = 0.5f;
  h.team_load = 1.0f;
  h.detach();
  EXPECT_EQ(h.phase, HandGrip::IDLE);
  EXPECT_EQ(h.extension, 0.4f);
  // ignore_rid outlives the grip and still names the released hold.
  EXPECT_EQ(h.ignore_rid, hold->object_id());
  EXPECT_EQ(h.wet, 0.0f);
  EXPECT_EQ(h.team_load, 0.0f);
  EXPECT_FALSE(h.is_anchor_valid());

  h.attach(hold, Vector3(0, 0.06f, 0), Vector3(0, 1, 0), 0.68f);
  const Vector3 anchor = h.anchor_world;
  // The test now owns the hold, which is alive but outside the scene. That alone makes the anchor
  // invalid; refresh then leaves anchor_world where it was and slide_along reports no loss.
  std::unique_ptr<eng::Node> taken = scene.root()->remove_child(hold);
  EXPECT_FALSE(h.is_anchor_valid());
  h.refresh(0.1f);
  EXPECT_EQ(h.anchor_world, anchor);
  EXPECT_TRUE(h.slide_along(Vector3(1, 0, 0), 0.1f));
  // Now the hold is really destroyed. The validity check must still answer false without touching
  // the freed node.
  taken.reset();
  EXPECT_FALSE(h.is_anchor_valid());
}

TEST_F(HandGripTest, ResetFatigueRestoresTheGivenStrengthAndKeepsChalkAndWetness) {
  HandGrip h;
  // Each field starts away from its expected result, so one that reset_fatigue forgot, or cleared
  // by mistake, would show.
  h.strength = 3.0f;
  h.tired = true;
  h.slip = 0.9f;
  h.effort = 12.0f;
  h.chalk_timer = 0.2f;
  h.chalk = 0.6f;
  h.wet = 0.4f;
  h.reset_fatigue(120.0f);
  EXPECT_EQ(h.strength, 120.0f);
  EXPECT_FALSE(h.tired);
  EXPECT_EQ(h.slip, 0.0f);
  EXPECT_EQ(h.effort, 0.0f);
  EXPECT_EQ(h.chalk_timer, 0.0f);
  EXPECT_EQ(h.chalk, 0.6f);
  EXPECT_EQ(h.wet, 0.4f);
}

}  // namespace
}  // namespace tez::test
