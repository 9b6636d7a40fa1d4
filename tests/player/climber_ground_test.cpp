// The climber's ground probe (slopes, landing speed, moving floors, jump lock), the leg probe,
// the feet rays, the mantle probe, the state priority and the facing.
#include <gtest/gtest.h>

#include <cmath>

#include "climber_fixture.h"
#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/trigger_volume.h"
#include "player/i_belay_rope.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

constexpr float kEps = 1e-3f;
constexpr float kDt = 1.0f / 60.0f;

// A rope that is clipped and taut on demand.
class TautRope : public eng::Node, public IBelayRope {
 public:
  TautRope() : eng::Node("BelayRope") {}
  bool is_clipped() const override { return clipped; }
  bool is_taut() const override { return taut; }
  void toggle_clip() override {}
  void on_climber_teleported(const Vector3&) override {}
  RopeMotion constrain(const Vector3& p, const Vector3& v, float, bool, const ClimbInputFrame&) override { return {p, v}; }
  bool clipped = true;
  bool taut = true;
};

// A body on the leg-obstacle layer: a thin horizontal slab.
eng::StaticBody* leg_obstacle(eng::Node* parent, const Vector3& center) {
  auto body = std::make_unique<eng::StaticBody>("Log");
  body->set_position(center);
  body->set_collision_layer(PhysLayers::LIMBS);
  body->set_collision_mask(0);
  eng::StaticBody* added = parent->add_child(std::move(body));
  added->make_child<eng::CollisionShape>("Shape", eng::Shape::box(Vector3(2.0f, 0.06f, 2.0f)));
  return added;
}

// A solid hold (on the environment layer too), as large as a slab of rock.
Hold* solid_hold(eng::Node* parent, const Vector3& center, const Vector3& size) {
  auto h = std::make_unique<Hold>();
  h->set_position(center);
  h->solid = true;
  Hold* added = parent->add_child(std::move(h));
  added->make_child<eng::CollisionShape>("Shape", eng::Shape::box(size));
  added->_find_shape();
  return added;
}

class ClimberGroundTest : public ClimberFixture {
 protected:
  // Grips the hold with the right hand at its centre and keeps the control held.
  static ClimbInputFrame hang_on(Climber* c, Hold* hold) {
    c->hands[Climber::RIGHT].attach(hold, hold->global_position(), Vector3(0, 0, 1), 0.68f);
    ClimbInputFrame f;
    f.grab_right = true;
    return f;
  }
};

TEST_F(ClimberGroundTest, SlopesLandingSpeedAndTheFloorThreshold) {
  struct Case {
    const char* what;
    float normal_y;
    float rise;  // vertical velocity at the step (m/s)
    bool grounded;
  };
  const Case cases[] = {
      {"slope of normal 0.5: too steep", 0.5f, 0.0f, false},
      {"slope of normal 0.6: floor", 0.6f, 0.0f, true},
      {"flat floor", 1.0f, 0.0f, true},
      {"rising at 2.4 m/s still lands", 1.0f, 2.4f, true},
      {"rising at 2.6 m/s through the floor does not", 1.0f, 2.6f, false},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    const float tilt = std::acos(k.normal_y);
    const Vector3 n(-std::sin(tilt), std::cos(tilt), 0.0f);
    eng::StaticBody* slab = HoldWall::rock(fresh.root(), -n * 0.5f, Vector3(6, 1, 6));
    slab->set_rotation(Vector3(0, 0, tilt));
    // The probe sphere (radius 0.2125, centred 0.4675 below the body centre) sinks 6 cm.
    Climber* c = add_climber(fresh.root(), n * 0.15f + Vector3(0, 0.4675f, 0));
    c->set_linear_velocity(Vector3(0, k.rise, 0));
    fresh.ticks(1);
    EXPECT_EQ(c->grounded, k.grounded) << k.what;
    EXPECT_EQ(c->state, k.grounded ? Climber::GROUNDED : Climber::AIRBORNE) << k.what;
    if (k.grounded) {
      EXPECT_VEC_NEAR(c->ground_normal, n, 1e-3f);
      EXPECT_EQ(c->ground_body.get(), slab) << k.what;
      EXPECT_VEC_NEAR(c->ground_velocity, Vector3(0.0f), kEps);
    }
  }
}

TEST_F(ClimberGroundTest, AShoveKeepsTheGroundProbeOffForAQuarterSecond) {
  Climber* c = spawn(Vector3(0, 0.6f, 0));
  HoldWall::rock(scene.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
  scene.ticks(1);
  ASSERT_TRUE(c->grounded);
  c->shove(Vector3(0.001f, 0, 0), "push");
  int first_grounded = -1;
  for (int i = 1; i <= 20 && first_grounded < 0; ++i) {
    scene.ticks(1);
    if (c->grounded) first_grounded = i;
  }
  // The lock of 0.25 s starts on the step that takes the shove and runs 15 more steps.
  EXPECT_GE(first_grounded, 16);
  EXPECT_LE(first_grounded, 17);
}

TEST_F(ClimberGroundTest, AMovingFloorWinsAndItsVelocityIsCarriedWithACap) {
  // Static ground and a car floor under the same feet: the car is the ground.
  // The rock is the deeper contact; the car just below its top still wins.
  HoldWall::rock(scene.root(), Vector3(0, -0.5f, 0), Vector3(30, 1, 30));
  MechBody* car = HoldWall::mech_body(scene.root(), Vector3(0, -0.52f, 0), Vector3(20, 1, 4));
  Climber* c = spawn(Vector3(0, 0.6f, 0));
  scene.ticks(1);
  ASSERT_TRUE(c->grounded);
  EXPECT_EQ(c->ground_body.get(), car);
  EXPECT_VEC_NEAR(c->ground_velocity, Vector3(0.0f), kEps);

  // 1 m/s along x: carried from the second step on.
  for (int i = 0; i < 3; ++i) {
    car->set_position(car->position() + Vector3(kDt, 0, 0));
    scene.ticks(1);
  }
  EXPECT_TRUE(c->grounded);
  EXPECT_VEC_NEAR(c->ground_velocity, Vector3(1, 0, 0), 0.01f);

  // A snap of 0.5 m in one tick (30 m/s) is carried at 12 m/s at most.
  car->set_position(car->position() + Vector3(0.5f, 0, 0));
  scene.ticks(1);
  EXPECT_NEAR(glm::length(c->ground_velocity), 12.0f, 0.01f);

  // A rotating floor carries the point under the feet, not the body's centre.
  MechBody* turntable = HoldWall::mech_body(scene.root(), Vector3(0, -0.5f, 10), Vector3(8, 1, 8));
  c->teleport(Vector3(2, 0.6f, 10), 0.0f);
  scene.ticks(2);
  ASSERT_EQ(c->ground_body.get(), turntable);
  const float w = 0.5f;  // rad/s about +y
  turntable->set_rotation(Vector3(0, w * kDt, 0));
  scene.ticks(1);
  // The point 2 m out along +x moves along -z at w * 2 = 1 m/s.
  EXPECT_NEAR(c->ground_velocity.z, -1.0f, 0.02f);
  EXPECT_NEAR(c->ground_velocity.x, 0.0f, 0.02f);
}

TEST_F(ClimberGroundTest, StatePriorityWithAHandGripping) {
  struct Case {
    const char* what;
    bool floor;
    bool car_floor;
    bool wall;
    Climber::State state;
  };
  const Case cases[] = {
      {"in the air", false, false, false, Climber::HANGING},
      {"feet on the wall", false, false, true, Climber::WALL},
      {"on the floor with the feet on a wall: the wall", true, false, true, Climber::WALL},
      {"on the floor", true, false, false, Climber::GROUNDED},
      {"standing in a car by a wall: the car", false, true, true, Climber::GROUNDED},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    if (k.floor) HoldWall::rock(fresh.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    if (k.car_floor) HoldWall::mech_body(fresh.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    if (k.wall) HoldWall::rock(fresh.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
    Hold* hold = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.3f, -0.45f));
    Climber* c = add_climber(fresh.root(), Vector3(0, 0.6f, 0));
    const ClimbInputFrame f = hang_on(c, hold);
    c->push_input(f);
    fresh.ticks(1);
    EXPECT_EQ(c->state, k.state) << k.what;
    EXPECT_EQ(c->feet_planted, k.wall) << k.what;
    if (k.wall) EXPECT_VEC_NEAR(c->wall_normal, Vector3(0, 0, 1), kEps);
  }
}

TEST_F(ClimberGroundTest, WithNoHandTheRopeOrTheTeamHoldsTheClimber) {
  Climber* c = spawn(Vector3(0, 5, 0));
  auto* rope = scene.root()->make_child<TautRope>();
  scene.ticks(1);
  EXPECT_EQ(c->state, Climber::AIRBORNE);
  c->tether = eng::Handle<eng::Node>(rope);
  scene.ticks(1);
  EXPECT_EQ(c->state, Climber::ROPE);
  rope->taut = false;
  scene.ticks(1);
  EXPECT_EQ(c->state, Climber::AIRBORNE);
  c->team_taut = true;
  scene.ticks(1);
  EXPECT_EQ(c->state, Climber::ROPE);
  EXPECT_THAT(take_events(), ElementsAre("state_changed 5 1", "state_changed 1 5", "state_changed 5 1"));
}

TEST_F(ClimberGroundTest, FeetPlantOnRockButNotOnAHold) {
  struct Case {
    const char* what;
    bool hold_wall;
    float wall_tilt;  // radians about x; 0 upright
    bool planted;
  };
  const Case cases[] = {
      {"upright rock", false, 0.0f, true},
      {"rock leaning back 40 degrees (normal y 0.64)", false, 0.698f, true},
      {"rock leaning back 45 degrees (normal y 0.71)", false, 0.785f, true},
      {"rock leaning back 50 degrees (normal y 0.77): no wall", false, 0.873f, false},
      {"a hold's solid body", true, 0.0f, false},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    if (k.hold_wall) {
      solid_hold(fresh.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
    } else {
      // A slab whose face passes through (0, 0.65, -0.55), leaning back by the tilt.
      const Vector3 n(0, std::sin(k.wall_tilt), std::cos(k.wall_tilt));
      eng::StaticBody* wall = HoldWall::rock(fresh.root(), Vector3(0, 0.65f, -0.55f) - n * 0.2f, Vector3(4, 2, 0.4f));
      wall->set_rotation(Vector3(-k.wall_tilt, 0, 0));
    }
    Hold* hold = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.3f, -0.45f));
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    const ClimbInputFrame f = hang_on(c, hold);
    c->push_input(f);
    fresh.ticks(1);
    EXPECT_EQ(c->feet_planted, k.planted) << k.what;
    EXPECT_EQ(c->state, k.planted ? Climber::WALL : Climber::HANGING) << k.what;
  }
  // No hand gripping: the feet never plant.
  PhysicsScene fresh;
  HoldWall::rock(fresh.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
  Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
  fresh.ticks(1);
  EXPECT_FALSE(c->feet_planted);
}

TEST_F(ClimberGroundTest, DanglingLegsAreKnockedOffUnlessTucked) {
  Climber* c = spawn(Vector3(0, 1, 0));
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.19f, 1.3f, -0.45f));
  eng::StaticBody* log = leg_obstacle(scene.root(), Vector3(0, 0.4f, 0));
  log->set_meta("knock_reason", "Бревно сбило с ног!");
  ClimbInputFrame f = hang_on(c, hold);

  // Tucked, the legs pass over a log 0.6 m below the centre.
  f.tuck = true;
  c->push_input(f);
  scene.ticks(1);
  EXPECT_TRUE(c->legs_tucked);
  EXPECT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  EXPECT_THAT(events, Not(Contains(::testing::StartsWith("knocked"))));

  // Hanging, they hit it.
  f.tuck = false;
  c->push_input(f);
  scene.ticks(1);
  EXPECT_FALSE(c->legs_tucked);
  EXPECT_FALSE(c->hands[Climber::RIGHT].is_gripped());
  EXPECT_THAT(events, Contains("knocked Бревно сбило с ног!"));
  EXPECT_FLOAT_EQ(c->hands[Climber::LEFT].cooldown, 0.45f);
  EXPECT_FLOAT_EQ(c->hands[Climber::RIGHT].cooldown, 0.45f);
  take_events();

  // Gripping again at once: the next knock waits for the 0.8 s cooldown.
  int ticks = 0;
  while (ticks < 100) {
    if (!c->hands[Climber::RIGHT].is_gripped()) hang_on(c, hold);
    c->push_input(f);
    scene.ticks(1);
    ++ticks;
    if (!take_events().empty() && !c->hands[Climber::RIGHT].is_gripped()) break;
  }
  EXPECT_GE(ticks, 47);
  EXPECT_LE(ticks, 49);
}

TEST_F(ClimberGroundTest, TheLowerLegProbeAndTriggersWithTheDefaultReason) {
  struct Case {
    const char* what;
    float below;  // obstacle height below the centre
    bool trigger;
    bool knocked;
  };
  const Case cases[] = {
      {"a log at 0.4 m: found by the second try", 0.4f, false, true},
      {"a log at 0.8 m: below the feet", 0.8f, false, false},
      {"a trigger volume on the leg layer at 0.6 m", 0.6f, true, true},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    Hold* hold = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.3f, -0.45f));
    if (k.trigger) {
      auto t = std::make_unique<eng::TriggerVolume>("Branch");
      t->set_position(Vector3(0, 1 - k.below, 0));
      t->set_collision_layer(PhysLayers::LIMBS);
      eng::TriggerVolume* added = fresh.root()->add_child(std::move(t));
      added->make_child<eng::CollisionShape>("Shape", eng::Shape::box(Vector3(2.0f, 0.06f, 2.0f)));
    } else {
      leg_obstacle(fresh.root(), Vector3(0, 1 - k.below, 0));
    }
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    std::vector<std::string> reasons;
    c->knocked.connect([&](std::string r) { reasons.push_back(r); });
    c->push_input(hang_on(c, hold));
    fresh.ticks(1);
    if (k.knocked)
      EXPECT_THAT(reasons, ElementsAre("Ноги задели препятствие — сбило!")) << k.what;
    else
      EXPECT_TRUE(reasons.empty()) << k.what;
  }
}

TEST_F(ClimberGroundTest, TheMantleProbeFindsALedgeTopAboveTheHands) {
  struct Case {
    const char* what;
    float hand_y;
    float top_y;
    bool can;
  };
  const Case cases[] = {
      {"top 0.5 m above the highest hand", 1.5f, 2.0f, true},
      {"top 0.7 m above it", 1.5f, 2.2f, false},
      {"top 0.1 m below the hand, above the centre", 1.5f, 1.4f, true},
      {"top 0.4 m below the hand", 1.5f, 1.1f, false},
      {"top lower than the body centre", 1.1f, 0.9f, false},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    // A block whose face is at z = -0.5 and whose top is at top_y.
    HoldWall::rock(fresh.root(), Vector3(0, (k.top_y - 3.0f) / 2.0f, -1.5f), Vector3(3, k.top_y + 3.0f, 2));
    Hold* hold = HoldWall::hold(fresh.root(), Vector3(0.19f, k.hand_y, -0.44f));
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    c->push_input(hang_on(c, hold));
    fresh.ticks(1);
    EXPECT_EQ(c->can_mantle, k.can) << k.what;
    if (k.can) {
      EXPECT_NEAR(c->mantle_top.y, k.top_y, kEps) << k.what;
      EXPECT_NEAR(c->mantle_top.z, -0.44f - 0.45f, kEps) << k.what;
      EXPECT_VEC_NEAR(c->mantle_normal, Vector3(0, 0, 1), kEps);
    }
  }
}

TEST_F(ClimberGroundTest, TheMantleProbeIgnoresHoldsAndNeedsAGrip) {
  PhysicsScene fresh;
  HoldWall::rock(fresh.root(), Vector3(0, -0.5f, -1.5f), Vector3(3, 5, 2));  // top at 2.0
  Hold* hold = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.5f, -0.44f));
  // A big solid hold lying on the ledge where the probe comes down.
  solid_hold(fresh.root(), Vector3(0.19f, 2.1f, -0.89f), Vector3(0.3f));
  Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
  c->push_input(hang_on(c, hold));
  fresh.ticks(1);
  EXPECT_FALSE(c->can_mantle);
  EXPECT_EQ(c->state, Climber::WALL);
  ClimbInputFrame none;
  c->push_input(none);
  fresh.ticks(1);
  EXPECT_FALSE(c->can_mantle);
}

TEST_F(ClimberGroundTest, TheFacingTurnsTheShortWayWithExponentialSmoothing) {
  Climber* c = spawn(Vector3(0, 5, 0));
  scene.ticks(1);
  const float k = 1.0f - std::exp(-12.0f * kDt);

  // Airborne: toward the walking direction (+x has yaw -pi/2).
  ClimbInputFrame f;
  f.move_world = Vector3(1, 0, 0);
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->facing_yaw, -static_cast<float>(eng::kPi) / 2.0f * k, 1e-4f);

  // Across the ±pi seam, the short way round.
  c->facing_yaw = 3.0f;
  f.move_world = Vector3(std::sin(3.0f), 0, -std::cos(3.0f));  // the forward of yaw -3.0
  c->push_input(f);
  scene.ticks(1);
  const float gap = 2.0f * static_cast<float>(eng::kPi) - 6.0f;
  EXPECT_NEAR(c->facing_yaw, 3.0f + gap * k, 1e-4f);

  // A tiny stick keeps the facing; a reaching hand follows the camera.
  c->facing_yaw = 0.5f;
  f.move_world = Vector3(0.05f, 0, 0);
  f.look_yaw = -1.0f;
  c->push_input(f);
  scene.ticks(1);
  EXPECT_FLOAT_EQ(c->facing_yaw, 0.5f);
  f.grab_left = true;
  c->push_input(f);
  scene.ticks(1);
  ASSERT_TRUE(c->hands[Climber::LEFT].is_reaching());
  EXPECT_NEAR(c->facing_yaw, 0.5f - 1.5f * k, 1e-4f);
}

TEST_F(ClimberGroundTest, OnTheWallTheClimberFacesTheWall) {
  // A wall whose face looks along +x: facing it means looking along -x, yaw +pi/2.
  HoldWall::rock(scene.root(), Vector3(-0.9f, 0.7f, 0), Vector3(0.6f, 0.6f, 4));
  Hold* hold = HoldWall::hold(scene.root(), Vector3(-0.45f, 1.3f, 0.19f));
  Climber* c = spawn(Vector3(0, 1, 0));
  c->facing_yaw = static_cast<float>(eng::kPi) / 2.0f - 0.3f;
  ClimbInputFrame f = hang_on(c, hold);
  f.look_yaw = 2.0f;
  c->push_input(f);
  scene.ticks(1);
  ASSERT_EQ(c->state, Climber::WALL);
  EXPECT_VEC_NEAR(c->wall_normal, Vector3(1, 0, 0), kEps);
  const float k = 1.0f - std::exp(-12.0f * kDt);
  EXPECT_NEAR(c->facing_yaw, static_cast<float>(eng::kPi) / 2.0f - 0.3f * (1.0f - k), 1e-4f);
}

}  // namespace
}  // namespace tez::test
