/*
 * Checks how 3D nodes combine their transforms with those of their ancestors, mostly on bare nodes
 * without a scene tree. Setting a local position changes the global pose of everything below,
 * setting a global one is converted back to local, and a change hook tells descendants that their
 * cached pose is stale.
 */
#include "engine/scene/node3d.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"

namespace {

using eng::Basis;
using eng::Node3D;
using eng::Transform3D;
using eng::Vector3;

class CountingNode3D : public Node3D {
 public:
  using Node3D::Node3D;
  int changes = 0;

 protected:
  void _global_transform_changed() override { ++changes; }
};

TEST(Node3D, GlobalTransformFollowsParentsWithScale) {
  Node3D parent("P");
  parent.set_transform(Transform3D(Basis::from_scale(Vector3(2, 1, 1)), Vector3(10, 0, 0)));
  auto* child = parent.make_child<Node3D>("C");
  child->set_position(Vector3(1, 1, 0));
  // The parent's scale applies before its offset: x = 10 + 2 * 1 = 12, while y has scale 1 and
  // stays 1.
  EXPECT_EQ(child->global_position(), Vector3(12, 1, 0));
  child->set_global_position(Vector3(0, 0, 0));
  // The inverse of the same chain: (0 - 10) / 2 = -5.
  EXPECT_EQ(child->position(), Vector3(-5, 0, 0));
  parent.set_position(Vector3(0, 5, 0));
  // set_position replaces just the parent's offset. The scale of 2 stays, so x = 0 + 2 * -5 = -10.
  EXPECT_EQ(child->global_position(), Vector3(-10, 5, 0));
}

TEST(Node3D, TopLevelKeepsItsWorldPose) {
  Node3D parent("P");
  parent.set_position(Vector3(3, 0, 0));
  auto* child = parent.make_child<Node3D>("C");
  child->set_position(Vector3(1, 0, 0));
  child->set_as_top_level(true);
  EXPECT_EQ(child->global_position(), Vector3(4, 0, 0));
  parent.set_position(Vector3(100, 0, 0));
  EXPECT_EQ(child->global_position(), Vector3(4, 0, 0));
  parent.hide();
  EXPECT_FALSE(child->is_visible_in_tree());  // still hidden with the parent
}

TEST(Node3D, ChangeHookFiresOncePerBurstAndReachesDescendants) {
  Node3D root("R");
  auto* mid = root.make_child<Node3D>("M");
  auto* leaf = mid->make_child<CountingNode3D>("L");
  (void)leaf->global_transform();
  // The hook counts relative to this value, since setup may already have fired it. The read just
  // above brings the leaf up to date, so the next move is a fresh change.
  const int before = leaf->changes;
  root.set_position(Vector3(1, 0, 0));
  root.set_position(Vector3(2, 0, 0));
  EXPECT_EQ(leaf->changes, before + 1);
  EXPECT_EQ(leaf->global_position(), Vector3(2, 0, 0));
  root.set_position(Vector3(3, 0, 0));
  // Reading global_position in between ended the first burst, so this move fires the hook again.
  EXPECT_EQ(leaf->changes, before + 2);
}

TEST(Node3D, PlainNodeBreaksTheTransformChain) {
  Node3D root("R");
  root.set_position(Vector3(5, 0, 0));
  auto* group = root.make_child<eng::Node>("Group");
  auto* leaf = group->make_child<Node3D>("L");
  leaf->set_position(Vector3(1, 0, 0));
  EXPECT_EQ(leaf->global_position(), Vector3(1, 0, 0));
}

}  // namespace
