// The climber's body, input intake and latches, step order, teleports and respawns, shoves,
// the clip press, emotes, puppets and the handle parts.
#include "player/climber.h"

#include <gtest/gtest.h>

#include "climber_fixture.h"
#include "coop/team_handle.h"
#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "player/i_belay_rope.h"
#include "player/i_interactable.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kEps = 1e-3f;

ClimbInputFrame press(bool ClimbInputFrame::*field) {
  ClimbInputFrame f;
  f.*field = true;
  return f;
}

// A usable object that records who used it.
class Lever : public eng::Node3D, public IInteractable {
 public:
  explicit Lever(std::string kind, bool local_only = false) : eng::Node3D("Lever"), kind(std::move(kind)), local(local_only) {
    add_to_group("interactables");
  }
  float interact_radius() const override { return 2.0f; }
  bool can_interact(const Climber&) const override { return usable; }
  bool is_local_only() const override { return local; }
  Vector3 get_interact_point() const override { return global_position(); }
  std::string get_interact_hint() const override { return "lever"; }
  std::string interact(Climber&) override {
    ++uses;
    return kind;
  }
  std::string kind;
  bool local;
  bool usable = true;
  int uses = 0;
};

// A belay rope that records the calls of the climber's step.
class FakeRope : public eng::Node, public IBelayRope {
 public:
  FakeRope() : eng::Node("BelayRope") {}
  bool is_clipped() const override { return clipped; }
  bool is_taut() const override { return false; }
  void toggle_clip() override { ++toggles; }
  void on_climber_teleported(const Vector3& to) override { teleports.push_back(to); }
  RopeMotion constrain(const Vector3& p, const Vector3& v, float, bool, const ClimbInputFrame&) override {
    ++constrains;
    return {p, v + Vector3(0.0f, 0.0f, 1.0f)};
  }
  bool clipped = false;
  int toggles = 0;
  int constrains = 0;
  std::vector<Vector3> teleports;
};

class ClimberTest : public ClimberFixture {};

TEST_F(ClimberTest, BodyIsSetUpFromTheTuningRecord) {
  Climber* c = spawn(Vector3(0, 3, 0), 1.0f);
  EXPECT_FLOAT_EQ(c->mass(), 55.0f);
  EXPECT_EQ(c->angular_factor(), Vector3(0.0f));
  EXPECT_TRUE(c->is_ccd_enabled());
  EXPECT_EQ(c->friction(), 0.0f);
  EXPECT_EQ(c->bounce(), 0.0f);
  EXPECT_EQ(c->collision_layer(), PhysLayers::PLAYER);
  EXPECT_EQ(c->collision_mask(), PhysLayers::PLAYER_MASK);
  ASSERT_NE(c->first_shape(), nullptr);
  EXPECT_EQ(c->first_shape()->shape().kind, eng::Shape::Kind::CAPSULE);
  EXPECT_TRUE(c->is_in_group("climbers"));
  EXPECT_TRUE(c->is_in_group("local_climber"));
  EXPECT_TRUE(c->is_in_group("save_listeners"));
  EXPECT_EQ(c->state, Climber::AIRBORNE);
  EXPECT_EQ(c->respawn_position, Vector3(0, 3, 0));

  // Dropped on the edge of a slab: it rests with its whole height (1.2 m) above the floor and
  // never turns, and it does not fall asleep on the floor.
  HoldWall::rock(scene.root(), Vector3(0.5f, -0.5f, 0), Vector3(2, 1, 2));
  c->teleport(Vector3(-0.4f, 1.0f, 0.0f), 0.0f);
  scene.ticks(150);
  EXPECT_NEAR(c->global_position().y, 0.6f, 0.03f);
  EXPECT_TRUE(c->global_transform().basis.is_equal_approx(eng::Basis(), 1e-4f));
  const float x = c->global_position().x;
  ClimbInputFrame walk;
  walk.move_world = Vector3(1.0f, 0.0f, 0.0f);
  hold_frame(c, walk, 10);
  EXPECT_GT(c->global_position().x, x + 0.1f);
}

TEST_F(ClimberTest, OnlyThePrimaryClimberIsTheLocalOne) {
  Climber* c = spawn(Vector3(0, 1, 0), 0.0f, false);
  EXPECT_TRUE(c->is_in_group("climbers"));
  EXPECT_FALSE(c->is_in_group("local_climber"));
}

TEST_F(ClimberTest, PressesPushedBeforeOneStepAllCount) {
  Climber* c = spawn();
  scene.ticks(1);
  c->push_input(press(&ClimbInputFrame::respawn_pressed));
  ClimbInputFrame later;
  later.grab_left = true;
  c->push_input(later);
  // The last frame pushed is the current one; the earlier press still fires.
  EXPECT_TRUE(c->last_input.same_fields(later));
  EXPECT_EQ(c->last_input.serial(), later.serial());
  scene.ticks(1);
  EXPECT_THAT(take_events(), ElementsAre("teleported", "respawned"));
  // Consumed once: no second respawn at the next step.
  scene.ticks(2);
  EXPECT_THAT(take_events(), IsEmpty());
}

TEST_F(ClimberTest, ARespawnTakesTwoStepsAndTheTeleportEndsTheSecond) {
  Climber* c = spawn(Vector3(0, 1, 0));
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.19f, 1.2f, -0.6f));
  const ClimbInputFrame grab = aim_frame(Vector3(0.19f, 1.5f, 2.0f), hold->global_position(), false, true);
  hold_frame(c, grab, 3);
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  take_events();

  c->teleport(Vector3(5, 1, 0), 0.0f);
  scene.ticks(1);
  c->respawn_position = Vector3(5, 1, 0);
  EXPECT_THAT(take_events(), ElementsAre("teleported", "hand_released 1"));
  EXPECT_VEC_NEAR(c->global_position(), Vector3(5, 1, 0), kEps);

  // A respawn press: the first step requests the teleport, the second moves the body and
  // does nothing else (no aim, no reach), the third runs normally.
  c->hands[Climber::LEFT].strength = 10.0f;
  c->set_linear_velocity(Vector3(0, 0, -2));
  ClimbInputFrame f = aim_frame(Vector3(5, 1.5f, 3), Vector3(5, 1.5f, -10), true, true);
  f.respawn_pressed = true;
  c->push_input(f);
  const Vector3 aim_before = c->aim_point;
  scene.ticks(1);
  EXPECT_THAT(take_events(), ElementsAre("teleported", "respawned"));
  EXPECT_FLOAT_EQ(c->hands[Climber::LEFT].strength, 100.0f);
  EXPECT_EQ(c->aim_point, aim_before);
  f.respawn_pressed = false;
  c->push_input(f);
  scene.ticks(1);
  EXPECT_VEC_NEAR(c->global_position(), Vector3(5, 1, 0), kEps);
  EXPECT_VEC_NEAR(c->linear_velocity(), Vector3(0.0f), kEps);
  EXPECT_EQ(c->aim_point, aim_before);
  EXPECT_EQ(c->hands[Climber::LEFT].phase, HandGrip::IDLE);
  c->push_input(f);
  scene.ticks(1);
  EXPECT_NE(c->aim_point, aim_before);
  EXPECT_EQ(c->hands[Climber::LEFT].phase, HandGrip::REACHING);
}

TEST_F(ClimberTest, FallingBelowTheKillHeightRespawnsWithFullStrength) {
  Climber* c = spawn(Vector3(0, 1, 0));
  scene.ticks(1);
  c->teleport(Vector3(0, -31, 0), 0.0f);
  scene.ticks(1);
  take_events();
  c->hands[Climber::RIGHT].strength = 5.0f;
  c->stamina = 40.0f;
  scene.ticks(1);
  EXPECT_THAT(take_events(), ElementsAre("teleported", "respawned"));
  scene.ticks(1);
  EXPECT_VEC_NEAR(c->global_position(), Vector3(0, 1, 0), kEps);
  EXPECT_FLOAT_EQ(c->hands[Climber::RIGHT].strength, 100.0f);
  EXPECT_FLOAT_EQ(c->stamina, 100.0f);
}

TEST_F(ClimberTest, RespawnRestoresTheRecordsFullStrengthAndClearsExhaustion) {
  Climber* c = spawn();
  c->config.hand_max_strength = 80.0f;
  c->exhausted = true;
  c->hands[0].tired = true;
  c->hands[0].chalk = 0.5f;
  c->hands[0].chalk_timer = 0.3f;
  c->respawn();
  EXPECT_THAT(take_events(), ElementsAre("teleported", "exhausted_changed 0", "respawned"));
  EXPECT_FLOAT_EQ(c->hands[0].strength, 80.0f);
  EXPECT_FLOAT_EQ(c->stamina, 80.0f);
  EXPECT_FALSE(c->hands[0].tired);
  EXPECT_EQ(c->hands[0].chalk_timer, 0.0f);
  EXPECT_EQ(c->hands[0].chalk, 0.5f);
}

TEST_F(ClimberTest, AShoveKnocksOffAndSetsTheVelocityAtTheNextStep) {
  Climber* c = spawn();
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.19f, 1.2f, -0.6f));
  hold_frame(c, aim_frame(Vector3(0.19f, 1.5f, 2.0f), hold->global_position(), false, true), 3);
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  take_events();
  c->set_linear_velocity(Vector3(0, 1.0f, 0));
  c->shove(Vector3(4, -3, 0), "log");
  EXPECT_THAT(take_events(), ElementsAre("hand_released 1", "knocked log"));
  EXPECT_FLOAT_EQ(c->hands[0].cooldown, 0.45f);
  EXPECT_FLOAT_EQ(c->hands[1].cooldown, 0.45f);
  // Within the knock cooldown a second shove changes nothing.
  c->shove(Vector3(0, 0, 9), "rock");
  EXPECT_THAT(take_events(), IsEmpty());
  scene.ticks(1);
  // x and z from the shove, the larger vertical speed kept (engine damping aside).
  EXPECT_VEC_NEAR(c->linear_velocity(), Vector3(4, 1, 0), 0.01f);
}

TEST_F(ClimberTest, AShoveIsIgnoredWhileATeleportIsPendingAndATeleportClearsIt) {
  Climber* c = spawn();
  scene.ticks(1);
  c->teleport(Vector3(2, 1, 0), 1.0f);
  EXPECT_TRUE(c->is_teleporting());
  EXPECT_FLOAT_EQ(c->facing_yaw, 1.0f);
  c->shove(Vector3(5, 0, 0), "log");
  scene.ticks(2);
  EXPECT_FALSE(c->is_teleporting());
  EXPECT_VEC_NEAR(c->linear_velocity(), Vector3(0.0f), kEps);
  EXPECT_THAT(take_events(), ElementsAre("teleported"));
}

TEST_F(ClimberTest, TheClipPressUsesTheNearestInteractableElseTogglesTheRope) {
  Climber* c = spawn(Vector3(0, 1, 0));
  auto* rope = scene.root()->make_child<FakeRope>();
  c->tether = eng::Handle<eng::Node>(rope);
  auto* far = scene.root()->make_child<Lever>("far");
  far->set_position(Vector3(0, 1, 1.5f));
  auto* near = scene.root()->make_child<Lever>("near");
  near->set_position(Vector3(0, 1, 1.0f));
  auto* out_of_range = scene.root()->make_child<Lever>("away");
  out_of_range->set_position(Vector3(0, 1, 5.0f));
  scene.ticks(1);

  c->push_input(press(&ClimbInputFrame::clip_pressed));
  scene.ticks(1);
  EXPECT_THAT(take_events(), ElementsAre("interacted near"));
  EXPECT_EQ(rope->toggles, 0);

  near->usable = false;
  c->push_input(press(&ClimbInputFrame::clip_pressed));
  scene.ticks(1);
  EXPECT_THAT(take_events(), ElementsAre("interacted far"));

  far->usable = false;
  c->push_input(press(&ClimbInputFrame::clip_pressed));
  c->push_input(ClimbInputFrame());
  scene.ticks(2);
  EXPECT_THAT(take_events(), IsEmpty());
  EXPECT_EQ(rope->toggles, 1);

  // A clipped rope constrains the motion once per step and hears of teleports.
  rope->clipped = true;
  scene.ticks(1);
  EXPECT_EQ(rope->constrains, 1);
  EXPECT_NEAR(c->linear_velocity().z, 1.0f, 0.01f);
  c->teleport(Vector3(0, 2, 0), 0.0f);
  scene.ticks(1);
  EXPECT_EQ(rope->constrains, 1);
  ASSERT_EQ(rope->teleports.size(), 1u);
  EXPECT_EQ(rope->teleports[0], Vector3(0, 2, 0));
}

TEST_F(ClimberTest, LocalOnlyInteractablesServeOnlyThePrimaryClimber) {
  Climber* other = spawn(Vector3(0, 1, 0), 0.0f, false);
  auto* fire = scene.root()->make_child<Lever>("campfire", true);
  fire->set_position(Vector3(0, 1, 0.5f));
  scene.ticks(1);
  EXPECT_EQ(other->find_interactable(), nullptr);
  Climber* mine = spawn(Vector3(0, 1, 0.2f));
  scene.ticks(1);
  EXPECT_EQ(mine->find_interactable(), static_cast<IInteractable*>(fire));
}

TEST_F(ClimberTest, EmotesFireWhileFrozenAndRespectTheCooldown) {
  Climber* c = spawn();
  scene.ticks(1);
  c->input_frozen = true;
  ClimbInputFrame f;
  f.emote = ClimbInputFrame::EMOTE_WAVE;
  f.clip_pressed = true;
  f.move = eng::Vector2(0, 1);
  f.grab_left = true;
  c->push_input(f);
  // The frozen frame keeps the grab but loses motion, presses and the emote.
  EXPECT_EQ(c->last_input.emote, ClimbInputFrame::EMOTE_NONE);
  EXPECT_FALSE(c->last_input.clip_pressed);
  EXPECT_EQ(c->last_input.move, eng::Vector2(0.0f));
  EXPECT_TRUE(c->last_input.grab_left);
  auto* lever = scene.root()->make_child<Lever>("lever");
  lever->set_position(Vector3(0, 1, 0));
  scene.ticks(1);
  EXPECT_THAT(take_events(), ElementsAre("emoted 2"));
  ASSERT_EQ(emote_points.size(), 1u);
  EXPECT_VEC_NEAR(emote_points[0], Vector3(0, 1.9f, 0), kEps);
  EXPECT_EQ(lever->uses, 0);

  // 0.3 s later a second emote is dropped; after 0.6 s one fires again.
  c->input_frozen = false;
  scene.ticks(17);
  f.clip_pressed = false;
  c->push_input(f);
  scene.ticks(1);
  EXPECT_THAT(take_events(), IsEmpty());
  scene.ticks(20);
  c->push_input(f);
  scene.ticks(1);
  EXPECT_THAT(take_events(), ElementsAre("emoted 2"));
}

TEST_F(ClimberTest, TheSmartEmoteChoosesByWhatTheAimHit) {
  struct Case {
    const char* what;
    bool rock;
    float stamina;
    int kind;
  };
  const Case cases[] = {
      {"aim at rock 10 m away: ping at the aimed point", true, 100.0f, ClimbInputFrame::EMOTE_PING},
      {"aim into the sky: wave", false, 100.0f, ClimbInputFrame::EMOTE_WAVE},
      {"weak and not standing: help", true, 20.0f, ClimbInputFrame::EMOTE_HELP},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    if (k.rock) HoldWall::rock(fresh.root(), Vector3(0, 1, -10.5f), Vector3(10, 10, 1));
    fresh.ticks(1);
    int kind = -1;
    Vector3 point(0.0f);
    c->emoted.connect([&](int kd, Vector3 p) {
      kind = kd;
      point = p;
    });
    c->stamina = k.stamina;
    ClimbInputFrame f;
    f.look_dir = Vector3(0, 0, -1);
    f.emote = ClimbInputFrame::EMOTE_SMART;
    c->push_input(f);
    fresh.ticks(1);
    EXPECT_EQ(kind, k.kind) << k.what;
    if (kind == ClimbInputFrame::EMOTE_PING) { EXPECT_NEAR(point.z, -10.0f, 0.01f) << k.what; }
    if (kind != ClimbInputFrame::EMOTE_PING) EXPECT_VEC_NEAR(point, Vector3(0, 1.9f, 0), kEps);
  }
}

TEST_F(ClimberTest, WarpPressesWaitForTheTeamAndTheStepNeverTakesThem) {
  Climber* c = spawn();
  c->push_input(press(&ClimbInputFrame::warp_pressed));
  c->push_input(ClimbInputFrame());
  scene.ticks(3);
  EXPECT_TRUE(c->take_warp_request());
  EXPECT_FALSE(c->take_warp_request());
}

TEST_F(ClimberTest, APuppetFollowsTheNetworkAndConsumesNoPress) {
  Climber* c = spawn(Vector3(0, 1, 0), 1.0f);
  scene.ticks(1);
  take_events();
  c->puppet = true;
  ClimbInputFrame f;
  f.respawn_pressed = true;
  f.clip_pressed = true;
  f.emote = ClimbInputFrame::EMOTE_WAVE;
  c->push_input(f);
  // A zero target means the body's own position; the engine's velocity is not the answer.
  c->net_velocity = Vector3(1, 0, 0);
  EXPECT_EQ(c->get_body_velocity(), Vector3(1, 0, 0));
  scene.ticks(1);
  EXPECT_NEAR(c->net_target.y, 1.0f, 0.01f);
  c->net_target = Vector3(3, 2, 1);
  scene.ticks(1);
  EXPECT_VEC_NEAR(c->global_position(), Vector3(3, 2, 1) + Vector3(1, -9.8f / 60.0f, 0) / 60.0f, 0.01f);
  c->teleport(Vector3(9, 9, 9), 0.0f);
  c->respawn();
  c->shove(Vector3(0, 5, 0), "log");
  c->knock_off("leg");
  EXPECT_FALSE(c->is_teleporting());
  EXPECT_THAT(take_events(), IsEmpty());
  // Presses pushed to the puppet never fire later either.
  c->puppet = false;
  c->push_input(ClimbInputFrame());
  scene.ticks(2);
  EXPECT_THAT(take_events(), IsEmpty());
}

TEST_F(ClimberTest, APuppetRefreshesGripsExceptOnTeammatesHandles) {
  Climber* c = spawn(Vector3(0, 1, 0));
  Hold* hold = HoldWall::hold(scene.root(), Vector3(0.2f, 1.3f, -0.5f));
  auto* handle = scene.root()->make_child<TeamHandle>();
  handle->set_position(Vector3(-0.2f, 1.3f, -0.5f));
  scene.ticks(1);
  c->puppet = true;
  c->net_target = Vector3(0, 1, 0);
  c->hands[Climber::RIGHT].attach(hold, hold->global_position(), Vector3(0, 0, 1), 0.68f);
  c->hands[Climber::LEFT].attach(handle, handle->global_position(), Vector3(0, 0, 1), 0.68f);
  hold->set_position(Vector3(0.2f, 1.4f, -0.5f));
  handle->set_position(Vector3(-0.2f, 1.4f, -0.5f));
  scene.ticks(1);
  EXPECT_VEC_NEAR(c->hands[Climber::RIGHT].anchor_world, Vector3(0.2f, 1.4f, -0.5f), kEps);
  EXPECT_VEC_NEAR(c->hands[Climber::LEFT].anchor_world, Vector3(-0.2f, 1.3f, -0.5f), kEps);
  // A puppet never lets go on its own: the host's messages do that.
  EXPECT_TRUE(c->hands[Climber::LEFT].is_gripped());
}

TEST_F(ClimberTest, ShouldersAndHandlePartsFollowTheFacing) {
  Climber* c = spawn(Vector3(0, 1, 0));
  EXPECT_VEC_NEAR(c->_shoulder_at(Vector3(0, 1, 0), Climber::LEFT), Vector3(-0.19f, 1.2f, 0), kEps);
  c->facing_yaw = static_cast<float>(eng::kPi / 2);  // facing -x
  EXPECT_VEC_NEAR(c->get_facing_forward(), Vector3(-1, 0, 0), kEps);
  EXPECT_VEC_NEAR(c->_shoulder_at(Vector3(0, 1, 0), Climber::LEFT), Vector3(0, 1.2f, 0.19f), kEps);
  c->facing_yaw = 0.0f;
  EXPECT_VEC_NEAR(c->part_at(Vector3(0, 1, 0), TeamHandle::FOOT_L), Vector3(-0.11f, 0.22f, 0), kEps);
  c->legs_tucked = true;
  EXPECT_VEC_NEAR(c->part_at(Vector3(0, 1, 0), TeamHandle::FOOT_R), Vector3(0.11f, 0.58f, 0), kEps);
  EXPECT_VEC_NEAR(c->part_at(Vector3(0, 1, 0), TeamHandle::PACK), Vector3(0, 1.12f, 0.24f), kEps);
  // Arms up while falling free, down once standing.
  EXPECT_VEC_NEAR(c->part_at(Vector3(0, 1, 0), TeamHandle::HAND_R), Vector3(0.31f, 1.75f, 0), kEps);
  c->grounded = true;
  EXPECT_VEC_NEAR(c->part_at(Vector3(0, 1, 0), TeamHandle::HAND_R), Vector3(0.27f, 0.7f, 0.05f), kEps);
  EXPECT_EQ(c->part_at(Vector3(1, 2, 3), 7), Vector3(1, 2, 3));
  EXPECT_VEC_NEAR(c->get_mean_anchor(), Vector3(0, 2, 0), kEps);
}

TEST_F(ClimberTest, DustingGivesFullChalk) {
  Climber* c = spawn();
  c->hands[0].slip = 0.5f;
  eng::Node giver("Mate");
  c->dust_hands(&giver);
  c->dust_hands();
  EXPECT_THAT(take_events(), ElementsAre("dusted Mate", "dusted none"));
  EXPECT_EQ(c->hands[0].chalk, 1.0f);
  EXPECT_EQ(c->hands[0].slip, 0.0f);
}

}  // namespace
}  // namespace tez::test
