// The limb and accessory chain: laying out, pinned root, the constraint pass, the legs' reach
// rule, posing with the carrier's velocity, pulls that turn into velocity.
#include "player/verlet_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include "tests/support/expect_vec_near.h"

namespace tez {
namespace {

using eng::Vector3;

const Vector3 kDown(0.0f, -1.0f, 0.0f);

TEST(VerletChainTest, SetupLaysAStraightChainAtRestAndAZeroStepKeepsIt) {
  VerletChain c;
  c.setup(Vector3(0.0f), Vector3(0.0f, -2.0f, 0.0f), {0.32f, 0.32f});
  ASSERT_EQ(c.points.size(), 3u);
  ASSERT_EQ(c.prev.size(), 3u);
  EXPECT_VEC_NEAR(c.points[0], Vector3(0.0f), 1e-6f);
  EXPECT_VEC_NEAR(c.points[1], Vector3(0, -0.32f, 0), 1e-6f);
  EXPECT_VEC_NEAR(c.points[2], Vector3(0, -0.64f, 0), 1e-6f);
  EXPECT_FLOAT_EQ(c.total_length(), 0.64f);
  c.step(Vector3(0.0f), 0.0f);
  EXPECT_VEC_NEAR(c.points[1], Vector3(0, -0.32f, 0), 1e-6f);
  EXPECT_VEC_NEAR(c.points[2], Vector3(0, -0.64f, 0), 1e-6f);

  // Setting up again re-lays from scratch, with a new size.
  c.setup(Vector3(1, 2, 3), Vector3(1, 0, 0), {0.1f});
  ASSERT_EQ(c.points.size(), 2u);
  EXPECT_VEC_NEAR(c.points[1], Vector3(1.1f, 2, 3), 1e-6f);
  EXPECT_EQ(c.prev, c.points);
}

TEST(VerletChainTest, MovedRootStaysPinnedAndOnlyPointOneTakesTheFirstCorrection) {
  const Vector3 root(0.2f, 0.0f, 0.0f);
  // One sweep over one segment: the whole correction goes to point 1.
  VerletChain one;
  one.gravity = Vector3(0.0f);
  one.iterations = 1;
  one.setup(Vector3(0.0f), kDown, {0.3f});
  one.step(root, 1.0f / 120.0f);
  EXPECT_EQ(one.points[0], root);
  EXPECT_EQ(one.prev[0], root);
  const Vector3 d = Vector3(0, -0.3f, 0) - root;
  EXPECT_VEC_NEAR(one.points[1], root + glm::normalize(d) * 0.3f, 1e-5f);

  // Longer chains: the root stays exactly at the new root through every sweep.
  VerletChain two;
  two.gravity = Vector3(0.0f);
  two.setup(Vector3(0.0f), kDown, {0.3f, 0.3f, 0.3f});
  two.step(root, 1.0f / 120.0f);
  EXPECT_EQ(two.points[0], root);
  EXPECT_NEAR(glm::length(two.points[1] - root), 0.3f, 0.01f);
}

TEST(VerletChainTest, LegReachRuleKeepsTheFootAwayFromTheHip) {
  VerletChain c;
  c.gravity = Vector3(0.0f);
  c.min_reach_ratio = 0.55f;
  c.setup(Vector3(0.0f), kDown, {0.2f, 0.2f});
  // Fold the foot up to the knee's side, close to the hip.
  c.points[1] = Vector3(0, -0.2f, 0);
  c.points[2] = Vector3(0.05f, -0.02f, 0);
  c.solve();
  EXPECT_GE(glm::length(c.points[2] - c.points[0]), 0.22f - 1e-5f);
  // A span under 0.0001 m is left alone.
  c.points[2] = Vector3(0.00005f, 0, 0);
  c.points[1] = Vector3(0.00005f, 0, 0);
  c.iterations = 1;
  c.solve();
  EXPECT_LT(glm::length(c.points[2]), 0.22f);

  // A one-segment chain ignores the ratio.
  VerletChain one;
  one.gravity = Vector3(0.0f);
  one.min_reach_ratio = 0.55f;
  one.setup(Vector3(0.0f), kDown, {0.2f});
  one.points[1] = Vector3(0.0f, -0.2f, 0.0f);
  one.solve();
  EXPECT_NEAR(glm::length(one.points[1]), 0.2f, 1e-5f);
}

TEST(VerletChainTest, SetPoseBlendsAndGivesTheCarrierVelocityWithoutSolving) {
  VerletChain c;
  c.setup(Vector3(0.0f), kDown, {0.3f, 0.3f});
  const Vector3 carrier(1.0f, 2.0f, 0.0f);
  const float dt = 0.01f;
  const std::vector<Vector3> pose{Vector3(0.0f), Vector3(0.5f, 0, 0), Vector3(1.5f, 0, 0)};

  VerletChain still = c;
  still.set_pose(pose, 0.0f, carrier, dt);
  EXPECT_EQ(still.points, c.points) << "weight 0 leaves the positions";
  for (std::size_t i = 1; i < 3; ++i) EXPECT_VEC_NEAR(still.points[i] - still.prev[i], carrier * dt, 1e-6f);

  // Weight 1 with a stretched pose: exactly the pose, stretch kept.
  c.set_pose(pose, 1.0f, carrier, dt);
  EXPECT_EQ(c.points[1], pose[1]);
  EXPECT_EQ(c.points[2], pose[2]);
  EXPECT_NEAR(glm::length(c.points[2] - c.points[1]), 1.0f, 1e-6f);
  EXPECT_EQ(c.points[0], Vector3(0.0f)) << "target 0 is ignored";

  // Weights clamp; extra targets are ignored.
  VerletChain w = still;
  const std::vector<Vector3> longer{Vector3(9.0f), Vector3(0.5f, 0, 0), Vector3(1.5f, 0, 0), Vector3(7.0f)};
  w.set_pose(longer, 3.0f, carrier, dt);
  EXPECT_EQ(w.points.size(), 3u);
  EXPECT_EQ(w.points[2], pose[2]);
}

TEST(VerletChainTest, PullTurnsIntoDampedVelocityAtTheNextStep) {
  VerletChain c;
  c.gravity = Vector3(0.0f);
  c.damping = 0.9f;
  c.iterations = 0;  // look at the integration alone
  c.setup(Vector3(0.0f), kDown, {0.3f});
  c.pull_point(1, Vector3(0.4f, -0.3f, 0.0f), 0.5f);
  EXPECT_VEC_NEAR(c.points[1], Vector3(0.2f, -0.3f, 0), 1e-6f);
  c.step(Vector3(0.0f), 0.01f);
  EXPECT_VEC_NEAR(c.points[1], Vector3(0.2f + 0.2f * 0.9f, -0.3f, 0), 1e-6f);
  // Weights clamp to 0..1 and bad indices are ignored.
  const Vector3 before = c.points[1];
  c.pull_point(1, Vector3(5.0f), -1.0f);
  EXPECT_EQ(c.points[1], before);
  c.pull_point(7, Vector3(5.0f), 1.0f);
  c.pull_point(-1, Vector3(5.0f), 1.0f);
  EXPECT_EQ(c.points[1], before);
}

TEST(VerletChainTest, CoincidentPointsAreSkippedWithoutNaN) {
  VerletChain c;
  c.gravity = Vector3(0.0f);
  c.setup(Vector3(0.0f), kDown, {0.2f, 0.2f});
  for (auto& p : c.points) p = Vector3(0.0f);
  c.prev = c.points;
  c.step(Vector3(0.0f), 0.01f);
  for (const auto& p : c.points) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));

  // A zero direction still lays a chain (straight down).
  VerletChain z;
  z.setup(Vector3(0.0f), Vector3(0.0f), {0.1f});
  EXPECT_VEC_NEAR(z.points[1], Vector3(0, -0.1f, 0), 1e-6f);
}

}  // namespace
}  // namespace tez
