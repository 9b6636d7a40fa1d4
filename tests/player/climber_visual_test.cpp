// The climber's drawn body: sub-steps counted in whole units, pose resets on teleports, the
// two-bone solver, gestures, hands on holds, finger curls, chalk tint, the face, the spine's
// squash, bounce and hanging lean, the coil, dressing and team colours. The climber is posed
// by its public fields and never simulated; the visual is advanced by rendered frames.
#include "player/climber_visual.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "engine/text/label_3d.h"
#include "player/climber_fx.h"
#include "player/climber_juice.h"
#include "player/outfit_kit.h"
#include "player/i_harness_source.h"
#include "tests/player/climber_fixture.h"
#include "tests/player/fake_belay_rope.h"
#include "world/hold.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;
using V = ClimberVisual;

constexpr float kFrame = 1.0f / 60.0f;

class ClimberVisualTest : public test::ClimberFixture {
 protected:
  static void SetUpTestSuite() { ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0); }
  void SetUp() override {
    SaveGame::reset_for_tests();
    SaveGame::ensure();
    climber = spawn(Vector3(0.0f, 1.0f, 0.0f));
    climber->state = Climber::GROUNDED;
    climber->grounded = true;
    climber->ground_point = Vector3(0.0f, 0.4f, 0.0f);
    visual = climber->make_child<ClimberVisual>();
  }
  void TearDown() override { SaveGame::reset_for_tests(); }

  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) scene.tree.frame(dt);
  }
  void grip(int side, const Vector3& at, const Vector3& normal) {
    HandGrip& h = climber->hands[static_cast<std::size_t>(side)];
    h.phase = HandGrip::GRIPPED;
    h.anchor_world = at;
    h.anchor_normal = normal;
  }
  Vector3 shoulder(int side) const {
    return visual->spine()->global_transform().xform(Vector3(side == 0 ? -0.19f : 0.19f, 0.0f, 0.0f));
  }

  Climber* climber = nullptr;
  ClimberVisual* visual = nullptr;
};

TEST_F(ClimberVisualTest, BuildsTheBodyUnderItsClimberAsTopLevel) {
  ASSERT_TRUE(visual->is_built());
  EXPECT_EQ(visual->climber.get(), climber);
  EXPECT_TRUE(visual->is_top_level());
  EXPECT_NE(visual->find_child("Fx"), nullptr);
  ASSERT_NE(visual->juice.get(), nullptr);
  EXPECT_EQ(visual->juice->name(), "Juice");
  EXPECT_EQ(visual->juice->climber.get(), climber);
  EXPECT_NE(visual->find_child("Hand0"), nullptr);
  EXPECT_NE(visual->find_child("Hand1"), nullptr);
  EXPECT_NE(visual->find_descendant("Hat"), nullptr);
  EXPECT_NE(visual->find_descendant("ChalkBag"), nullptr);
  EXPECT_EQ(visual->pendants().size(), 8u);
  EXPECT_TRUE(visual->is_in_group(SaveGame::LISTENERS));
  // Each hand owns its material.
  EXPECT_NE(visual->hand_material(0), visual->hand_material(1));
  EXPECT_TRUE(visual->hand_material(0)->is_unique());
  // The belay rope finds the harness on the climber's "Visual": the drawn tie-in loop.
  const auto* harness = dynamic_cast<const IHarnessSource*>(climber->find_child("Visual"));
  ASSERT_NE(harness, nullptr);
  scene.tree.frame(kFrame);
  EXPECT_VEC_NEAR(harness->get_harness_world(),
                  visual->spine()->global_transform().xform(Vector3(0.0f, -0.33f, -0.17f)), 1e-6f);
  EXPECT_LT(harness->get_harness_world().y, climber->global_position().y + 0.2f - 0.3f);
}

TEST_F(ClimberVisualTest, SubStepsAreCountedInWholeUnits) {
  frames(1, 0.5f);
  EXPECT_EQ(visual->last_sub_steps(), 12) << "a frame counts at most 0.1 s";
  frames(1, 0.1f);
  EXPECT_EQ(visual->last_sub_steps(), 12);
  frames(1, V::SIM_STEP * 0.5f);
  EXPECT_EQ(visual->last_sub_steps(), 0);
  frames(1, V::SIM_STEP * 0.5f);
  EXPECT_EQ(visual->last_sub_steps(), 1);
  int total = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1, kFrame);
    total += visual->last_sub_steps();
  }
  EXPECT_EQ(total, 120) << "a second of 60 Hz frames is 120 sub-steps";
}

TEST_F(ClimberVisualTest, FirstFrameAndTeleportsLayChainsStraightFromTheirRoots) {
  frames(1, 0.0f);
  EXPECT_EQ(visual->reset_count(), 1);
  for (int side = 0; side < 2; ++side) {
    const auto& arm = visual->arm_chain(side).points;
    EXPECT_VEC_NEAR(arm[0], shoulder(side), 1e-5f);
    EXPECT_VEC_NEAR(arm[2], arm[0] + Vector3(0, -0.64f, 0), 1e-5f);
  }
  frames(30);
  // 2.9 m keeps the chains, which then trail the body.
  climber->set_position(Vector3(2.9f, 1.0f, 0.0f));
  frames(1);
  EXPECT_EQ(visual->reset_count(), 1);
  const auto& lagging = visual->arm_chain(0).points;
  EXPECT_GT(glm::length(lagging[2] - (lagging[0] + Vector3(0, -0.64f, 0))), 0.05f) << "the arm swings after it";
  // 5 m is a teleport: a fresh pose at the new place.
  climber->set_position(Vector3(7.9f, 1.0f, 0.0f));
  frames(1, 0.0f);
  EXPECT_EQ(visual->reset_count(), 2);
  const auto& arm = visual->arm_chain(1).points;
  EXPECT_VEC_NEAR(arm[0], shoulder(1), 1e-5f);
  EXPECT_VEC_NEAR(arm[2], arm[0] + Vector3(0, -0.64f, 0), 1e-5f);
  EXPECT_VEC_NEAR(visual->global_position(), climber->global_position(), 1e-6f);
}

TEST(ClimberVisualSolverTest, StretchesOutOfReachAndFallsBackForDegenerateInput) {
  // A target 1 m from the root: both bones stretched by 1 / 0.64.
  const Vector3 root(0.0f);
  const auto far = V::solve_two_bone(root, Vector3(1, 0, 0), 0.32f, 0.32f, Vector3(0, -1, 0));
  EXPECT_VEC_NEAR(far.end, Vector3(1, 0, 0), 1e-6f);
  EXPECT_NEAR(glm::length(far.joint - root) / 0.32f, 1.5625f, 1e-5f);
  // In reach: both bones keep their lengths and the joint bends toward the pole.
  const auto near = V::solve_two_bone(root, Vector3(0.4f, 0, 0), 0.32f, 0.32f, Vector3(0, -1, 0));
  EXPECT_NEAR(glm::length(near.joint - root), 0.32f, 1e-5f);
  EXPECT_NEAR(glm::length(near.end - near.joint), 0.32f, 1e-5f);
  EXPECT_LT(near.joint.y, 0.0f);
  // A pole along the limb bends toward dir × x̂ (dir × −ẑ near the x axis).
  const auto along_y = V::solve_two_bone(root, Vector3(0, 0.4f, 0), 0.32f, 0.32f, Vector3(0, 1, 0));
  const Vector3 bend_y = glm::normalize(glm::cross(Vector3(0, 1, 0), Vector3(1, 0, 0)));
  EXPECT_GT(glm::dot(along_y.joint, bend_y), 0.2f);
  const auto along_x = V::solve_two_bone(root, Vector3(0.4f, 0, 0), 0.32f, 0.32f, Vector3(-1, 0, 0));
  const Vector3 bend_x = glm::normalize(glm::cross(Vector3(1, 0, 0), Vector3(0, 0, -1)));
  EXPECT_GT(glm::dot(along_x.joint, bend_x), 0.2f);
  // A target at the root hangs the limb straight down.
  const auto at_root = V::solve_two_bone(root, root, 0.32f, 0.32f, Vector3(0, -1, 0));
  EXPECT_VEC_NEAR(at_root.joint, Vector3(0, -0.32f, 0), 1e-6f);
  EXPECT_VEC_NEAR(at_root.end, Vector3(0, -0.64f, 0), 1e-6f);

  // The swing stops at its limit and leaves parallel and opposite directions alone.
  const eng::Basis base;
  const eng::Basis swung = V::swing_basis(base, Vector3(0, -1, 0), Vector3(1, 0, 0), eng::deg_to_rad(35.0f));
  EXPECT_NEAR(std::acos(glm::dot(swung.xform(Vector3(0, -1, 0)), Vector3(0, -1, 0))), eng::deg_to_rad(35.0f), 1e-4f);
  EXPECT_TRUE(V::swing_basis(base, Vector3(0, -1, 0), Vector3(0, 1, 0), 1.0f).is_equal_approx(base));
  EXPECT_TRUE(V::swing_basis(base, Vector3(0, -1, 0), Vector3(0, -2, 0), 1.0f).is_equal_approx(base));
}

TEST_F(ClimberVisualTest, GesturesGoToTheFirstFreeHandRightFirst) {
  struct Case {
    bool left_busy;
    bool right_busy;
    int side;
  };
  const Case cases[] = {{true, true, -1}, {false, true, 0}, {false, false, 1}, {true, false, 1}};
  for (const Case& c : cases) {
    auto* other = test::ClimberFixture::add_climber(scene.root(), Vector3(10, 1, 0));
    other->hands[0].phase = c.left_busy ? HandGrip::GRIPPED : HandGrip::IDLE;
    other->hands[1].phase = c.right_busy ? HandGrip::REACHING : HandGrip::IDLE;
    auto* v = other->make_child<ClimberVisual>();
    v->play_gesture("wave", Vector3(0.0f));
    EXPECT_EQ(v->anim().gesture_side, c.side);
    EXPECT_FLOAT_EQ(v->anim().gesture_t, c.side < 0 ? 0.0f : 1.8f);
  }
  EXPECT_FLOAT_EQ(V::gesture_time("point"), 1.6f);
  EXPECT_FLOAT_EQ(V::gesture_time("reach"), 2.2f);
  EXPECT_FLOAT_EQ(V::gesture_time("dance"), 1.5f);

  // An unknown kind moves the arm like "reach": the hand ends up above the shoulder.
  visual->play_gesture("dance", Vector3(0.0f));
  frames(30);
  EXPECT_GT(visual->arm_chain(1).points[2].y, shoulder(1).y + 0.3f);
  EXPECT_LT(visual->arm_chain(0).points[2].y, shoulder(0).y);
  // A visual with no climber ignores gestures.
  auto* lone = scene.root()->make_child<ClimberVisual>("Lone");
  lone->play_gesture("wave", Vector3(0.0f));
  EXPECT_EQ(lone->anim().gesture_side, -1);
}

TEST_F(ClimberVisualTest, GrippingHandSitsOutFromTheHoldAndLowerWhenSlipping) {
  climber->state = Climber::HANGING;
  climber->grounded = false;
  const Vector3 anchor(0.3f, 1.6f, -0.35f);
  const Vector3 n(0, 0, 1);
  grip(1, anchor, n);
  frames(40);
  EXPECT_FLOAT_EQ(visual->anim().arm_hard[1], 1.0f);
  EXPECT_VEC_NEAR(visual->arm_chain(1).points[2], anchor + n * 0.06f, 1e-4f);
  climber->hands[1].slip = 1.0f;
  frames(40);
  // Slip makes the hand tremble (jitter of up to 0.007 × 0.9 m).
  EXPECT_VEC_NEAR(visual->arm_chain(1).points[2], anchor + n * 0.095f + Vector3(0, -0.05f, 0), 0.008f);
  // Letting go: the hand is drawn to the wall rest pose and keeps no pose weight.
  climber->hands[1].phase = HandGrip::IDLE;
  climber->hands[1].slip = 0.0f;
  frames(60);
  EXPECT_FLOAT_EQ(visual->anim().arm_hard[1], 0.0f);
  EXPECT_LT(visual->arm_chain(1).points[2].y, shoulder(1).y - 0.3f);
}

TEST(ClimberVisualHandTest, CurlFollowsTheHoldFatigueAndSlip) {
  struct Case {
    int surface;
    bool rest;
    float strength;
    float slip;
    float want;
  };
  const int sloper = static_cast<int>(Hold::Surface::SLOPER);
  const int solid = static_cast<int>(Hold::Surface::SOLID);
  const Case cases[] = {
      {sloper, false, 100.0f, 0.0f, 0.45f}, {solid, true, 100.0f, 0.0f, 1.4f}, {solid, false, 100.0f, 0.0f, 1.25f},
      {sloper, false, 0.0f, 0.0f, 0.36f},   {solid, true, 0.0f, 0.0f, 1.12f},  {solid, false, 0.0f, 0.0f, 1.0f},
      {solid, true, 100.0f, 1.0f, 0.05f},   {sloper, true, 100.0f, 0.0f, 0.45f},
  };
  for (const Case& c : cases) {
    HandGrip h(0);
    h.phase = HandGrip::GRIPPED;
    h.surface = c.surface;
    h.surface_rest = c.rest;
    h.strength = c.strength;
    h.slip = c.slip;
    EXPECT_NEAR(V::wanted_curl(h, Climber::HANGING, 0.0f, 0.0f, 0.0f, 100.0f), c.want, 1e-5f)
        << "surface " << c.surface << " rest " << c.rest << " strength " << c.strength << " slip " << c.slip;
  }
  HandGrip free_hand(1);
  EXPECT_FLOAT_EQ(V::wanted_curl(free_hand, Climber::ROPE, 0.0f, 0.0f, 0.0f, 100.0f), 1.5f) << "a fist on the rope";
  EXPECT_FLOAT_EQ(V::wanted_curl(free_hand, Climber::GROUNDED, 0.0f, 0.0f, 0.0f, 100.0f), 0.55f);
  free_hand.phase = HandGrip::REACHING;
  EXPECT_FLOAT_EQ(V::wanted_curl(free_hand, Climber::ROPE, 0.0f, 0.0f, 0.0f, 100.0f), 0.1f);

  // Chalk of 1 on bare skin: 88 % toward the chalk colour.
  const Color tint = V::chalk_tint(V::COL_SKIN, 1.0f);
  EXPECT_NEAR(tint.r, 1.0f + (0.97f - 1.0f) * 0.88f, 1e-5f);
  EXPECT_NEAR(tint.g, 0.8f + (0.97f - 0.8f) * 0.88f, 1e-5f);
  EXPECT_NEAR(tint.b, 0.66f + (1.0f - 0.66f) * 0.88f, 1e-5f);
}

TEST_F(ClimberVisualTest, FingersCurlOnTheHoldAndPalmsTakeTheChalk) {
  climber->state = Climber::HANGING;
  grip(0, Vector3(-0.3f, 1.6f, -0.35f), Vector3(0, 0, 1));
  climber->hands[0].surface_rest = true;
  climber->hands[0].chalk = 1.0f;
  frames(90);
  EXPECT_NEAR(visual->anim().curl[0], 1.4f, 0.01f);
  const Color shown = visual->hand_material(0)->param_color("albedo");
  EXPECT_NEAR(shown.b, V::chalk_tint(V::COL_SKIN, 1.0f).b, 1e-5f);
  const Color other = visual->hand_material(1)->param_color("albedo");
  EXPECT_NEAR(other.b, V::COL_SKIN.b, 1e-5f) << "the other hand has no chalk";
  // A change of 0.005 leaves the material alone.
  const auto version = visual->hand_material(0)->version();
  climber->hands[0].chalk = 0.995f;
  frames(2);
  EXPECT_EQ(visual->hand_material(0)->version(), version);
  // At curl 1 or more the fingers do not spread: the wrist's fingers turn only about x.
  const eng::Node3D* base = dynamic_cast<eng::Node3D*>(visual->hand(0)->find_child("Finger"));
  ASSERT_NE(base, nullptr);
  EXPECT_NEAR(base->rotation().z, 0.0f, 1e-4f);
  EXPECT_NEAR(base->rotation().x, -0.8f * visual->anim().curl[0], 1e-3f);
}

TEST(ClimberVisualFaceTest, EyesAndMouthFollowTheLevels) {
  // Exhausted eyes droop even in panic.
  EXPECT_FLOAT_EQ(V::face_look(0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 0.0f).eyes.y, 0.25f);
  // Resting face.
  const auto rest = V::face_look(0.0f, 0.0f, 0.0f, 0.0f, false, 0.0f, 0.0f);
  EXPECT_VEC_NEAR(rest.eyes, Vector3(0.85f, 1.35f, 0.6f), 1e-6f);
  EXPECT_TRUE(rest.mouth_shown);
  EXPECT_FALSE(rest.teeth_shown);
  EXPECT_VEC_NEAR(rest.mouth, Vector3(1.3f, 0.35f, 0.45f), 1e-6f);
  // Strain 0.5 with panic 0.3 grits the teeth; panic 0.5 gapes instead.
  const auto gritted = V::face_look(0.5f, 0.3f, 0.0f, 0.0f, false, 0.0f, 0.0f);
  EXPECT_TRUE(gritted.teeth_shown);
  EXPECT_FALSE(gritted.mouth_shown);
  const auto gape = V::face_look(0.5f, 0.5f, 0.0f, 0.0f, false, 0.0f, 0.0f);
  EXPECT_FALSE(gape.teeth_shown);
  EXPECT_TRUE(gape.mouth_shown);
  EXPECT_VEC_NEAR(gape.mouth, Vector3(0.8f, 1.0f, 0.45f) * 1.0f, 1e-5f);
  // A full blink closes the eye to a tenth.
  EXPECT_NEAR(V::face_look(0.0f, 0.0f, 0.0f, 1.0f, false, 0.0f, 0.0f).eyes.y, 0.135f, 1e-5f);

  // Looking straight back turns the head by the clamp, not half a turn; straight down pitches
  // by the clamp.
  EXPECT_NEAR(std::abs(V::look_angles(Vector3(0, 0, 1)).x), 1.0f, 1e-6f);
  EXPECT_NEAR(V::look_angles(Vector3(0, -1, 0)).y, -0.6f, 1e-6f);
  EXPECT_NEAR(V::look_angles(Vector3(-1, 0, 0)).x, 1.0f, 1e-6f) << "left is a positive yaw";
}

TEST_F(ClimberVisualTest, FaceBlinksAndShowsPanicAfterASlip) {
  frames(1);
  EXPECT_TRUE(visual->mouth()->is_visible());
  EXPECT_FALSE(visual->teeth()->is_visible());
  frames(125);  // past the first blink at 2 s
  EXPECT_GT(visual->anim().blink_timer, 0.0f);
  EXPECT_GE(visual->anim().blink_timer, 2.0f - 0.2f);
  climber->hand_slipped.emit(0);
  EXPECT_FLOAT_EQ(visual->anim().panic, 1.0f);
  EXPECT_FLOAT_EQ(visual->anim().slip_kick[0], 1.0f);
  EXPECT_EQ(visual->fx()->live_sweat(), 5);
  frames(1);
  EXPECT_GT(visual->eye(0)->scale().y, 1.6f) << "wide eyes";
  EXPECT_TRUE(visual->big_drop()->is_visible());
}

TEST_F(ClimberVisualTest, LandingSquashesByTheFallSpeed) {
  struct Case {
    float vy;
    float squash;
  };
  const Case cases[] = {{-10.0f, 0.3f}, {-5.0f, 0.15f}, {-3.9f, 0.0f}};
  for (const Case& c : cases) {
    frames(60);
    climber->state = Climber::AIRBORNE;
    climber->puppet = true;
    climber->net_velocity = Vector3(0, c.vy, 0);
    frames(1);
    climber->state = Climber::GROUNDED;
    climber->net_velocity = Vector3(0.0f);
    frames(1, 0.001f);
    EXPECT_NEAR(visual->anim().squash, std::max(c.squash - 0.0015f, 0.0f), 1e-5f) << c.vy;
  }
}

TEST_F(ClimberVisualTest, RopeCatchBouncesByTheFall) {
  auto* rope = scene.root()->make_child<test::FakeBelayRope>();
  climber->tether = rope;
  frames(1);
  rope->caught.emit(10.0f);
  EXPECT_FLOAT_EQ(visual->anim().boing, 0.38f);
  EXPECT_FLOAT_EQ(visual->anim().boing_t, 0.0f);
  EXPECT_FLOAT_EQ(visual->anim().panic, 1.0f);
  rope->caught.emit(2.0f);
  EXPECT_FLOAT_EQ(visual->anim().boing, 0.22f);
  // All the rope paid out: the coil at 0.55 of its size.
  rope->clipped = true;
  rope->paid_out = 1.0f;
  frames(1);
  EXPECT_NEAR(visual->coil()->scale().x, 0.55f, 1e-5f);
}

TEST_F(ClimberVisualTest, StandingFeetRestBesideTheCentreAboveTheGround) {
  frames(60);
  for (int side = 0; side < 2; ++side) {
    const Vector3 foot = visual->leg_chain(side).points[2];
    EXPECT_NEAR(foot.y, 0.4f + 0.07f, 1e-4f);
    EXPECT_NEAR(foot.x, side == 0 ? -0.1f : 0.1f, 1e-4f);
    EXPECT_NEAR(foot.z, 0.0f, 1e-4f);
  }
  EXPECT_FLOAT_EQ(visual->anim().gait, 0.0f);
}

TEST_F(ClimberVisualTest, HangingByOneHandInStrongWindLiesOnItsSide) {
  climber->state = Climber::HANGING;
  climber->grounded = false;
  grip(1, climber->global_position() + Vector3(0.6f, 0.05f, 0.0f), Vector3(0, 0, 1));
  climber->env_wind = Vector3(6.0f, 0.0f, 0.0f);
  frames(120);
  EXPECT_LT(visual->anim().up.y, 0.25f) << "flag in the wind";
  grip(0, climber->global_position() + Vector3(0.5f, 0.05f, 0.0f), Vector3(0, 0, 1));
  frames(120);
  EXPECT_GT(visual->anim().up.y, 0.5f) << "two hands raise it toward the vertical";
  // Anchors straight below: the spine turns over about a fixed axis, without NaN.
  grip(0, climber->global_position() + Vector3(0.0f, -1.0f, 0.0f), Vector3(0, 0, 1));
  grip(1, climber->global_position() + Vector3(0.0f, -1.0f, 0.0f), Vector3(0, 0, 1));
  climber->env_wind = Vector3(0.0f);
  frames(120);
  const auto& basis = visual->spine()->global_transform().basis;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(std::isnan(basis.m[i][k]));
  EXPECT_LT(visual->anim().up.y, -0.9f);
}

TEST_F(ClimberVisualTest, DressingRebuildsOnlyChangedSlots) {
  EXPECT_EQ(visual->outfit.size(), GearCatalog::default_equipped().size());
  for (const auto& [slot, item] : GearCatalog::default_equipped())
    EXPECT_EQ(visual->outfit.get(slot)->string_ref(), item.string_ref()) << slot;
  const eng::Node* hat_part = visual->hat_slot()->child(0);
  visual->apply_outfit(eng::Dictionary());
  EXPECT_EQ(visual->hat_slot()->child(0), hat_part) << "the same outfit rebuilds nothing";

  // New gloves: palms recoloured, re-tinted with the current chalk on the next frame.
  climber->hands[1].chalk = 0.5f;
  frames(1);
  visual->apply_outfit(eng::Dictionary{{"gloves", "gloves_sticky"}});
  EXPECT_EQ(visual->hat_slot()->child(0), hat_part);
  const Color palm = OutfitKit::palm_color("gloves_sticky");
  EXPECT_EQ(visual->anim().hand_chalk_shown[1], -1.0f);
  EXPECT_NEAR(visual->hand_material(1)->param_color("albedo").g, palm.g, 1e-5f);
  frames(1);
  EXPECT_NEAR(visual->hand_material(1)->param_color("albedo").g, V::chalk_tint(palm, 0.5f).g, 1e-5f);
  EXPECT_NEAR(visual->hand_material(0)->param_color("albedo").g, palm.g, 1e-5f);

  // The team colour shows only on the team jacket.
  const auto jacket_before = visual->jacket_part(0)->material();
  visual->on_team_slot(2);
  EXPECT_EQ(visual->jacket_part(0)->material(), jacket_before);
  visual->apply_outfit(eng::Dictionary{{"jacket", "jacket_team"}});
  visual->on_team_slot(2);
  const Color team = OutfitKit::jacket_color("jacket_team", 2);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(visual->jacket_part(i)->material()->param_color("albedo").r, team.r, 1e-2f);

  // The climber's own outfit reaches its visual.
  climber->set_outfit_override(eng::Dictionary{{"hat", "hat_viking"}});
  EXPECT_EQ(visual->outfit.get("hat")->string_ref(), "hat_viking");
  EXPECT_NE(visual->hat_slot()->child(0), hat_part);
}

TEST_F(ClimberVisualTest, BurnShowsALabelInTheSceneEvenWhenHidden) {
  visual->hide();
  climber->hand_burned.emit(1);
  EXPECT_FLOAT_EQ(visual->anim().burn[1], V::BURN_TIME);
  eng::Label3D* label = nullptr;
  for (const auto& child : scene.root()->children())
    if (auto* l = dynamic_cast<eng::Label3D*>(child.get())) label = l;
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text == "Ай!" || label->text == "Горячо!");
  EXPECT_TRUE(label->is_visible_in_tree());
  EXPECT_TRUE(label->no_depth_test);
  const float y0 = label->global_position().y;
  frames(30);
  EXPECT_NEAR(label->global_position().y - y0, 0.3f, 0.03f);
  frames(60);
  for (const auto& child : scene.root()->children())
    EXPECT_EQ(dynamic_cast<eng::Label3D*>(child.get()), nullptr) << "freed after 1.35 s";
  EXPECT_GT(visual->anim().panic, 0.0f);
}

}  // namespace
}  // namespace tez
