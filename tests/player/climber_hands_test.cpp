// The climber's aim, three-stage grip search, reaching and releases, on walls of real holds.
// The climber stands at (0, 1, 0) facing -z; its right shoulder is at (0.19, 1.2, 0).
#include <gtest/gtest.h>

#include "climber_fixture.h"
#include "core/phys_layers.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Spawns a climber in front of real holds and rock, drives it tick by tick with grab frames built
// from a camera and a target, and checks what the hands do. A grab takes the aimed hold when it is
// near enough, otherwise what the arm's line or the space around the reach tip offers. The same
// kind of frame is then held through releases, cooldowns, disabled or freed holds and a moving
// body, with times counted in ticks of 1/60 s. Tests that loop over cases build a new PhysicsScene
// for each one, because a hold left from an earlier case could be found by the search.
constexpr float kEps = 1e-3f;
const Vector3 kRightShoulder(0.19f, 1.2f, 0.0f);

class ClimberHandsTest : public ClimberFixture {
 protected:
  // Holds the right grab with the aim from a camera behind the shoulder toward target.
  void reach_right(Climber* c, const Vector3& camera, const Vector3& target, int ticks) {
    hold_frame(c, aim_frame(camera, target, false, true), ticks);
  }
  // Ticks holding the right grab until the hand grips (at most limit); -1 when it never does.
  int ticks_until_grip(Climber* c, const ClimbInputFrame& f, int limit) {
    // Counting starts at 1, so the result includes the tick that grips, and any result above 0
    // means a grip.
    for (int i = 1; i <= limit; ++i) {
      hold_frame(c, f, 1);
      if (c->hands[Climber::RIGHT].is_gripped()) return i;
    }
    return -1;
  }
};

TEST_F(ClimberHandsTest, TheAimedHoldIsTheOnlyGripWithinTwiceTheReach) {
  Climber* c = spawn();
  Hold* aimed = HoldWall::hold(scene.root(), Vector3(0.19f, 1.2f, -1.2f));
  Hold* on_the_arm = HoldWall::hold(scene.root(), Vector3(0.19f, 1.2f, -0.6f));
  // The line from this camera to the aimed hold is about 1.44 m high at z = -0.6, some 0.24 m
  // above the nearer hold's centre. The aim passes over that hold while the arm's level line runs
  // through it.
  const Vector3 camera(0.19f, 2.5f, 2.0f);  // over the nearer hold
  // A full reach takes 0.12 s, about 7 ticks, so after 30 the hand has settled 0.82 m from the
  // shoulder.
  reach_right(c, camera, aimed->global_position(), 30);
  EXPECT_TRUE(c->aim_hit_hold);
  EXPECT_EQ(c->aim_collider.get(), aimed);
  EXPECT_FALSE(c->aim_hold_in_reach);
  // 1.2 m away: the hand stays reaching, and the hold on its line is never taken instead.
  EXPECT_EQ(c->hands[Climber::RIGHT].phase, HandGrip::REACHING);
  EXPECT_FLOAT_EQ(c->hands[Climber::RIGHT].extension, 1.0f);
  EXPECT_VEC_NEAR(c->hands[Climber::RIGHT].reach_point, kRightShoulder + Vector3(0, 0, -0.82f), 0.02f);
  EXPECT_THAT(take_events(), IsEmpty());

  // Closer, the aimed hold is gripped at the aimed point, past the nearer one; the event
  // carries that point.
  std::vector<Vector3> grip_points;
  c->hand_gripped.connect([&](int, Vector3 p) { grip_points.push_back(p); });
  // The shoulder moves to z = -0.4. The aimed hold's near face at z = -1.14 is then 0.74 m away,
  // inside the 0.82 m reach.
  c->teleport(Vector3(0, 1, -0.4f), 0.0f);
  reach_right(c, camera, aimed->global_position(), 2);
  EXPECT_TRUE(c->aim_hold_in_reach);
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  EXPECT_EQ(c->hands[Climber::RIGHT].body.get(), aimed);
  EXPECT_NE(c->hands[Climber::RIGHT].body.get(), on_the_arm);
  // State events give the new state first: 3 1 is the change from airborne (1) to hanging (3), and
  // it follows the grip that causes it.
  EXPECT_THAT(take_events(), ElementsAre("teleported", "hand_gripped 1", "state_changed 3 1"));
  EXPECT_NEAR(c->hands[Climber::RIGHT].anchor_world.z, -1.14f, 0.01f);
  ASSERT_EQ(grip_points.size(), 1u);
  EXPECT_VEC_NEAR(grip_points[0], c->hands[Climber::RIGHT].anchor_world, kEps);
}

TEST_F(ClimberHandsTest, WithoutAnAimedHoldTheArmRayAndTheAssistSphereFindHolds) {
  struct Case {
    const char* what;
    bool rock;
    Vector3 hold;
    bool grips;
    // Level with the shoulder and straight along -z; a case without its own camera and target uses
    // this line.
    Vector3 camera = Vector3(0.19f, 1.2f, 2.0f);
    Vector3 target = Vector3(0.19f, 1.2f, -5.0f);
  };
  // Hold boxes extend 0.06 m from their centres, and a full reach ends at x = 0.19, z = -0.82. A
  // centre at x = 0.34 is 0.15 m aside, which leaves 0.09 m to the box; at x = 0.50 it is 0.25 m.
  // With the raised camera the aim passes about 0.08 m over the hold and meets the rock, while the
  // arm's level line hits the hold.
  const Case cases[] = {
      {"aim on rock, hold 9 cm beside the reach tip", true, Vector3(0.34f, 1.2f, -0.85f), true},
      {"aim into nothing, hold 9 cm beside the reach tip", false, Vector3(0.34f, 1.2f, -0.85f), true},
      {"aim on rock, hold 25 cm beside the reach tip", true, Vector3(0.50f, 1.2f, -0.85f), false},
      {"aim on rock, hold on the arm's line", true, Vector3(0.19f, 1.2f, -0.5f), true, Vector3(0.19f, 2.2f, 2.0f),
       Vector3(0.19f, 1.2f, -0.9f)},
      {"aim on rock, hold beside the line but behind the rock face", true, Vector3(0.34f, 1.2f, -1.25f), false},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    // The rock is 0.2 m thick around z = -1, so its near face is at -0.9 and its back at -1.1. The
    // last case's hold at -1.25 lies wholly behind it and must not be taken through the wall.
    if (k.rock) HoldWall::rock(fresh.root(), Vector3(0, 1.2f, -1.0f), Vector3(4, 3, 0.2f));
    Hold* hold = HoldWall::hold(fresh.root(), k.hold);
    int gripped_at = -1;
    c->hand_gripped.connect([&](int side, Vector3) { gripped_at = side; });
    const ClimbInputFrame f = aim_frame(k.camera, k.target, false, true);
    for (int i = 0; i < 20; ++i) {
      c->push_input(f);
      fresh.ticks(1);
    }
    // A grip counts here only if the aim did not find the hold, otherwise the case would exercise
    // the first search stage instead of the later ones.
    EXPECT_FALSE(c->aim_hit_hold) << k.what;
    EXPECT_EQ(c->hands[Climber::RIGHT].is_gripped(), k.grips) << k.what;
    EXPECT_EQ(gripped_at, k.grips ? Climber::RIGHT : -1) << k.what;
    if (k.grips) { EXPECT_EQ(c->hands[Climber::RIGHT].body.get(), hold) << k.what; }
  }
}

TEST_F(ClimberHandsTest, TheReachEasesOutAndRetractsWhenLetGo) {
  Climber* c = spawn();
  const ClimbInputFrame reach = aim_frame(Vector3(0.19f, 1.2f, 2.0f), Vector3(0.19f, 1.2f, -5.0f), false, true);
  hold_frame(c, reach, 1);
  const HandGrip& h = c->hands[Climber::RIGHT];
  const float e = 1.0f / 60.0f / 0.12f;
  EXPECT_NEAR(h.extension, e, 1e-5f);
  // The distance starts at 0.35 m and eases out over another 0.47 m. With e about 0.139, 1 -
  // 0.861² is about 0.26, so r is about 0.47 m; a linear reach would be at 0.42 m.
  const float r = 0.35f + 0.47f * (1.0f - (1.0f - e) * (1.0f - e));
  EXPECT_VEC_NEAR(h.reach_point, kRightShoulder + Vector3(0, 0, -r), kEps);
  hold_frame(c, reach, 10);
  EXPECT_FLOAT_EQ(h.extension, 1.0f);
  hold_frame(c, ClimbInputFrame(), 1);
  EXPECT_EQ(h.phase, HandGrip::IDLE);
  // Retracting takes 0.7 of the reach time, 0.084 s, so one tick removes about 0.198. The reach
  // point does not ease back with it: it is at the shoulder at once.
  EXPECT_NEAR(h.extension, 1.0f - 1.0f / 60.0f / (0.7f * 0.12f), 1e-5f);
  EXPECT_VEC_NEAR(h.reach_point, kRightShoulder, kEps);
}

TEST_F(ClimberHandsTest, LettingGoOfTheControlReleasesAtOnceAndTheHoldCanBeRetaken) {
  Climber* c = spawn();
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.19f, 1.2f, -0.6f));
  const ClimbInputFrame grab = aim_frame(Vector3(0.19f, 1.2f, 2.0f), hold->global_position(), false, true);
  EXPECT_GT(ticks_until_grip(c, grab, 10), 0);
  const HandGrip& h = c->hands[Climber::RIGHT];
  EXPECT_FLOAT_EQ(h.rope_length, 0.68f);
  EXPECT_EQ(h.surface, static_cast<int>(Hold::Surface::SOLID));
  EXPECT_FLOAT_EQ(h.grip_multiplier, Hold::default_multiplier(Hold::Kind::JUG));
  // Written as an inequality of two flags: grab_airborne must be the opposite of grounded.
  EXPECT_FALSE(h.grab_airborne == c->grounded);
  hold_frame(c, ClimbInputFrame(), 1);
  EXPECT_EQ(h.phase, HandGrip::IDLE);
  // The release leaves the arm partly extended instead of at 0, which gives the next reach a head
  // start.
  EXPECT_FLOAT_EQ(h.extension, 0.4f);
  EXPECT_EQ(h.cooldown, 0.0f);
  // The hold's id is recorded even without a cooldown, yet the same hold is gripped again one tick
  // later. The id alone must therefore not block a grip.
  EXPECT_EQ(h.ignore_rid, hold->object_id());
  EXPECT_EQ(ticks_until_grip(c, grab, 10), 1);
  // Hanging in the air with nothing under the feet, AIRBORNE between the grips.
  EXPECT_THAT(take_events(), ElementsAre("hand_gripped 1", "state_changed 3 1", "hand_released 1", "state_changed 1 3",
                                         "hand_gripped 1", "state_changed 3 1"));
}

TEST_F(ClimberHandsTest, AReleaseWithCooldownBlocksReachingAndTheSameHold) {
  struct Case {
    const char* what;
    bool other_hold;
    int first_tick, last_tick;  // the regrip comes within these ticks after the release
  };
  // At 60 ticks a second 0.35 s is 21 ticks and 0.18 s is 10.8, so 11. The upper bounds leave two
  // more ticks for the hand to reach out again.
  const Case cases[] = {
      {"alone: the same hold after 0.35 s", false, 21, 23},
      {"another hold beside it: that one after 0.18 s", true, 11, 13},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    Hold* hold = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.2f, -0.6f));
    // The aim stays on the first hold, which is being ignored. This one is 0.09 m beside that
    // line, so it has to be found without being aimed at.
    Hold* other = k.other_hold ? HoldWall::hold(fresh.root(), Vector3(0.34f, 1.2f, -0.6f)) : nullptr;
    const ClimbInputFrame grab = aim_frame(Vector3(0.19f, 1.2f, 2.0f), hold->global_position(), false, true);
    HandGrip& h = c->hands[Climber::RIGHT];
    for (int i = 0; i < 10 && !h.is_gripped(); ++i) {
      c->push_input(grab);
      fresh.ticks(1);
    }
    ASSERT_EQ(h.body.get(), hold) << k.what;
    // Called between ticks, so both timers can be compared with their full starting values.
    c->_release_hand(h, true);
    EXPECT_FLOAT_EQ(h.cooldown, 0.18f);
    EXPECT_FLOAT_EQ(h.ignore_timer, 0.35f);
    int regrip = -1;
    for (int i = 1; i <= 40 && regrip < 0; ++i) {
      c->push_input(grab);
      fresh.ticks(1);
      // Ten ticks are 0.167 s, still within the 0.18 s cooldown, so the hand may not even start
      // reaching.
      if (i <= 10) { EXPECT_EQ(h.phase, HandGrip::IDLE) << k.what << " tick " << i; }
      if (h.is_gripped()) regrip = i;
    }
    EXPECT_GE(regrip, k.first_tick) << k.what;
    EXPECT_LE(regrip, k.last_tick) << k.what;
    EXPECT_EQ(h.body.get(), k.other_hold ? other : hold) << k.what;
  }
}

TEST_F(ClimberHandsTest, ReleasingAllWithCooldownStopsAReachingHandToo) {
  Climber* c = spawn();
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.19f, 1.2f, -0.6f));
  ClimbInputFrame f = aim_frame(Vector3(0.19f, 1.2f, 2.0f), hold->global_position(), false, true);
  hold_frame(c, f, 5);
  f.grab_left = true;
  // Looking straight up gives the left hand nothing to grip, so it is still reaching when
  // everything is released.
  f.look_dir = Vector3(0, 1, 0);
  hold_frame(c, f, 1);
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  ASSERT_TRUE(c->hands[Climber::LEFT].is_reaching());
  // Drops the right hand's grip events, so the next comparison sees just what the release emits.
  take_events();
  c->_release_all(true);
  // The left hand held nothing and so emits no release, but it still gets the cooldown.
  EXPECT_THAT(take_events(), ElementsAre("hand_released 1"));
  EXPECT_FLOAT_EQ(c->hands[Climber::LEFT].cooldown, 0.18f);
  hold_frame(c, f, 1);
  EXPECT_EQ(c->hands[Climber::LEFT].phase, HandGrip::IDLE);
}

TEST_F(ClimberHandsTest, AHoldThatIsDisabledOrFreedLetsTheHandGo) {
  struct Case {
    const char* what;
    bool freed;
  };
  for (const Case& k : {Case{"disabled by its mechanism: with cooldown", false}, Case{"freed: without cooldown", true}}) {
    PhysicsScene fresh;
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    Hold* hold = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.2f, -0.6f));
    const eng::ObjectId id = hold->object_id();
    std::vector<int> released;
    c->hand_released.connect([&](int side) { released.push_back(side); });
    const ClimbInputFrame grab = aim_frame(Vector3(0.19f, 1.2f, 2.0f), hold->global_position(), false, true);
    HandGrip& h = c->hands[Climber::RIGHT];
    for (int i = 0; i < 10 && !h.is_gripped(); ++i) {
      c->push_input(grab);
      fresh.ticks(1);
    }
    ASSERT_TRUE(h.is_gripped()) << k.what;
    if (k.freed)
      hold->queue_free();
    else
      hold->set_hold_enabled(false);
    // The control stays held, so the release can come only from the change to the hold.
    c->push_input(grab);
    fresh.ticks(1);
    EXPECT_EQ(released, std::vector<int>{Climber::RIGHT}) << k.what;
    EXPECT_FALSE(h.is_gripped()) << k.what;
    EXPECT_FALSE(h.body) << k.what;
    if (k.freed) {
      EXPECT_EQ(h.cooldown, 0.0f) << k.what;
    } else {
      // The tolerance is far below one tick (0.0167 s): the tick that lets go must not also run
      // the timers down.
      EXPECT_NEAR(h.cooldown, 0.18f, 1e-4f) << k.what;
      EXPECT_NEAR(h.ignore_timer, 0.35f, 1e-4f) << k.what;
      EXPECT_EQ(h.ignore_rid, id) << k.what;
    }
  }
}

TEST_F(ClimberHandsTest, TiredOrChalkingHandsNeverReachAndAnExhaustedClimberShowsNoHoldInReach) {
  Climber* c = spawn();
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.19f, 1.2f, -0.6f));
  const ClimbInputFrame grab = aim_frame(Vector3(0.19f, 1.2f, 2.0f), hold->global_position(), true, true);
  // A tired hand is a weak one (it stays tired until it recovers to 28).
  c->hands[Climber::RIGHT].tired = true;
  c->hands[Climber::RIGHT].strength = 10.0f;
  // Five seconds outlast the ten ticks held below, so the left hand is chalking throughout.
  c->hands[Climber::LEFT].chalk_timer = 5.0f;
  hold_frame(c, grab, 10);
  EXPECT_EQ(c->hands[Climber::RIGHT].phase, HandGrip::IDLE);
  EXPECT_EQ(c->hands[Climber::LEFT].phase, HandGrip::IDLE);
  // The aim still reports the hold although neither hand can take it; being exhausted is what
  // turns the report off.
  EXPECT_TRUE(c->aim_hold_in_reach);
  c->exhausted = true;
  hold_frame(c, grab, 1);
  EXPECT_FALSE(c->aim_hold_in_reach);
}

TEST_F(ClimberHandsTest, AnAnchorFollowsAMovingBodyWithItsVelocityCapped) {
  Climber* c = spawn();
  // A hold riding on a car whose own box is out of the climber's way.
  MechBody* car = HoldWall::mech_body(scene.root(), Vector3(0.19f, 1.2f, -0.6f), Vector3(1, 0.2f, 1));
  car->first_shape()->set_position(Vector3(0, 0, -3));
  Hold* hold = HoldWall::hold(car, Vector3(0.0f));
  const ClimbInputFrame grab = aim_frame(Vector3(0.19f, 1.2f, 2.0f), hold->global_position(), false, true);
  HandGrip& h = c->hands[Climber::RIGHT];
  ASSERT_GT(ticks_until_grip(c, grab, 10), 0);
  ASSERT_EQ(h.body.get(), hold);
  // The hold sits unturned at the car's origin, so this anchor, local to the hold, can be
  // transformed by the car below.
  const Vector3 local = h.local_anchor;

  // The car sinks at 3 m/s.
  for (int i = 0; i < 5; ++i) {
    // 0.05 m a tick at 60 ticks a second is 3 m/s.
    car->set_position(car->position() + Vector3(0, -0.05f, 0));
    hold_frame(c, grab, 1);
  }
  EXPECT_VEC_NEAR(h.anchor_world, car->global_transform().xform(local), kEps);
  EXPECT_VEC_NEAR(h.anchor_velocity, Vector3(0, -3, 0), 0.01f);
  EXPECT_NEAR(h.grip_time, 5.0f / 60.0f, 1e-4f);

  // It turns a quarter about its centre: the anchor and its normal turn with it.
  const Vector3 normal = h.anchor_normal;
  car->set_basis(eng::Basis(Vector3(0, 1, 0), static_cast<float>(eng::kPi / 2)));
  hold_frame(c, grab, 1);
  EXPECT_VEC_NEAR(h.anchor_world, car->global_transform().xform(local), kEps);
  EXPECT_VEC_NEAR(h.anchor_normal, eng::Basis(Vector3(0, 1, 0), static_cast<float>(eng::kPi / 2)).xform(normal), kEps);

  // A 2 m jump in one tick is no 120 m/s anchor.
  car->set_position(car->position() + Vector3(2, 0, 0));
  hold_frame(c, grab, 1);
  EXPECT_TRUE(h.is_gripped());
  // The cap shortens the velocity but keeps its direction, so x still carries nearly all of it.
  // The grip itself survives the jump.
  EXPECT_NEAR(glm::length(h.anchor_velocity), HandGrip::MAX_ANCHOR_SPEED, 1e-3f);
  EXPECT_GT(h.anchor_velocity.x, 14.0f);
}

}  // namespace
}  // namespace tez::test
