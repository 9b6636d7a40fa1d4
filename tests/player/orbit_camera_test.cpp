// The orbit camera stepped headless frame by frame: pitch limits under every look input,
// distance and field-of-view extras, the 12 m snap, the arm out of rock with the near hide,
// shake that ends and never moves the aim, pointer capture and release, auto-turn in touch
// mode, remote and gamepad rigs.
#include "player/orbit_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/render/renderer.h"
#include "tests/support/rig_fixture.h"

namespace tez::test {
namespace {

using eng::Key;
using eng::Vector2;
using eng::Vector3;

constexpr float DT = 1.0f / 60.0f;

using OrbitCameraTest = RigFixture;

float deg(float d) { return eng::deg_to_rad(d); }

TEST_F(OrbitCameraTest, PitchNeverLeavesItsLimitsUnderMouseStickOrTouch) {
  spawn();
  struct Case {
    const char* name;
    std::function<void(OrbitCameraTest&, float sign)> push;
  };
  const std::vector<Case> cases = {
      {"mouse", [](OrbitCameraTest& t, float sign) { t.motion(Vector2(0.0f, -sign * 4000.0f)); }},
      {"look keys",
       [](OrbitCameraTest& t, float sign) {
         const Key k = sign > 0 ? Key::UP : Key::DOWN;
         t.key(k, true);
         for (int i = 0; i < 120; ++i) t.rig->update(DT);
         t.key(k, false);
       }},
      {"touch drag", [](OrbitCameraTest& t, float sign) { t.rig->touch_look(Vector2(0.0f, -sign * 4000.0f)); }},
  };
  for (const Case& c : cases) {
    for (bool invert : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (invert ? " inverted" : ""));
      rig->invert_y = invert;
      rig->pitch = 0.0f;
      c.push(*this, invert ? -1.0f : 1.0f);
      EXPECT_NEAR(rig->pitch, deg(60.0f), 1e-5f) << "looking up stops at 60°";
      c.push(*this, invert ? 1.0f : -1.0f);
      EXPECT_NEAR(rig->pitch, deg(-75.0f), 1e-5f) << "looking down stops at -75°";
    }
  }
  rig->invert_y = false;
  rig->pitch = 0.0f;
  motion(Vector2(100.0f, 50.0f));
  EXPECT_NEAR(rig->yaw, climber->facing_yaw - 0.22f, 1e-5f) << "mouse right turns right";
  EXPECT_NEAR(rig->pitch, -0.11f, 1e-5f) << "mouse down looks down";
}

TEST_F(OrbitCameraTest, WheelAndPinchKeepTheBaseDistanceInItsRange) {
  spawn();
  for (int i = 0; i < 30; ++i) wheel(1.0f);
  EXPECT_FLOAT_EQ(rig->base_distance, 2.2f);
  for (int i = 0; i < 30; ++i) wheel(-1.0f);
  EXPECT_FLOAT_EQ(rig->base_distance, 8.0f);
  rig->touch_zoom(-100.0f);
  EXPECT_FLOAT_EQ(rig->base_distance, 2.2f);
  rig->touch_zoom(1.0f);
  EXPECT_FLOAT_EQ(rig->base_distance, 3.2f);
}

TEST_F(OrbitCameraTest, StateZoneAndSpeedExtrasAddToTheDistanceAndSpeedWidensTheView) {
  spawn();
  struct Case {
    Climber::State state;
    float speed;
    float zone;
    float distance;
    float fov;
  };
  const std::vector<Case> cases = {
      {Climber::GROUNDED, 0.0f, 0.0f, 4.2f, 70.0f},   {Climber::GROUNDED, 5.0f, 0.0f, 4.2f, 70.0f},
      {Climber::AIRBORNE, 8.0f, 0.0f, 4.8f, 73.0f},   {Climber::AIRBORNE, 11.0f, 0.0f, 5.4f, 76.0f},
      {Climber::AIRBORNE, 13.0f, 0.0f, 5.4f, 78.0f},  {Climber::AIRBORNE, 30.0f, 0.0f, 5.4f, 78.0f},
      {Climber::WALL, 0.0f, 0.0f, 5.4f, 70.0f},       {Climber::MANTLING, 0.0f, 0.0f, 5.4f, 70.0f},
      {Climber::HANGING, 0.0f, 0.0f, 5.9f, 70.0f},    {Climber::ROPE, 0.0f, 0.0f, 4.2f, 70.0f},
      {Climber::HANGING, 20.0f, 3.0f, 10.1f, 78.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << c.state << " speed " << c.speed << " zone " << c.zone);
    climber->state = c.state;
    climber->camera_extra_distance = c.zone;
    climber->set_linear_velocity(Vector3(0.0f, -c.speed, 0.0f));
    EXPECT_NEAR(rig->desired_distance(), c.distance, 1e-4f);
    EXPECT_NEAR(rig->desired_fov(), c.fov, 1e-4f);
  }
  // The smoothed values approach their goals at their rates: after 2 s the arm is within 1 %
  // (rate 2.5) and the view within 0.3° (rate 3).
  climber->state = Climber::HANGING;
  climber->camera_extra_distance = 0.0f;
  climber->set_linear_velocity(Vector3(0.0f, -13.0f, 0.0f));
  rig->base_distance = 8.0f;
  const float goal = 8.0f + 1.7f + 1.2f;
  const float start = rig->arm_length();
  rig->update(DT);
  EXPECT_NEAR(rig->arm_length(), eng::lerp(start, goal, 1.0f - std::exp(-2.5f * DT)), 1e-4f);
  for (int i = 0; i < 119; ++i) rig->update(DT);
  EXPECT_NEAR(rig->arm_length(), goal, 0.01f * goal);
  EXPECT_GT(rig->arm_length(), 8.0f) << "extras are not clamped to the maximum distance";
  EXPECT_NEAR(rig->camera()->fov, 78.0f, 0.3f);
}

TEST_F(OrbitCameraTest, AFarMoveSnapsTheFollowPointAndAShortOneIsSmoothed) {
  spawn(Vector3(0.0f, 1.0f, 0.0f));
  const Vector3 lift(0.0f, 0.45f, 0.0f);
  EXPECT_VEC_NEAR(rig->follow_point(), Vector3(0.0f, 1.0f, 0.0f) + lift, 1e-5f);  // set_target snaps
  climber->set_global_position(Vector3(0.0f, 1.0f, 11.0f));
  rig->update(DT);
  const float k = 1.0f - std::exp(-12.0f * DT);
  EXPECT_VEC_NEAR(rig->follow_point(), Vector3(0.0f, 1.45f, 11.0f * k), 1e-4f);
  climber->set_global_position(Vector3(0.0f, 30.0f, 0.0f));
  rig->update(DT);
  EXPECT_VEC_NEAR(rig->follow_point(), Vector3(0.0f, 30.0f, 0.0f) + lift, 1e-4f);
  // The rig stands at the follow point, turned by yaw; the pivot is tilted by pitch.
  EXPECT_VEC_NEAR(rig->global_position(), rig->follow_point(), 1e-5f);
  EXPECT_VEC_NEAR(rig->get_look_direction(),
                  Vector3(-std::sin(rig->yaw) * std::cos(rig->pitch), std::sin(rig->pitch),
                          -std::cos(rig->yaw) * std::cos(rig->pitch)),
                  1e-4f);
}

TEST_F(OrbitCameraTest, RespawnSnapsTheCameraToWhereTheClimberLandsOnTheSameTick) {
  spawn(Vector3(0.0f, 1.0f, 0.0f));
  climber->respawn_position = Vector3(3.0f, 2.0f, 4.0f);
  climber->respawn();
  EXPECT_VEC_NEAR(rig->follow_point(), Vector3(3.0f, 2.45f, 4.0f), 1e-5f);
  scene.ticks(1);
  EXPECT_VEC_NEAR(climber->global_position(), Vector3(3.0f, 2.0f, 4.0f), 1e-4f);
}

TEST_F(OrbitCameraTest, RockBehindTheClimberShortensTheArmAndHidesTheBodyWhenTooClose) {
  spawn(Vector3(0.0f, 1.0f, 0.0f));
  eng::Node3D* visual = climber->get_node_as<eng::Node3D>("Visual");
  ASSERT_NE(visual, nullptr);
  rig->yaw = 0.0f;
  rig->pitch = 0.0f;
  for (int i = 0; i < 5; ++i) rig->update(DT);
  EXPECT_NEAR(rig->spring_arm()->current_length(), rig->arm_length(), 1e-4f);
  EXPECT_TRUE(visual->is_visible());
  // A slab 2 m behind the camera's side of the climber: the arm stops short of it.
  auto* far_rock = HoldWall::rock(scene.root(), Vector3(0.0f, 1.5f, 2.5f), Vector3(6.0f, 6.0f, 0.4f));
  rig->update(DT);
  const float arm = rig->spring_arm()->current_length();
  EXPECT_LT(arm, 2.3f);
  EXPECT_GT(arm, 1.0f);
  EXPECT_TRUE(visual->is_visible());
  EXPECT_LT(rig->get_look_origin().z, 2.3f) << "the camera stays in front of the rock";
  // Rock right behind the climber: the camera comes within 0.85 m and the body hides.
  auto* near_rock = HoldWall::rock(scene.root(), Vector3(0.0f, 1.5f, 0.85f), Vector3(6.0f, 6.0f, 0.3f));
  rig->update(DT);
  EXPECT_LT(glm::distance(rig->get_look_origin(), rig->follow_point()), 0.85f);
  EXPECT_FALSE(visual->is_visible());
  near_rock->queue_free();
  far_rock->queue_free();
  scene.tree.flush_frees();
  rig->update(DT);
  EXPECT_TRUE(visual->is_visible()) << "the body returns when the camera moves away";
}

TEST_F(OrbitCameraTest, TraumaShiftsTheImageWithoutMovingTheAimAndEndsAfterItsTime) {
  spawn();
  rig->update(DT);
  const Vector3 origin = rig->get_look_origin();
  const Vector3 dir = rig->get_look_direction();
  rig->add_trauma(0.7f);
  rig->add_trauma(0.7f);
  EXPECT_FLOAT_EQ(rig->trauma, 1.0f);
  rig->update(DT);
  eng::Camera3D* cam = rig->camera();
  EXPECT_NE(cam->h_offset, 0.0f);
  EXPECT_NE(cam->v_offset, 0.0f);
  EXPECT_VEC_NEAR(rig->get_look_origin(), origin, 1e-5f);
  EXPECT_VEC_NEAR(rig->get_look_direction(), dir, 1e-5f);
  EXPECT_LE(std::fabs(cam->h_offset), 0.09f * 1.5f);
  EXPECT_LE(std::fabs(cam->roll), 0.035f);
  // Full trauma lasts 0.625 s: 37 frames leave some, the 38th ends it with exact zeros.
  for (int i = 1; i < 37; ++i) rig->update(DT);
  EXPECT_GT(rig->trauma, 0.0f);
  rig->update(DT);
  rig->update(DT);
  EXPECT_EQ(rig->trauma, 0.0f);
  EXPECT_EQ(cam->h_offset, 0.0f);
  EXPECT_EQ(cam->v_offset, 0.0f);
  EXPECT_EQ(cam->roll, 0.0f);
  // The shake service reaches the rig through the camera-rig group.
  int receivers = 0;
  scene.tree.broadcast<ITraumaReceiver>(ITraumaReceiver::GROUP, [&](ITraumaReceiver& r) {
    r.add_trauma(0.3f);
    ++receivers;
  });
  EXPECT_EQ(receivers, 1);
  EXPECT_FLOAT_EQ(rig->trauma, 0.3f);
  rig->add_trauma(-5.0f);
  EXPECT_EQ(rig->trauma, 0.0f);
}

TEST_F(OrbitCameraTest, PauseTogglesThePointerUnlessItOpensTheMenuAndLockedInputIsIgnored) {
  spawn();
  ASSERT_TRUE(input->is_mouse_captured());
  key(Key::ESCAPE, true);
  key(Key::ESCAPE, false);
  EXPECT_FALSE(input->is_mouse_captured());
  key(Key::ESCAPE, true);
  key(Key::ESCAPE, false);
  EXPECT_TRUE(input->is_mouse_captured());
  OrbitCamera::pause_opens_menu = true;
  key(Key::ESCAPE, true);
  key(Key::ESCAPE, false);
  EXPECT_TRUE(input->is_mouse_captured());
  OrbitCamera::pause_opens_menu = false;

  rig->input_locked = true;
  const float yaw = rig->yaw;
  motion(Vector2(300.0f, 0.0f));
  wheel(1.0f);
  input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);
  mouse(eng::MouseButton::LEFT, true);
  EXPECT_FLOAT_EQ(rig->yaw, yaw);
  EXPECT_FLOAT_EQ(rig->base_distance, 4.2f);
  EXPECT_FALSE(input->is_mouse_captured()) << "a locked rig does not capture";
  key(Key::LEFT, true);
  rig->update(0.5f);
  EXPECT_NEAR(rig->yaw, yaw + 2.8f * 0.5f, 1e-4f) << "look keys still turn while locked";
}

TEST_F(OrbitCameraTest, ARemoteRigNeverTakesTheViewAndIgnoresAllInput) {
  scene.tree.add_service(eng::Renderer::create_null());
  std::unique_ptr<PlayerRoot> made = PlayerScene::instantiate("Remote");
  made->get_node_as<Climber>("Climber")->config.gravity_scale = 0.0f;
  auto* remote_rig = made->get_node_as<OrbitCamera>("CameraRig");
  remote_rig->remote = true;
  spawn();
  auto* other = scene.root()->add_child(std::move(made));
  (void)other;
  EXPECT_FALSE(remote_rig->camera()->is_current());
  EXPECT_TRUE(rig->camera()->is_current());
  const float yaw = remote_rig->yaw;
  key(Key::RIGHT, true);
  motion(Vector2(200.0f, 0.0f));
  remote_rig->update(0.5f);
  EXPECT_FLOAT_EQ(remote_rig->yaw, yaw);
  rig->update(0.5f);
  EXPECT_LT(rig->yaw, yaw - 1.0f) << "the local rig does turn";
}

TEST_F(OrbitCameraTest, AutoTurnFollowsWalkingAcrossTheViewButNotTowardTheCamera) {
  spawn();
  TouchMode::set_enabled(true, &scene.tree, false);
  ASSERT_TRUE(rig->auto_turn);
  climber->state = Climber::GROUNDED;
  // Toward the camera (yaw 0 looks along -z, so +z walks at it): nothing turns.
  rig->yaw = 0.0f;
  climber->set_linear_velocity(Vector3(0.0f, 0.0f, 3.0f));
  for (int i = 0; i < 60; ++i) rig->update(DT);
  EXPECT_FLOAT_EQ(rig->yaw, 0.0f);
  EXPECT_LT(std::fabs(rig->pitch - deg(-12.0f)), 1e-3f);
  // Across and ahead (45° to the left of the view): the view swings toward it.
  climber->set_linear_velocity(Vector3(-3.0f, 0.0f, -3.0f));
  for (int i = 0; i < 60; ++i) rig->update(DT);
  EXPECT_GT(rig->yaw, 0.2f);
  EXPECT_LT(rig->yaw, deg(45.0f));
  // A manual look holds auto-turn off for 1.6 s.
  const float held = rig->yaw;
  rig->touch_look(Vector2(0.0f, 0.0f));
  for (int i = 0; i < 90; ++i) rig->update(DT);
  EXPECT_FLOAT_EQ(rig->yaw, held);
  // In the air with a shown target less than 0.45 rad off: no turn.
  climber->state = Climber::AIRBORNE;
  climber->set_linear_velocity(Vector3(0.0f));
  rig->yaw = 0.0f;
  for (int i = 0; i < 100; ++i) rig->update(DT);
  rig->focus_valid = true;
  rig->focus_point = rig->follow_point() + Vector3(-std::sin(0.3f), 0.0f, -std::cos(0.3f)) * 3.0f;
  for (int i = 0; i < 60; ++i) rig->update(DT);
  EXPECT_FLOAT_EQ(rig->yaw, 0.0f);
  rig->focus_point = rig->follow_point() + Vector3(-1.0f, 0.0f, 0.0f) * 3.0f;  // 90° left
  for (int i = 0; i < 60; ++i) rig->update(DT);
  EXPECT_GT(rig->yaw, 0.3f);
  // On the wall the view leads sideways motion, by at most 0.5 rad.
  climber->state = Climber::WALL;
  climber->facing_yaw = 0.0f;
  climber->set_linear_velocity(Vector3(10.0f, 0.0f, 0.0f));
  for (int i = 0; i < 600; ++i) rig->update(DT);
  EXPECT_NEAR(rig->yaw, -0.5f, 1e-3f);
  EXPECT_NEAR(rig->pitch, deg(2.0f), 0.01f);
}


TEST_F(OrbitCameraTest, TouchModeTurnsAutoTurnOnAndMovesThePointerOnlyForAFreeKeyboardRig) {
  scene.tree.add_service(eng::Renderer::create_null());
  spawn();
  struct Case {
    const char* name;
    bool locked;
    int pad;
    bool remote;
    bool moves_pointer;
  };
  const Case cases[] = {
      {"keyboard rig", false, -1, false, true},
      {"locked by a menu", true, -1, false, false},
      {"gamepad rig", false, 0, false, false},
      {"remote rig", false, -1, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OrbitCamera* cam = rig;
    if (k.pad >= 0 || k.remote) {
      std::unique_ptr<PlayerRoot> made = PlayerScene::instantiate(k.name);
      made->get_node_as<Climber>("Climber")->config.gravity_scale = 0.0f;
      auto* other = made->get_node_as<OrbitCamera>("CameraRig");
      other->pad_device = k.pad;
      other->remote = k.remote;
      input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
      scene.root()->add_child(std::move(made));
      EXPECT_TRUE(input->is_mouse_captured()) << "entering leaves the pointer alone";
      cam = other;
    }
    cam->input_locked = k.locked;
    input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
    cam->on_touch_mode_changed(true);
    EXPECT_TRUE(cam->auto_turn);
    EXPECT_EQ(input->is_mouse_captured(), !k.moves_pointer) << "touch mode shows the pointer";
    input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);
    cam->on_touch_mode_changed(false);
    EXPECT_FALSE(cam->auto_turn);
    EXPECT_EQ(input->is_mouse_captured(), k.moves_pointer) << "leaving touch mode captures it";
    if (k.pad >= 0) {
      input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
      const float yaw = cam->yaw, pitch = cam->pitch;
      motion(Vector2(300.0f, 200.0f));
      wheel(1.0f);
      EXPECT_FLOAT_EQ(cam->yaw, yaw) << "a gamepad rig ignores the mouse";
      EXPECT_FLOAT_EQ(cam->pitch, pitch);
      EXPECT_FLOAT_EQ(cam->base_distance, 4.2f);
      EXPECT_FALSE(cam->camera()->is_current());
    }
    cam->input_locked = false;
  }
  // The switch itself reaches the rig as a touch-mode listener.
  input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
  TouchMode::set_enabled(true, &scene.tree, false);
  EXPECT_TRUE(rig->auto_turn);
  EXPECT_FALSE(input->is_mouse_captured());
  TouchMode::set_enabled(false, &scene.tree, false);
  EXPECT_FALSE(rig->auto_turn);
  EXPECT_TRUE(input->is_mouse_captured());
}

}  // namespace
}  // namespace tez::test
