/*
 * Checks that a camera zone tells climbers when they cross its box, passing itself and its extra
 * distance, and that it stays quiet for anything else. Each test puts zones and posed bodies into
 * a scene tree that holds a physics world, moves a body by setting its position, runs ticks and
 * then reads what the fake climber logged. The log is only appended to, so the tests check its
 * length before they look at the newest entry.
 */
#include "world/camera_zone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/kinematic_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "world/i_camera_zone_receiver.h"

namespace tez {
namespace {

using eng::Vector3;

// A posed body on the climber's layer that logs what zones tell it.
class FakeClimber : public eng::KinematicBody, public ICameraZoneReceiver {
 public:
  // The zone is kept by id and not by pointer, so an entry can still be compared after its zone
  // has been freed.
  struct Call {
    bool add;
    eng::ObjectId zone;
    float extra;
  };
  std::vector<Call> calls;

  void add_camera_zone(const eng::Node& zone, float extra_distance) override {
    calls.push_back({true, zone.object_id(), extra_distance});
  }
  // A removal carries no distance, so 0 is logged in its place.
  void remove_camera_zone(const eng::Node& zone) override { calls.push_back({false, zone.object_id(), 0.0f}); }
};

class CameraZoneTest : public ::testing::Test {
 protected:
  CameraZoneTest() { tree.add_service(std::make_unique<eng::PhysicsWorld>()); }

  // The fields are set before the zone joins the tree, because it reads its size once, when it
  // becomes ready.
  CameraZone* add_zone(const Vector3& at, float extra, const Vector3& size = Vector3(6.0f)) {
    auto zone = std::make_unique<CameraZone>();
    zone->extra_distance = extra;
    zone->size = size;
    zone->set_position(at);
    return tree.root()->add_child(std::move(zone));
  }
  // The body joins the tree at the origin and gets its position last. No tick runs in between, so
  // a zone at the origin does not see it there.
  template <class T>
  T* add_body(const Vector3& at, std::uint32_t layer = PhysLayers::PLAYER) {
    auto* body = tree.root()->make_child<T>();
    body->set_collision_layer(layer);
    body->set_collision_mask(PhysLayers::PLAYER_MASK);
    body->template make_child<eng::CollisionShape>("Shape", eng::Shape::capsule(0.3f, 1.6f));
    body->set_position(at);
    return body;
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tree.tick();
  }

  eng::SceneTree tree;
};

TEST_F(CameraZoneTest, SitsOnTriggersWatchingThePlayerAndIsNotFound) {
  CameraZone* zone = add_zone(Vector3(0), 1.5f);
  EXPECT_EQ(zone->collision_layer(), PhysLayers::TRIGGERS);
  EXPECT_EQ(zone->collision_mask(), PhysLayers::PLAYER);
  EXPECT_FALSE(zone->is_monitorable());
  EXPECT_TRUE(zone->is_monitoring());
  ASSERT_NE(zone->first_shape(), nullptr);
  EXPECT_EQ(zone->first_shape()->shape().size, Vector3(6.0f));
}

TEST_F(CameraZoneTest, TellsAClimberWhenItEntersAndLeavesEachZone) {
  // Two overlapping zones: x in -3..3 asks 1.3 m, x in 1..5 asks 1.5 m.
  CameraZone* low = add_zone(Vector3(0, 0, 0), 1.3f);
  CameraZone* high = add_zone(Vector3(3, 0, 0), 1.5f, Vector3(4, 6, 6));
  auto* climber = add_body<FakeClimber>(Vector3(-10, 0, 0));
  ticks(2);
  EXPECT_TRUE(climber->calls.empty());

  // The capsule's radius is 0.3, so here it covers x from -1.3 to -0.7, clear of the high zone's
  // edge at 1.
  climber->set_position(Vector3(-1, 0, 0));  // inside the low zone only
  ticks(2);
  ASSERT_EQ(climber->calls.size(), 1u);
  EXPECT_TRUE(climber->calls[0].add);
  EXPECT_EQ(climber->calls[0].zone, low->object_id());
  EXPECT_FLOAT_EQ(climber->calls[0].extra, 1.3f);

  climber->set_position(Vector3(2, 0, 0));  // inside both
  ticks(2);
  ASSERT_EQ(climber->calls.size(), 2u);
  EXPECT_TRUE(climber->calls[1].add);
  EXPECT_EQ(climber->calls[1].zone, high->object_id());
  EXPECT_FLOAT_EQ(climber->calls[1].extra, 1.5f);

  // The capsule now covers x from 4.2 to 4.8: past the low zone's edge at 3, still short of the
  // high one's at 5.
  climber->set_position(Vector3(4.5f, 0, 0));  // left the low zone, still in the high one
  ticks(2);
  ASSERT_EQ(climber->calls.size(), 3u);
  EXPECT_FALSE(climber->calls[2].add);
  EXPECT_EQ(climber->calls[2].zone, low->object_id());

  climber->set_position(Vector3(20, 0, 0));
  ticks(2);
  ASSERT_EQ(climber->calls.size(), 4u);
  EXPECT_FALSE(climber->calls[3].add);
  EXPECT_EQ(climber->calls[3].zone, high->object_id());
}

TEST_F(CameraZoneTest, OtherBodiesAreIgnored) {
  add_zone(Vector3(0), 2.0f);
  // A plain body on the player layer enters and leaves without any call or fault.
  auto* plain = add_body<eng::KinematicBody>(Vector3(0));
  ticks(2);
  plain->set_position(Vector3(30, 0, 0));
  ticks(2);
  // A receiver on another layer is never seen.
  auto* elsewhere = add_body<FakeClimber>(Vector3(0), PhysLayers::MECHANISMS);
  // The body stands in the middle of the zone, so its layer alone keeps it out.
  ticks(2);
  EXPECT_TRUE(elsewhere->calls.empty());
}

TEST_F(CameraZoneTest, AZoneThatLeavesTheSceneReleasesTheClimbersInside) {
  CameraZone* zone = add_zone(Vector3(0), 2.0f);
  // Taken before the zone is freed, since the pointer must not be used after the ticks below.
  const eng::ObjectId id = zone->object_id();
  auto* climber = add_body<FakeClimber>(Vector3(0));
  ticks(2);
  ASSERT_EQ(climber->calls.size(), 1u);
  zone->queue_free();
  ticks(2);
  ASSERT_EQ(climber->calls.size(), 2u);
  EXPECT_FALSE(climber->calls[1].add);
  EXPECT_EQ(climber->calls[1].zone, id);
}

TEST_F(CameraZoneTest, SizeIsReadOnceWhenReady) {
  CameraZone* zone = add_zone(Vector3(0), 1.5f, Vector3(2, 2, 2));
  // A 40 m box would reach x = 20 and hold the climber at 8, while the 2 m box it was added with
  // ends at x = 1.
  zone->size = Vector3(40.0f);
  auto* climber = add_body<FakeClimber>(Vector3(8, 0, 0));
  ticks(2);
  EXPECT_TRUE(climber->calls.empty());
}

}  // namespace
}  // namespace tez
