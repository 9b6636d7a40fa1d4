// The climber's locomotion by state, the four jumps with their costs and the jump latch, the
// mantle motion and the arm ropes.
#include <gtest/gtest.h>

#include <cmath>

#include "climber_fixture.h"
#include "coop/team_handle.h"
#include "core/phys_layers.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr float kDt = 1.0f / 60.0f;

class ClimberMotionTest : public ClimberFixture {
 protected:
  // Grips hold with the given side at its centre (no reach needed) and keeps the control held.
  static void grip(Climber* c, Hold* hold, int side, ClimbInputFrame& f) {
    c->hands[static_cast<std::size_t>(side)].attach(hold, hold->global_position(), Vector3(0, 0, 1), 0.68f);
    (side == Climber::LEFT ? f.grab_left : f.grab_right) = true;
  }
  // A climber at the centre of a fresh scene hanging from two holds 0.3 m above its shoulders.
  Climber* hang_two(ClimbInputFrame& f, bool wall = false) {
    if (wall) HoldWall::rock(scene.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
    Hold* l = HoldWall::hold(scene.root(), Vector3(-0.19f, 1.5f, -0.44f));
    Hold* r = HoldWall::hold(scene.root(), Vector3(0.19f, 1.5f, -0.44f));
    Climber* c = spawn(Vector3(0, 1, 0));
    grip(c, l, Climber::LEFT, f);
    grip(c, r, Climber::RIGHT, f);
    return c;
  }
};

// --- locomotion ----------------------------------------------------------------------------

TEST_F(ClimberMotionTest, WalkingReachesSpeedTenTimesSlowerOnIce) {
  for (const bool ice : {false, true}) {
    PhysicsScene fresh;
    eng::StaticBody* floor = HoldWall::rock(fresh.root(), Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    if (ice) floor->set_meta("ice", true);
    Climber* c = add_climber(fresh.root(), Vector3(0, 0.6f, 0), 1.0f);
    fresh.ticks(1);
    ASSERT_TRUE(c->grounded);
    EXPECT_EQ(c->on_ice, ice);
    ClimbInputFrame f;
    f.move_world = Vector3(1, 0, 0);
    for (int i = 0; i < 6; ++i) {
      c->push_input(f);
      fresh.ticks(1);
    }
    // 0.1 s at 30 m/s², or at 3 m/s² on ice.
    EXPECT_NEAR(c->linear_velocity().x, ice ? 0.3f : 3.0f, 0.02f) << ice;
    for (int i = 0; i < 36; ++i) {
      c->push_input(f);
      fresh.ticks(1);
    }
    EXPECT_NEAR(c->linear_velocity().x, ice ? 2.1f : 4.2f, 0.03f) << ice;
    EXPECT_TRUE(c->grounded);
  }
}

TEST_F(ClimberMotionTest, RockSlopesHoldTheClimberAndSteepIceSlidesIt) {
  // The slope hold cancels the gravity the engine really applies (here also twice the
  // usual), completely on rock; on ice only 60 % of it, so a steep icy slope slides while
  // a gentle one barely creeps against the slow ice braking.
  struct Case {
    const char* what;
    float normal_y;
    bool ice;
    float gravity_scale;
    float min_moved, max_moved;  // metres in one second
  };
  const Case cases[] = {
      {"rock, normal 0.8", 0.8f, false, 1.0f, 0.0f, 0.02f},
      {"rock, normal 0.8, double gravity", 0.8f, false, 2.0f, 0.0f, 0.02f},
      {"rock, normal 0.6", 0.6f, false, 1.0f, 0.0f, 0.05f},
      {"ice, normal 0.6", 0.6f, true, 1.0f, 1.0f, 3.0f},
      {"ice, normal 0.9", 0.9f, true, 1.0f, 0.0f, 0.1f},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    const float tilt = std::acos(k.normal_y);
    const Vector3 n(-std::sin(tilt), std::cos(tilt), 0.0f);
    eng::StaticBody* slab = HoldWall::rock(fresh.root(), -n * 0.5f, Vector3(40, 1, 40));
    slab->set_rotation(Vector3(0, 0, tilt));
    if (k.ice) slab->set_meta("ice", true);
    Climber* c = add_climber(fresh.root(), n * 0.53f, k.gravity_scale);
    fresh.ticks(10);
    ASSERT_TRUE(c->grounded) << k.what;
    const Vector3 start = c->global_position();
    fresh.ticks(60);
    const float moved = glm::distance(c->global_position(), start);
    EXPECT_GE(moved, k.min_moved) << k.what;
    EXPECT_LE(moved, k.max_moved) << k.what;
    EXPECT_TRUE(c->grounded) << k.what;
    // Downhill is -x here.
    if (k.ice && k.min_moved > 0.0f) { EXPECT_LT(c->global_position().x, start.x) << k.what; }
  }
}

TEST_F(ClimberMotionTest, AClimberStandingInAMovingCarRidesAlong) {
  MechBody* car = HoldWall::mech_body(scene.root(), Vector3(0, -0.5f, 0), Vector3(6, 1, 6));
  Climber* c = spawn(Vector3(0, 0.6f, 0), 1.0f);
  scene.ticks(5);
  ASSERT_TRUE(c->grounded);
  for (int i = 0; i < 60; ++i) {
    car->set_position(car->position() + Vector3(kDt, 0.5f * kDt, 0));
    scene.ticks(1);
  }
  EXPECT_TRUE(c->grounded);
  EXPECT_EQ(c->ground_body.get(), car);
  EXPECT_NEAR(c->global_position().x, 1.0f, 0.05f);
  EXPECT_NEAR(c->global_position().y, 1.1f, 0.05f);
}

TEST_F(ClimberMotionTest, AirControlIsCappedAndTheAirSteerPullsTowardTheMagnet) {
  Climber* c = spawn(Vector3(0, 50, 0));
  scene.ticks(1);
  ClimbInputFrame f;
  f.move_world = Vector3(1, 0, 0);
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->linear_velocity().x, 5.0f * kDt, 1e-3f);
  c->set_linear_velocity(Vector3(3.05f, 0, 0));
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->linear_velocity().x, 3.05f, 1e-2f);

  struct Case {
    const char* what;
    Vector3 offset;  // target from the shoulder point
    bool assist;
    Vector3 added;   // velocity added in one step
  };
  const float a = 3.2f * kDt;
  const Case cases[] = {
      {"level, 1.6 m away: full steer", Vector3(0, 0, -1.6f), true, Vector3(0, 0, -a)},
      {"0.4 m away: half steer", Vector3(0, 0, -0.4f), true, Vector3(0, 0, -a * 0.5f)},
      {"straight up: a third of it", Vector3(0, 1.6f, 0), true, Vector3(0, a * 0.35f, 0)},
      {"straight down: nothing", Vector3(0, -1.6f, 0), true, Vector3(0.0f)},
      {"out of range (3 m)", Vector3(0, 0, -3.0f), true, Vector3(0.0f)},
      {"too close (0.1 m)", Vector3(0, 0, -0.1f), true, Vector3(0.0f)},
      {"without assist", Vector3(0, 0, -1.6f), false, Vector3(0.0f)},
  };
  for (const Case& k : cases) {
    c->set_linear_velocity(Vector3(0.0f));
    ClimbInputFrame g;
    g.assist = k.assist;
    g.magnet = true;
    g.magnet_point = c->global_position() + Vector3(0, 0.2f, 0) + k.offset;
    c->push_input(g);
    scene.ticks(1);
    EXPECT_VEC_NEAR(c->linear_velocity(), k.added, 1e-4f);
  }
}

TEST_F(ClimberMotionTest, PumpingWithTheSwingBuildsItUp) {
  ClimbInputFrame f;
  Climber* c = hang_two(f);
  c->push_input(f);
  scene.ticks(1);
  ASSERT_EQ(c->state, Climber::HANGING);
  f.move_world = Vector3(1, 0, 0);
  c->set_linear_velocity(Vector3(0.0f));
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->linear_velocity().x, 7.0f * kDt, 1e-3f);
  c->set_linear_velocity(Vector3(0.5f, 0, 0));
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->linear_velocity().x, 0.5f + 10.5f * kDt, 1e-3f);
  c->set_linear_velocity(Vector3(-0.5f, 0, 0));
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->linear_velocity().x, -0.5f + 7.0f * kDt, 1e-3f);
}

TEST_F(ClimberMotionTest, OnTheWallTheStickShimmiesAndStepsAndGravityIsCancelled) {
  ClimbInputFrame f;
  Climber* c = hang_two(f, true);
  // Twice the usual gravity: the wall cancels what the engine really applies.
  c->config.gravity_scale = 2.0f;
  c->set_gravity_scale(2.0f);
  c->push_input(f);
  scene.ticks(1);
  ASSERT_EQ(c->state, Climber::WALL);
  // Sideways: toward 1.3 m/s at 8 m/s².
  f.move_world = Vector3(1, 0, 0);
  c->set_linear_velocity(Vector3(0.0f));
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->linear_velocity().x, 8.0f * kDt, 2e-3f);
  EXPECT_NEAR(c->linear_velocity().y, 0.0f, 2e-3f);
  // Into the wall (forward) climbs up; the press speed builds toward the wall.
  f.move_world = Vector3(0, 0, -1);
  c->set_linear_velocity(Vector3(0.0f));
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NEAR(c->linear_velocity().y, 8.0f * kDt, 2e-3f);
  EXPECT_NEAR(c->linear_velocity().x, 0.0f, 2e-3f);
  for (int i = 0; i < 30; ++i) {
    c->push_input(f);
    scene.ticks(1);
  }
  EXPECT_NEAR(c->linear_velocity().y, 1.1f, 0.02f);
  // Standing still on the wall: no fall.
  f.move_world = Vector3(0.0f);
  for (int i = 0; i < 30; ++i) {
    c->push_input(f);
    scene.ticks(1);
  }
  const float y = c->global_position().y;
  for (int i = 0; i < 60; ++i) {
    c->push_input(f);
    scene.ticks(1);
  }
  EXPECT_NEAR(c->global_position().y, y, 0.01f);
}

// --- jumps ---------------------------------------------------------------------------------

TEST_F(ClimberMotionTest, ADynoLaunchesAlongTheLookWithASpeedGain) {
  struct Case {
    Vector3 speed;
    float added;
  };
  const Case cases[] = {{Vector3(0.0f), 3.6f}, {Vector3(4, 0, 0), 5.0f}, {Vector3(0, 0, 10), 6.4f}};
  for (const Case& k : cases) {
    PhysicsScene fresh;
    Hold* r = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.5f, -0.44f));
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    std::vector<int> jumps;
    c->jumped.connect([&](int kind) { jumps.push_back(kind); });
    ClimbInputFrame f;
    grip(c, r, Climber::RIGHT, f);
    c->push_input(f);
    fresh.ticks(1);
    c->set_linear_velocity(k.speed);
    const float before = c->hands[Climber::RIGHT].strength;
    f.look_dir = Vector3(0, 0, -2);
    f.jump_pressed = true;
    c->push_input(f);
    fresh.ticks(1);
    const Vector3 e = glm::normalize(Vector3(0, 0.55f, -1));
    EXPECT_VEC_NEAR(c->linear_velocity(), k.speed + e * k.added, 0.02f);
    EXPECT_THAT(jumps, ElementsAre(Climber::DYNO));
    EXPECT_FALSE(c->hands[Climber::RIGHT].is_gripped());
    EXPECT_NEAR(c->hands[Climber::RIGHT].strength, before - 9.0f, 1e-4f);
  }
  // The still hang looking along -Z: the documented launch vector.
  EXPECT_VEC_NEAR(glm::normalize(Vector3(0, 0.55f, -1)) * 3.6f, Vector3(0, 1.735f, -3.154f), 1e-3f);
}

TEST_F(ClimberMotionTest, AWallKickSteersAlongTheWallButNeverIntoIt) {
  struct Case {
    const char* what;
    Vector3 stick;
    Vector3 steer;
  };
  const Case cases[] = {
      {"stick into the wall", Vector3(0, 0, -1), Vector3(0.0f)},
      {"stick sideways", Vector3(1, 0, 0), Vector3(2.8f, 0, 0)},
      {"stick away from the wall", Vector3(0, 0, 1), Vector3(0, 0, 2.8f)},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    HoldWall::rock(fresh.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
    Hold* l = HoldWall::hold(fresh.root(), Vector3(-0.19f, 1.5f, -0.44f));
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    ClimbInputFrame f;
    grip(c, l, Climber::LEFT, f);
    c->push_input(f);
    fresh.ticks(1);
    ASSERT_TRUE(c->feet_planted) << k.what;
    c->set_linear_velocity(Vector3(0.0f));
    f.move_world = k.stick;
    f.jump_pressed = true;
    c->push_input(f);
    fresh.ticks(1);
    // The wall locomotion of that step changes the kept 0.3 of the velocity by at most 0.04.
    EXPECT_VEC_NEAR(c->linear_velocity(), Vector3(0, 6.2f, 1.6f) + k.steer, 0.06f);
    EXPECT_FLOAT_EQ(c->hands[Climber::LEFT].cooldown, 0.18f);
    EXPECT_FALSE(c->hands[Climber::LEFT].is_gripped());
  }
}

TEST_F(ClimberMotionTest, JumpCostsAreSpentBeforeTheReleaseAndScaledByDifficulty) {
  struct Case {
    const char* what;
    bool wall;
    bool assist;
    bool hard;
    float cost;
  };
  const Case cases[] = {
      {"wall kick, normal", true, false, false, 6.0f}, {"wall kick, easy", true, true, false, 3.0f},
      {"wall kick, hard", true, false, true, 8.4f},    {"dyno, normal", false, false, false, 9.0f},
      {"dyno, easy", false, true, false, 4.5f},        {"dyno, hard", false, false, true, 12.6f},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    if (k.wall) HoldWall::rock(fresh.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
    Hold* l = HoldWall::hold(fresh.root(), Vector3(-0.19f, 1.5f, -0.44f));
    Hold* r = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.5f, -0.44f));
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    ClimbInputFrame f;
    f.assist = k.assist;
    f.hard = k.hard;
    grip(c, l, Climber::LEFT, f);
    grip(c, r, Climber::RIGHT, f);
    c->push_input(f);
    fresh.ticks(1);
    const float before = c->hands[Climber::LEFT].strength;
    const float drained = c->hands[Climber::LEFT].effort * kDt;
    f.jump_pressed = true;
    c->push_input(f);
    fresh.ticks(1);
    EXPECT_FALSE(c->hands[Climber::LEFT].is_gripped()) << k.what;
    // The released hand is no longer drained in that step; it does not recover yet either.
    EXPECT_NEAR(c->hands[Climber::LEFT].strength, before - k.cost, 1e-3f + drained) << k.what;
    EXPECT_NEAR(c->hands[Climber::RIGHT].strength, before - k.cost, 1e-3f + drained) << k.what;
  }
}

TEST_F(ClimberMotionTest, GroundJumpsWithCoyoteTimeAndPressesThatAreNotKept) {
  eng::StaticBody* floor = HoldWall::rock(scene.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
  Climber* c = spawn(Vector3(0, 0.6f, 0));
  scene.ticks(1);
  ASSERT_TRUE(c->grounded);
  ClimbInputFrame jump;
  jump.jump_pressed = true;
  c->push_input(jump);
  scene.ticks(1);
  EXPECT_THAT(take_events(), Contains("jumped 0"));
  EXPECT_NEAR(c->linear_velocity().y, 5.2f, 0.01f);
  // Never grounded again for 0.15 s, even on the floor.
  c->teleport(Vector3(0, 0.6f, 0), 0.0f);
  scene.ticks(1);
  c->set_linear_velocity(Vector3(0.0f));
  scene.ticks(1);
  EXPECT_FALSE(c->grounded);

  // Off the ledge: a jump within 0.12 s still counts.
  scene.ticks(20);
  ASSERT_TRUE(c->grounded);
  take_events();
  floor->set_position(Vector3(0, -50, 0));
  for (int i = 0; i < 5; ++i) {
    ClimbInputFrame none;
    c->push_input(none);
    scene.ticks(1);
  }
  EXPECT_FALSE(c->grounded);
  c->push_input(jump);
  scene.ticks(1);
  EXPECT_THAT(take_events(), Contains("jumped 0"));

  // Later in the air the press does nothing and is not kept for the landing.
  scene.ticks(10);
  c->set_linear_velocity(Vector3(0.0f));
  c->push_input(jump);
  scene.ticks(1);
  floor->set_position(Vector3(0, -0.5f, 0));
  c->teleport(Vector3(0, 0.6f, 0), 0.0f);
  ClimbInputFrame none;
  c->push_input(none);
  scene.ticks(3);
  EXPECT_TRUE(c->grounded);
  EXPECT_THAT(take_events(), Not(Contains("jumped 0")));
}

TEST_F(ClimberMotionTest, TheJumpLatchAcrossFramesRespawnsAndFreezing) {
  HoldWall::rock(scene.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
  Climber* c = spawn(Vector3(0, 0.6f, 0));
  scene.ticks(1);
  take_events();
  // Two frames before one step, the first with the press: the jump fires.
  ClimbInputFrame jump;
  jump.jump_pressed = true;
  c->push_input(jump);
  c->push_input(ClimbInputFrame());
  scene.ticks(1);
  EXPECT_THAT(take_events(), Contains("jumped 0"));
  scene.ticks(40);
  take_events();
  // Jump and respawn together: the respawn wins and the jump is dropped.
  jump.respawn_pressed = true;
  c->push_input(jump);
  c->push_input(ClimbInputFrame());
  scene.ticks(5);
  EXPECT_THAT(take_events(), Not(Contains("jumped 0")));
  // Frozen: no jump.
  c->input_frozen = true;
  jump.respawn_pressed = false;
  c->push_input(jump);
  scene.ticks(2);
  EXPECT_TRUE(c->grounded);
  EXPECT_THAT(take_events(), IsEmpty());
}

TEST_F(ClimberMotionTest, AMantleClimbsOntoTheLedgeAndABlockedOneEndsInTime) {
  for (const bool blocked : {false, true}) {
    PhysicsScene fresh;
    HoldWall::rock(fresh.root(), Vector3(0, -0.5f, -1.5f), Vector3(3, 5, 2));  // top at 2.0
    // A roof over the climber that leaves the ledge free.
    if (blocked) HoldWall::rock(fresh.root(), Vector3(0, 2.45f, 0.45f), Vector3(3, 0.1f, 2.1f));
    Hold* r = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.9f, -0.44f));
    Climber* c = add_climber(fresh.root(), Vector3(0, 1.4f, 0), 1.0f);
    std::vector<std::string> got;
    c->state_changed.connect([&](int a, int b) { got.push_back(eng::fmt("state %d %d", a, b)); });
    c->jumped.connect([&](int k) { got.push_back(eng::fmt("jumped %d", k)); });
    c->hand_released.connect([&](int s) { got.push_back(eng::fmt("released %d", s)); });
    ClimbInputFrame f;
    grip(c, r, Climber::RIGHT, f);
    c->push_input(f);
    fresh.ticks(1);
    ASSERT_TRUE(c->can_mantle);
    got.clear();
    f.jump_pressed = true;
    c->push_input(f);
    fresh.ticks(1);
    EXPECT_THAT(got, ElementsAre("released 1", "jumped 3"));
    EXPECT_EQ(c->state, Climber::MANTLING);
    EXPECT_NEAR(c->hands[Climber::RIGHT].strength, 97.0f, 0.5f);
    got.clear();
    // No hand grabs and the jump press does nothing while it runs.
    f.jump_pressed = false;
    int ticks = 0;
    while (c->state == Climber::MANTLING && ticks < 200) {
      ClimbInputFrame g = f;
      g.jump_pressed = ticks == 3;
      c->push_input(g);
      fresh.ticks(1);
      ++ticks;
      if (c->state == Climber::MANTLING) { EXPECT_FALSE(c->hands[Climber::RIGHT].is_gripped()); }
    }
    if (!blocked) {
      EXPECT_LT(ticks, 60);
      // It ends just above the ledge and settles onto it.
      fresh.ticks(30);
      EXPECT_EQ(c->state, Climber::GROUNDED);
      EXPECT_NEAR(c->global_position().y, 2.6f, 0.05f);
      EXPECT_LT(c->global_position().z, -0.6f);
    } else {
      // 1.4 s, then the state is resolved again on the next step.
      EXPECT_GE(ticks, 84);
      EXPECT_LE(ticks, 86);
    }
    EXPECT_THAT(got, Not(Contains("jumped 3")));
  }
}

// --- arm ropes -----------------------------------------------------------------------------

TEST_F(ClimberMotionTest, PullingShortensTheArmRopesAndLettingGoLetsThemOut) {
  ClimbInputFrame f;
  Climber* c = hang_two(f);
  c->push_input(f);
  scene.ticks(1);
  f.pull = true;
  int ticks = 0;
  while (c->hands[Climber::LEFT].rope_length > 0.42f + 1e-6f && ticks < 100) {
    c->push_input(f);
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_EQ(ticks, 15);  // 0.26 m at 1.1 m/s: about 0.24 s
  EXPECT_FLOAT_EQ(c->hands[Climber::RIGHT].rope_length, 0.42f);
  f.pull = false;
  ticks = 0;
  while (c->hands[Climber::LEFT].rope_length < 0.68f - 1e-6f && ticks < 100) {
    c->push_input(f);
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_EQ(ticks, 10);  // at 1.6 m/s: about 0.16 s
}

TEST_F(ClimberMotionTest, InAHoistCarPullingLeavesTheArmRopesAlone) {
  MechBody* car = HoldWall::mech_body(scene.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
  car->set_meta("hoist_car", true);
  Hold* chain = HoldWall::hold(scene.root(), Vector3(0.19f, 1.3f, -0.44f));
  Climber* c = spawn(Vector3(0, 0.6f, 0), 1.0f);
  ClimbInputFrame f;
  grip(c, chain, Climber::RIGHT, f);
  f.pull = true;
  for (int i = 0; i < 30; ++i) {
    c->push_input(f);
    scene.ticks(1);
  }
  EXPECT_EQ(c->state, Climber::GROUNDED);
  EXPECT_FLOAT_EQ(c->hands[Climber::RIGHT].rope_length, 0.68f);
  // Without the tag the same pull shortens them.
  car->remove_meta("hoist_car");
  c->push_input(f);
  scene.ticks(1);
  EXPECT_LT(c->hands[Climber::RIGHT].rope_length, 0.68f);
}

TEST_F(ClimberMotionTest, TheArmRopeHoldsAHangingClimberAndOnlyPulls) {
  scene.world->set_gravity(Vector3(0, -9.8f, 0));
  Hold* r = HoldWall::hold(scene.root(), Vector3(0.19f, 2.0f, 0));
  Climber* c = spawn(Vector3(0, 1.6f, 0), 1.0f);
  ClimbInputFrame f;
  grip(c, r, Climber::RIGHT, f);
  // Closer than the rope length: free to fall until the rope holds.
  for (int i = 0; i < 120; ++i) {
    c->push_input(f);
    scene.ticks(1);
  }
  const float dist = glm::distance(c->get_shoulder_world(Climber::RIGHT), r->global_position());
  EXPECT_NEAR(dist, 0.68f, 0.02f);
  EXPECT_LT(glm::length(c->linear_velocity()), 0.2f);
  // A shove upward is never held back.
  c->set_linear_velocity(Vector3(0, 2, 0));
  c->push_input(f);
  scene.ticks(1);
  EXPECT_GT(c->linear_velocity().y, 1.5f);
}

TEST_F(ClimberMotionTest, AClimberHangingFromAMovingHoldMovesWithIt) {
  Hold* r = HoldWall::hold(scene.root(), Vector3(0.19f, 1.88f, 0));
  Climber* c = spawn(Vector3(0, 1.2f, 0), 1.0f);
  ClimbInputFrame f;
  grip(c, r, Climber::RIGHT, f);
  float x = 0.0f;
  for (int i = 0; i < 180; ++i) {
    r->set_position(r->position() + Vector3(kDt, 0, 0));
    c->push_input(f);
    scene.ticks(1);
    if (i == 59) x = c->global_position().x;
    ASSERT_LT(glm::distance(c->get_shoulder_world(Climber::RIGHT), r->global_position()), 0.72f) << i;
  }
  // Over the last two seconds it kept the hold's pace, swinging under it.
  EXPECT_NEAR(c->global_position().x - x, 2.0f, 0.15f);
  EXPECT_TRUE(c->hands[Climber::RIGHT].is_gripped());
}

TEST_F(ClimberMotionTest, HandsOnATeammatesHandleAreLeftToTheTeamSolver) {
  auto* handle = scene.root()->make_child<TeamHandle>();
  handle->set_position(Vector3(0.19f, 3.0f, 0));
  Climber* c = spawn(Vector3(0, 1, 0));
  ClimbInputFrame f;
  c->hands[Climber::RIGHT].attach(handle, handle->global_position(), Vector3(0, 0, 1), 0.68f);
  f.grab_right = true;
  f.pull = true;
  c->push_input(f);
  scene.ticks(1);
  EXPECT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  EXPECT_NEAR(c->global_position().y, 1.0f, 1e-3f);
  // Its length still follows the pull.
  EXPECT_NEAR(c->hands[Climber::RIGHT].rope_length, 0.68f - 1.1f * kDt, 1e-4f);
}

}  // namespace
}  // namespace tez::test
