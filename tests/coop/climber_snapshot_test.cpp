// A climber written into a snapshot and a puppet posed from snapshots: everything a teammate's
// picture needs arrives, short gaps curve and long ones blend straight, a pose runs on past
// the newest snapshot, and a far jump takes the camera along instead of sweeping it.
#include "coop/climber_snapshot.h"

#include <gtest/gtest.h>

#include "player/climber.h"
#include "player/orbit_camera.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/rig_fixture.h"

namespace tez {
namespace {

using eng::Vector3;

// Two climbers stand 4 m apart: `source` is packed, `puppet` receives. The puppet is spawned
// second because the fixture's `climber` is taken over by each spawn, so the first pointer has to
// be saved before the second call.
class ClimberSnapshotTest : public test::RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    spawn(Vector3(0.0f, 1.0f, 0.0f));
    source = climber;
    spawn(Vector3(0.0f, 1.0f, 4.0f));
    puppet = climber;
    puppet->puppet = true;
    puppet->is_primary = false;
  }

  // A snapshot of `source` moved to `at` with velocity `v`.
  std::vector<float> at(const Vector3& p, const Vector3& v = Vector3(0.0f)) {
    // Packing a real climber keeps every other field plausible; only the first six floats,
    // position then velocity, are overwritten.
    std::vector<float> s = ClimberSnapshot::pack(*source);
    s[0] = p.x, s[1] = p.y, s[2] = p.z;
    s[3] = v.x, s[4] = v.y, s[5] = v.z;
    return s;
  }

  Climber* source = nullptr;
  Climber* puppet = nullptr;
};

TEST_F(ClimberSnapshotTest, ASnapshotCarriesTheClimberToItsPuppet) {
  source->state = Climber::WALL;
  source->exhausted = true;
  source->on_ice = true;
  source->stamina = 42.0f;
  source->facing_yaw = 1.2f;
  source->wall_normal = Vector3(0.0f, 0.0f, 1.0f);
  source->team_tension = 300.0f;
  ClimbInputFrame f;
  f.move = eng::Vector2(0.0f, 1.0f);
  f.pull = true;
  source->push_input(f);
  // The frame is set as last_input by hand because no tick runs here that could take it from the
  // pushed input.
  source->last_input = f;
  HandGrip& left = source->hands[0];
  left.phase = HandGrip::GRIPPED;
  left.anchor_world = Vector3(1.0f, 2.0f, 3.0f);
  left.chalk = 0.7f;
  left.tired = true;
  left.surface = 1;
  source->hands[1].phase = HandGrip::REACHING;
  source->hands[1].reach_point = Vector3(-1.0f, 2.5f, 0.0f);

  const std::vector<float> s = ClimberSnapshot::pack(*source);
  // Pins the array's size: a field added to the snapshot or taken from it has to change this
  // number and the short array's size below.
  ASSERT_EQ(s.size(), 77u);
  int changes = 0;
  puppet->state_changed.connect([&](int now, int before) {
    ++changes;
    EXPECT_EQ(now, Climber::WALL);
    EXPECT_EQ(before, Climber::AIRBORNE);
  });
  // The same snapshot is applied twice on purpose. The first call moves the puppet from AIRBORNE
  // to WALL, the second finds it there already, so the signal must fire exactly once.
  ClimberSnapshot::apply(*puppet, s, s, 1.0f, 0.0f);
  ClimberSnapshot::apply(*puppet, s, s, 1.0f, 0.0f);
  EXPECT_EQ(changes, 1);
  EXPECT_VEC_NEAR(puppet->net_target, source->global_position(), 1e-5f);
  EXPECT_EQ(puppet->state, Climber::WALL);
  EXPECT_TRUE(puppet->exhausted && puppet->on_ice);
  EXPECT_FALSE(puppet->grounded);
  EXPECT_FLOAT_EQ(puppet->stamina, 42.0f);
  EXPECT_NEAR(puppet->facing_yaw, 1.2f, 1e-5f);
  EXPECT_FLOAT_EQ(puppet->team_tension, 300.0f);
  EXPECT_EQ(puppet->hands[0].phase, HandGrip::GRIPPED);
  EXPECT_VEC_NEAR(puppet->hands[0].anchor_world, Vector3(1.0f, 2.0f, 3.0f), 1e-5f);
  EXPECT_FLOAT_EQ(puppet->hands[0].chalk, 0.7f);
  EXPECT_TRUE(puppet->hands[0].tired);
  EXPECT_EQ(puppet->hands[0].surface, 1);
  EXPECT_EQ(puppet->hands[1].phase, HandGrip::REACHING);
  EXPECT_VEC_NEAR(puppet->hands[1].reach_point, Vector3(-1.0f, 2.5f, 0.0f), 1e-5f);
  // The teammate's last input: the stick forward, turned by the facing.
  EXPECT_TRUE(puppet->last_input.pull);
  // At yaw 1.2 the stick (0, 1) becomes about (-0.932, 0, -0.362) in the world.
  EXPECT_VEC_NEAR(puppet->last_input.move_world, Vector3(-std::sin(1.2f), 0.0f, -std::cos(1.2f)), 1e-5f);
  // A short array is no snapshot.
  ClimberSnapshot::apply(*puppet, s, std::vector<float>(76, 0.0f), 1.0f, 0.0f);
  // The rejected array is one float short of 77 and comes as the second of the pair, beside a
  // whole first one.
  EXPECT_EQ(puppet->state, Climber::WALL);
}

TEST_F(ClimberSnapshotTest, ShortGapsCurveLongGapsAndTravelsBlendStraight) {
  struct Case {
    const char* what;
    Vector3 to;
    float dt;
    float expected_x;
  };
  // From the origin moving at 10 m/s along x, to a standstill; at k = 0.5.
  const Case cases[] = {
      {"short gap: curved, the curve's pull held to 8 cm", Vector3(1.0f, 0.0f, 0.0f), 0.1f, 0.5f + 0.08f},
      {"a gap of 0.2 s or more: straight", Vector3(1.0f, 0.0f, 0.0f), 0.25f, 0.5f},
      {"a travel of 3 m or more: straight", Vector3(3.5f, 0.0f, 0.0f), 0.1f, 1.75f},
      {"no gap: straight", Vector3(1.0f, 0.0f, 0.0f), 0.0f, 0.5f},
  };
  for (const Case& c : cases) {
    // Each case starts from the same target, so the one before it cannot affect the result.
    puppet->net_target = Vector3(0.0f);
    ClimberSnapshot::apply(*puppet, at(Vector3(0.0f), Vector3(10.0f, 0.0f, 0.0f)), at(c.to), 0.5f, 0.0f, c.dt);
    EXPECT_NEAR(puppet->net_target.x, c.expected_x, 1e-4f) << c.what;
  }
}

TEST_F(ClimberSnapshotTest, APoseRunsOnPastTheNewestSnapshotAlongItsVelocity) {
  const auto s = at(Vector3(2.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, -3.0f));
  // Both snapshots are the same, so the blend factor of 0 does not matter. The 0.1 s of run-on at
  // -3 m/s gives z = -0.3.
  ClimberSnapshot::apply(*puppet, s, s, 0.0f, 0.1f);
  EXPECT_VEC_NEAR(puppet->net_target, Vector3(2.0f, 1.0f, -0.3f), 1e-5f);
}

TEST_F(ClimberSnapshotTest, AFarJumpTakesTheCameraAlongAndANearMoveDoesNot) {
  OrbitCamera* camera = root->camera_rig.get();
  // Settles the puppet at its spawn point first, so that the camera position read next is a fair
  // baseline.
  ClimberSnapshot::apply(*puppet, at(Vector3(0.0f, 1.0f, 4.0f)), at(Vector3(0.0f, 1.0f, 4.0f)), 1.0f, 0.0f);
  const Vector3 before = camera->global_position();
  // A 3 m move still counts as near. No tick runs between the readings, so any camera movement
  // would come from apply itself.
  ClimberSnapshot::apply(*puppet, at(Vector3(0.0f, 1.0f, 7.0f)), at(Vector3(0.0f, 1.0f, 7.0f)), 1.0f, 0.0f);
  EXPECT_VEC_NEAR(camera->global_position(), before, 1e-5f);
  const Vector3 far(30.0f, 1.0f, 4.0f);
  ClimberSnapshot::apply(*puppet, at(far), at(far), 1.0f, 0.0f);
  // The jump is about 30 m. The two bounds together show that the camera left its old place and
  // came out near the puppet, without fixing its exact offset.
  EXPECT_LT(glm::length(camera->global_position() - far), 10.0f);
  EXPECT_GT(glm::length(camera->global_position() - before), 20.0f);
}

}  // namespace
}  // namespace tez
