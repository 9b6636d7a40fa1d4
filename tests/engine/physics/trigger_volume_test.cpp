// Trigger volumes: enter/exit with the right node for falling and posed bodies, the layer rule
// on the volume's own pair cache, exact overlap, and handlers that free or move bodies.
#include "engine/physics/trigger_volume.h"

#include "engine/physics/kinematic_body.h"
#include "engine/physics/rigid_body.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

class TriggerVolumeTest : public PhysicsFixture {
 protected:
  // Both handlers keep a reference to the caller's vector, so it must outlive every later tick in
  // which the volume can signal. An entry is logged as true and an exit as false, in the order
  // they are raised.
  void record(TriggerVolume* t, std::vector<std::pair<bool, CollisionObject*>>& log) {
    t->body_entered.connect([&log](CollisionObject* b) { log.emplace_back(true, b); });
    t->body_exited.connect([&log](CollisionObject* b) { log.emplace_back(false, b); });
  }
};

TEST_F(TriggerVolumeTest, FallingBodyEntersAndLeavesWithItsNode) {
  auto* zone = add<TriggerVolume>(Shape::box(Vector3(2, 1, 2)), Vector3(0, 0, 0), TRIGGERS, PLAYER);
  // The ball's own mask is 0, so the pair exists through the volume's PLAYER mask alone.
  auto* ball = add<RigidBody>(Shape::sphere(0.2f), Vector3(0, 2, 0), PLAYER, 0);
  std::vector<std::pair<bool, CollisionObject*>> log;
  record(zone, log);
  // Tick numbers, with -1 for not seen yet. Asking for entered_at > 0 fails both when the ball
  // never arrives and when it already overlaps after the first tick.
  int entered_at = -1, left_at = -1;
  for (int i = 0; i < 120; ++i) {
    tree.tick();
    if (entered_at < 0 && zone->overlaps(ball)) entered_at = i;
    if (entered_at >= 0 && left_at < 0 && !zone->overlaps(ball)) left_at = i;
  }
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], std::make_pair(true, static_cast<CollisionObject*>(ball)));
  EXPECT_EQ(log[1], std::make_pair(false, static_cast<CollisionObject*>(ball)));
  EXPECT_GT(entered_at, 0);
  EXPECT_GT(left_at, entered_at);
}

struct PairCase {
  const char* what;
  // One matching side is enough: the volume's mask may hold the body's layer, or the body's mask
  // the volume's layer. In the last case PLAYER misses MECHANISMS and HOLDS misses TRIGGERS, so
  // the pair is ignored.
  std::uint32_t trigger_layer, trigger_mask, body_layer, body_mask;
  bool seen;
};

TEST_F(TriggerVolumeTest, KinematicBodyPosedInAndOutUnderTheLayerRule) {
  const PairCase cases[] = {
      {"trigger mask sees the body", TRIGGERS, MECHANISMS, MECHANISMS, 0, true},
      {"body mask sees the trigger", TRIGGERS, 0, MECHANISMS, TRIGGERS, true},
      {"neither", TRIGGERS, PLAYER, MECHANISMS, HOLDS, false},
  };
  for (const PairCase& c : cases) {
    auto* zone = add<TriggerVolume>(Shape::box(Vector3(2, 2, 2)), Vector3(0), c.trigger_layer, c.trigger_mask);
    auto* car = add<KinematicBody>(Shape::box(Vector3(1, 1, 1)), Vector3(5, 0, 0), c.body_layer, c.body_mask);
    std::vector<std::pair<bool, CollisionObject*>> log;
    record(zone, log);
    tree.tick();
    EXPECT_TRUE(log.empty()) << c.what;
    // The body jumps from x = 5 to 0.5 without crossing the space between, and the next tick has
    // to notice it from the new pose.
    car->set_position(Vector3(0.5f, 0, 0));
    tree.tick();
    ASSERT_EQ(log.size(), c.seen ? 1u : 0u) << c.what;
    if (c.seen) {
      EXPECT_EQ(log[0], std::make_pair(true, static_cast<CollisionObject*>(car))) << c.what;
    }
    car->set_position(Vector3(5, 0, 0));
    tree.tick();
    ASSERT_EQ(log.size(), c.seen ? 2u : 0u) << c.what;
    if (c.seen) {
      EXPECT_EQ(log[1], std::make_pair(false, static_cast<CollisionObject*>(car))) << c.what;
    }
    // Removal comes after the last count and before the log that the handlers refer to leaves
    // scope. It also clears the space for the next case, whose volume and body use the same
    // places.
    tree.root()->remove_child(zone);
    tree.root()->remove_child(car);
  }
}

TEST_F(TriggerVolumeTest, OverlapIsExactNotByBoundingBox) {
  auto* zone = add<TriggerVolume>(Shape::sphere(1.0f), Vector3(0), TRIGGERS, MECHANISMS);
  // Inside the sphere's bounding box, outside the sphere.
  auto* car = add<KinematicBody>(Shape::box(Vector3(0.1f, 0.1f, 0.1f)), Vector3(0.85f, 0.85f, 0), MECHANISMS, 0);
  ticks(2);
  EXPECT_FALSE(zone->overlaps(car));
  // The centre goes from 0.85 * sqrt(2) = 1.20 away from the origin to 0.6 * sqrt(2) = 0.85,
  // inside the radius of 1.
  car->set_position(Vector3(0.6f, 0.6f, 0));
  ticks(1);
  EXPECT_TRUE(zone->overlaps(car));
  EXPECT_EQ(zone->overlapping_bodies(), std::vector<CollisionObject*>{car});
}

TEST_F(TriggerVolumeTest, HandlersMayFreeAndMoveBodies) {
  // Two volumes over the same spot; the first one's handler frees the body and the second
  // volume, and moves a third body away.
  auto* first = add<TriggerVolume>(Shape::box(Vector3(2, 2, 2)), Vector3(0), TRIGGERS, MECHANISMS);
  auto* second = add<TriggerVolume>(Shape::box(Vector3(2, 2, 2)), Vector3(0), TRIGGERS, MECHANISMS);
  auto* doomed = add<KinematicBody>(Shape::box(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0), MECHANISMS, 0);
  auto* mover = add<KinematicBody>(Shape::box(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0.2f, 0, 0), MECHANISMS, 0);
  // Handles can tell that their object was freed. The raw pointers doomed and second dangle after
  // the tick, so from then on their state may be asked through the handles only.
  const Handle<CollisionObject> doomed_h(doomed), second_h(second);
  int second_events = 0;
  second->body_entered.connect([&](CollisionObject*) { ++second_events; });
  first->body_entered.connect([&](CollisionObject* b) {
    if (b == doomed) {
      tree.root()->remove_child(doomed);
      tree.root()->remove_child(second);
    } else {
      b->set_global_position(Vector3(10, 0, 0));
    }
  });
  tree.tick();
  EXPECT_FALSE(doomed_h.is_valid());
  EXPECT_FALSE(second_h.is_valid());
  // Both bodies lie inside second as well, so zero means that none of its entries went out,
  // neither before first's handler freed it nor afterwards from pairs found earlier in the tick.
  EXPECT_EQ(second_events, 0);
  // The moved body is already gone for queries, and leaves at the next step.
  EXPECT_FALSE(world->intersect_ray(Vector3(0.2f, 5, 0), Vector3(0.2f, -5, 0), {.mask = MECHANISMS}));
  std::vector<std::pair<bool, CollisionObject*>> log;
  // Connected after the first tick, so the entries are not in this log. The single exit expected
  // next is the mover's; the freed body must not produce one.
  record(first, log);
  tree.tick();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], std::make_pair(false, static_cast<CollisionObject*>(mover)));
  EXPECT_TRUE(first->overlapping_bodies().empty());
}

TEST_F(TriggerVolumeTest, MonitoringAndMonitorableFlags) {
  auto* zone = add<TriggerVolume>(Shape::box(Vector3(2, 2, 2)), Vector3(0), TRIGGERS, MECHANISMS);
  auto* car = add<KinematicBody>(Shape::box(Vector3(0.5f, 0.5f, 0.5f)), Vector3(5, 0, 0), MECHANISMS, 0);
  std::vector<std::pair<bool, CollisionObject*>> log;
  record(zone, log);
  // Not monitoring: a body inside raises nothing and is not listed.
  zone->set_monitoring(false);
  car->set_position(Vector3(0));
  ticks(2);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(zone->overlaps(car));
  // Back on: the body already inside enters.
  zone->set_monitoring(true);
  tree.tick();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], std::make_pair(true, static_cast<CollisionObject*>(car)));
  // Monitorable decides whether queries that include triggers find the volume.
  const QueryParams with_triggers{.mask = TRIGGERS, .include_triggers = true};
  // The car sits at the origin too, but on MECHANISMS, so a ray masked to TRIGGERS can hit only
  // the volume.
  EXPECT_TRUE(world->intersect_ray(Vector3(-3, 0.9f, 0), Vector3(3, 0.9f, 0), with_triggers));
  zone->set_monitorable(false);
  EXPECT_FALSE(world->intersect_ray(Vector3(-3, 0.9f, 0), Vector3(3, 0.9f, 0), with_triggers));
  EXPECT_TRUE(zone->overlaps(car));  // watching goes on
}

}  // namespace
}  // namespace physics_test
