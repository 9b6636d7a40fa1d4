// The moving body of a mechanism: its layer, the loads it passes on with its tag, and queries
// seeing its new pose in the same tick.
#include "world/mech/mech_body.h"

#include <gtest/gtest.h>

#include "core/phys_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "world/i_load_owner.h"

namespace tez {
namespace {

using eng::Vector3;

// Keeps the four arguments of a load in parallel vectors, so one index across them is one report.
// It is a Node as well as an ILoadOwner because MechBody refers to its owner through a
// Handle<eng::Node>.
class LoadLog : public eng::Node, public ILoadOwner {
 public:
  void on_load(const Vector3& point, const Vector3& force, eng::Node* who, int tag) override {
    points.push_back(point);
    forces.push_back(force);
    whos.push_back(who);
    tags.push_back(tag);
  }
  std::vector<Vector3> points, forces;
  std::vector<eng::Node*> whos;
  std::vector<int> tags;
};

TEST(MechBodyTest, PassesLoadsToItsOwnerWithItsTag) {
  eng::SceneTree tree;
  auto* owner = tree.root()->make_child<LoadLog>();
  auto* car = tree.root()->make_child<MechBody>();
  EXPECT_EQ(car->collision_layer(), PhysLayers::MECHANISMS);
  EXPECT_EQ(car->collision_mask(), 0u);
  eng::Node who("Climber");
  car->add_load(Vector3(1, 2, 3), Vector3(0, -539, 0), &who);  // no owner yet: dropped
  car->mech = eng::Handle<eng::Node>(owner);
  car->mech_tag = 2;
  car->add_load(Vector3(1, 2, 3), Vector3(0, -539, 0), &who);
  // Two loads have been added by now; a size of 1 shows the one sent without an owner was
  // discarded, not queued for delivery once mech was set.
  ASSERT_EQ(owner->tags.size(), 1u);
  EXPECT_EQ(owner->tags[0], 2);
  EXPECT_EQ(owner->points[0], Vector3(1, 2, 3));
  EXPECT_EQ(owner->forces[0], Vector3(0, -539, 0));
  EXPECT_EQ(owner->whos[0], &who);
  owner->queue_free();
  // queue_free only schedules the deletion; the flush carries it out without a tick. From here
  // owner dangles, and only the weak handle in car may still refer to it.
  tree.flush_frees();
  car->add_load(Vector3(0.0f), Vector3(0, -1, 0), &who);  // owner gone: nothing happens
}

TEST(MechBodyTest, QueriesSeeTheNewPoseAtOnce) {
  eng::SceneTree tree;
  auto* world = tree.add_service(std::make_unique<eng::PhysicsWorld>());
  auto* car = tree.root()->make_child<MechBody>();
  // The box is 0.2 high and centred 0.1 below the origin, so its top face lies at the body's own
  // y. The ray's hit height can then be compared directly with the position.
  car->add_box(Vector3(1, 0.2f, 1), eng::Transform3D(Vector3(0, -0.1f, 0)));
  const eng::QueryParams q{.mask = PhysLayers::MECHANISMS};
  auto hit = world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), q);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 0.0f, 1e-4f);
  // No tick runs between this move and the next ray, so a pose that reached the physics world only
  // at a step would still give 0 here instead of 2.
  car->set_position(Vector3(0, 2, 0));
  hit = world->intersect_ray(Vector3(0, 5, 0), Vector3(0, -5, 0), q);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, 2.0f, 1e-4f);
  EXPECT_EQ(hit->body, car);
}

}  // namespace
}  // namespace tez
