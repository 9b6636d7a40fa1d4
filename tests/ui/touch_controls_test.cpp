// The touch controls under the real overlay and a player rig, fed through the input service:
// what each touch-down becomes, the stick with its dead zone and pulled base, pinch and look,
// sliding off a button, letting every finger go when a menu opens or the mode changes, binding
// to the local input source, the summit view's tap as one jump press, and a climb on a hold.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/expect_vec_near.h"
#include "tests/support/hold_wall.h"
#include "tests/ui/touch_fixture.h"

namespace tez::test {
namespace {

using eng::Vector2;
using Role = TouchControls::Role;
using Btn = TouchInput::Btn;

// Adds nothing to the fixture. It gives these tests a suite name of their own, as the fixture is
// shared with the picture tests, which wrap it in UiPicture.
class TouchControlsTest : public TouchControlsFixture {};

// Visibility needs two things at once: touch mode on and no suspension by a menu. Both are
// switched here in both directions, since either one alone must keep the controls hidden.
TEST_F(TouchControlsTest, JoinsTheOverlayAndShowsOnlyInTouchModeWithoutAMenu) {
  build();
  TouchControls* c = controls();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent(), hud);
  EXPECT_EQ(c->hud.get(), hud);
  EXPECT_TRUE(c->is_in_group(TouchMode::LISTENERS));
  EXPECT_EQ(c->mouse_filter, eng::Control::MouseFilter::IGNORE);
  EXPECT_EQ(c->global_rect().size, Vector2(W, H));
  EXPECT_FALSE(c->is_visible()) << "PC mode";
  set_touch(true);
  EXPECT_TRUE(c->is_visible());
  hud->set_menu_mode(true);
  EXPECT_TRUE(c->suspended());
  EXPECT_FALSE(c->is_visible());
  // The mode goes off and on again while the menu stays open. Turning touch mode on must not clear
  // the suspension, or the controls would appear over the menu.
  set_touch(false);
  set_touch(true);
  EXPECT_FALSE(c->is_visible()) << "still under the menu";
  hud->set_menu_mode(false);
  EXPECT_TRUE(c->is_visible());
}

TEST_F(TouchControlsTest, TheLayoutScalesWithTheScreenHeightAndHitCirclesAreAFifthLarger) {
  build_touch();
  // The scale is the height over 900, held between 0.55 and 2: 720 gives 0.8 and 1080 gives 1.2,
  // while 400 would give 0.44 and 2400 would give 2.67, so both are clamped.
  const std::vector<std::pair<float, float>> scales = {{400.0f, 0.55f}, {720.0f, 0.8f}, {1080.0f, 1.2f}, {2400.0f, 2.0f}};
  for (auto [height, want] : scales) EXPECT_FLOAT_EQ(TouchControls::scale_for(height), want) << height;

  TouchControls* c = controls();
  // Buttons are placed by their distance from the right and bottom edges, and that distance is
  // scaled too, so the cluster stays in its corner at any screen size.
  EXPECT_VEC2_NEAR(centre(TouchInput::RIGHT), Vector2(W - 118.0f * 0.8f, H - 128.0f * 0.8f), 1e-3f);
  EXPECT_VEC2_NEAR(centre(TouchInput::STEP), Vector2(W - 462.0f * 0.8f, H - 150.0f * 0.8f), 1e-3f);
  EXPECT_FLOAT_EQ(c->drawn_radius(TouchInput::JUMP), 64.0f * 0.8f);
  // Chalk has a base radius of 40 and is drawn at 0.82 of it without glow and at 1.22 of it with
  // full glow: 26.24 px and 39.04 px at scale 0.8. STEP takes a glow as well, but its radius stays
  // 46 × 0.8 = 36.8 px.
  EXPECT_FLOAT_EQ(c->drawn_radius(TouchInput::CHALK), 40.0f * 0.8f * 0.82f);
  c->set_glow(TouchInput::CHALK, 1.0f);
  c->set_glow(TouchInput::STEP, 1.0f);
  EXPECT_FLOAT_EQ(c->drawn_radius(TouchInput::CHALK), 40.0f * 0.8f * 1.22f) << "swollen when wanted";
  EXPECT_FLOAT_EQ(c->drawn_radius(TouchInput::STEP), 46.0f * 0.8f);

  // Every button answers its own centre and the edge of its hit circle, and nothing past it.
  for (const TouchControls::ButtonSpec& b : TouchControls::BUTTONS) {
    SCOPED_TRACE(std::string(b.caption));
    const float r = c->drawn_radius(b.id);
    EXPECT_EQ(c->button_at(centre(b.id)), b.id);
    // 1.19 and 1.21 bracket the hit circle of 1.2 drawn radii. Chalk still has its full glow from
    // above, so its hit circle is checked at the swollen size, about 46.8 px.
    EXPECT_EQ(c->button_at(centre(b.id) + Vector2(0.0f, -1.19f * r)), b.id);
    // Not equal to this button, rather than equal to none, so the test makes no claim about
    // whether a neighbour answers there.
    EXPECT_NE(c->button_at(centre(b.id) + Vector2(0.0f, -1.21f * r)), b.id);
  }
}

// One finger down on a fresh screen, and what it turned into.
struct DownCase {
  std::string name;
  // A function rather than a point, because button centres and radii are known only once the
  // fixture has built and laid out the controls. It is called at the moment of the touch.
  std::function<Vector2(const TouchControlsFixture&)> at;
  bool touch_mode = true;
  bool menu = false;
  bool summit = false;
  // Empty when the controls must not keep the finger at all, which differs from any role, CAMERA
  // included.
  std::optional<Role> role;
  std::vector<Btn> taps;
  // Last, with a default, so that the rows can leave it out; only the summit rows set it.
  bool jump_action = false;
};

TEST_F(TouchControlsTest, EachTouchDownTakesTheFirstRuleThatApplies) {
  build_touch();
  auto point = [](float x, float y) { return [=](const TouchControlsFixture&) { return Vector2(x, y); }; };
  // A point to the left of the jump button, measured in its drawn radii. 1.1 lies inside the hit
  // circle of 1.2 and presses jump; 1.25 lies outside and falls through to the camera.
  auto from_jump = [](float radii) {
    return [=](const TouchControlsFixture& f) {
      return f.centre(TouchInput::JUMP) - Vector2(radii * f.controls()->drawn_radius(TouchInput::JUMP), 0.0f);
    };
  };
  auto on_button = [](int id) { return [=](const TouchControlsFixture& f) { return f.centre(id); }; };
  auto on_help = [](const TouchControlsFixture& f) { return f.hud->button("help")->global_rect().center(); };
  // The rows sit one pixel either side of the zone borders: the stick takes x up to 0.45 W and y
  // from 0.3 H down, which is 216 px on a 720 px screen. Buttons are tried before the camera, and
  // PC mode, a menu or the summit view overrule both the buttons and the zones.
  const std::vector<DownCase> cases = {
      {"stick zone", point(200.0f, 500.0f), true, false, false, Role::STICK, {}},
      {"just below the top 30 %", point(200.0f, 0.3f * H + 1.0f), true, false, false, Role::STICK, {}},
      {"the top 30 % turns the camera", point(200.0f, 0.3f * H - 1.0f), true, false, false, Role::CAMERA, {}},
      {"right of the left 45 %", point(0.45f * W + 1.0f, 500.0f), true, false, false, Role::CAMERA, {}},
      {"jump's centre", on_button(TouchInput::JUMP), true, false, false, Role::BUTTON, {TouchInput::JUMP}},
      {"1.1 radii from jump", from_jump(1.1f), true, false, false, Role::BUTTON, {TouchInput::JUMP}},
      {"1.25 radii from jump", from_jump(1.25f), true, false, false, Role::CAMERA, {}},
      {"left hand", on_button(TouchInput::LEFT), true, false, false, Role::BUTTON, {TouchInput::LEFT}},
      {"auto step", on_button(TouchInput::STEP), true, false, false, Role::BUTTON, {TouchInput::STEP}},
      {"a top-bar button", on_help, true, false, false, std::nullopt, {}},
      {"PC mode", point(200.0f, 500.0f), false, false, false, std::nullopt, {}},
      {"a menu is open", on_button(TouchInput::JUMP), true, true, false, std::nullopt, {}},
      {"the summit view", on_button(TouchInput::JUMP), true, false, true, std::nullopt, {}, true},
      {"the summit view, free screen", point(200.0f, 500.0f), true, false, true, std::nullopt, {}, true},
  };
  TouchControls* c = controls();
  TouchInput* t = assistant();
  for (const DownCase& k : cases) {
    SCOPED_TRACE(k.name);
    // The rows share one set of controls, so the mode, the menu and the finale have to be set
    // again for each row instead of being assumed fresh.
    if (TouchMode::enabled() != k.touch_mode) set_touch(k.touch_mode);
    hud->set_menu_mode(k.menu);
    if (k.summit) hud->finale_begin();
    frames();
    // The list of taps grows from row to row, so it is emptied before the touch that is to be
    // compared.
    t->_taps.clear();

    down(0, k.at(*this));
    EXPECT_EQ(c->finger_role(0), k.role);
    EXPECT_EQ(t->_taps, k.taps);
    for (Btn b : k.taps) EXPECT_TRUE(t->is_held(b));
    EXPECT_EQ(c->stick_finger(), k.role == Role::STICK ? 0 : -1);
    // In the summit view the finger gets no role and no button is tapped, yet the jump action goes
    // down wherever the touch lands.
    EXPECT_EQ(input->is_action_pressed("jump"), k.jump_action);

    up(0, k.at(*this));
    EXPECT_EQ(c->finger_count(), 0u);
    for (Btn b : k.taps) EXPECT_FALSE(t->is_held(b));
    if (k.summit) hud->finale_end();
    // The jump action outlives the finger by some rendered frames, and its press stays latched
    // until a tick reads it. Running both the frames and the ticks keeps a summit row's press out
    // of the next row.
    frames(TouchControls::JUMP_HOLD_FRAMES);
    scene.ticks(2);
    EXPECT_FALSE(input->is_action_pressed("jump"));
  }
}

TEST_F(TouchControlsTest, TheStickReadsTheThumbFromWhereItLandedWithADeadZoneAndNeverPastOne) {
  build_touch();
  TouchInput* t = assistant();
  const Vector2 base(200.0f, 500.0f);
  // Offset of the thumb in ring radii (screen y down) -> the stick (y up).
  const std::vector<std::pair<Vector2, Vector2>> cases = {
      {{0.05f, 0.0f}, {0.0f, 0.0f}},      {{0.118f, 0.0f}, {0.0f, 0.0f}},     {{0.0f, -0.115f}, {0.0f, 0.0f}},
      {{0.13f, 0.0f}, {0.13f, 0.0f}},     {{0.0f, -0.5f}, {0.0f, 0.5f}},      {{0.3f, 0.4f}, {0.3f, -0.4f}},
      {{-0.6f, 0.6f}, {-0.6f, -0.6f}},    {{2.1f, 0.0f}, {1.0f, 0.0f}},       {{2.0f, -2.0f}, {0.7071f, 0.7071f}},
      {{-4.0f, 3.0f}, {-0.8f, -0.6f}},
  };
  // The dead zone ends between 0.118 and 0.13 of the ring, and past it the value is not stretched:
  // 0.13 reads 0.13, not a small number starting from zero. Beyond the ring the length is cut to 1
  // and the direction kept: (-4, 3) has length 5, so it becomes (-0.8, 0.6), and turning y up
  // gives (-0.8, -0.6).
  for (const auto& [offset, want] : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << offset.x << ", " << offset.y);
    down(0, base);
    drag(0, base + offset * R);
    EXPECT_VEC2_NEAR(t->stick, want, 1e-3f);
    EXPECT_LE(glm::length(t->stick), 1.0f + 1e-6f);
    // The knob stays under the thumb even at several radii. That agrees with the next check, a
    // knob within R of the base, only because the base is dragged along: at an offset of 2.1 R it
    // has moved 1.1 R.
    EXPECT_VEC2_NEAR(controls()->stick_knob(), base + offset * R, 1e-3f);
    EXPECT_LE(glm::length(controls()->stick_knob() - controls()->stick_base()), R + 1e-3f);
    up(0);
    EXPECT_EQ(t->stick, Vector2(0.0f));
    EXPECT_EQ(controls()->stick_finger(), -1);
  }
}

TEST_F(TouchControlsTest, DraggingPastTheRingPullsTheBaseSoTurningBackAnswersAtOnce) {
  build_touch();
  TouchControls* c = controls();
  TouchInput* t = assistant();
  down(3, Vector2(200.0f, 500.0f));
  drag(3, Vector2(200.0f + 200.0f * 0.8f, 500.0f));  // 200 px at scale 1
  // 200 × 0.8 = 160 px puts the thumb at x = 360, and the base follows until it is exactly R
  // behind it.
  EXPECT_VEC2_NEAR(c->stick_base(), Vector2(360.0f - R, 500.0f), 1e-3f);
  EXPECT_VEC2_NEAR(t->stick, Vector2(1.0f, 0.0f), 1e-4f);
  // Back toward the start: half a ring left of the pulled base points left at once.
  drag(3, c->stick_base() - Vector2(0.5f * R, 0.0f));
  EXPECT_VEC2_NEAR(t->stick, Vector2(-0.5f, 0.0f), 1e-4f);

  // A second finger in the stick zone turns the camera; the stick stays with the first.
  const float yaw = rig()->yaw;
  // The point is inside the stick zone, but a stick finger is already down, so the touch falls to
  // the next rule.
  down(4, Vector2(120.0f, 600.0f));
  EXPECT_EQ(c->finger_role(4), Role::CAMERA);
  drag(4, Vector2(140.0f, 600.0f));
  // Look deltas are divided by the layout scale, so 20 px count as 25 and the same thumb movement
  // turns the camera alike on any screen. Moving right lowers the yaw.
  EXPECT_NEAR(rig()->yaw, yaw - 20.0f / 0.8f * rig()->touch_sensitivity, 1e-5f);
  EXPECT_EQ(c->stick_finger(), 3);
  EXPECT_VEC2_NEAR(t->stick, Vector2(-0.5f, 0.0f), 1e-4f);
}

TEST_F(TouchControlsTest, TwoCameraFingersPinchAndTheOneLeftTurnsWithoutAJumpInDistance) {
  build_touch();
  OrbitCamera* r = rig();
  const float start = r->base_distance;
  const float yaw = r->yaw;
  const float pitch = r->pitch;
  down(0, Vector2(700.0f, 300.0f));
  down(1, Vector2(900.0f, 300.0f));
  // The pinch starts at the distance between the two fingers as the second lands, so landing by
  // itself does not zoom.
  EXPECT_FLOAT_EQ(controls()->pinch_distance(), 200.0f);
  // Apart by 100 px zooms in by 100 × 0.012 ÷ 0.8; together again zooms back out.
  drag(1, Vector2(1000.0f, 300.0f));
  // The distance grows from 200 to 300 px: 100 × 0.012 ÷ 0.8 = 1.5 closer. Moving the other finger
  // by 100 px in the next step brings the distance back to 200 and undoes exactly that.
  EXPECT_NEAR(r->base_distance, start - 1.5f, 1e-4f);
  drag(0, Vector2(800.0f, 300.0f));
  EXPECT_NEAR(r->base_distance, start, 1e-4f);
  EXPECT_FLOAT_EQ(r->yaw, yaw) << "pinching never turns";
  EXPECT_FLOAT_EQ(r->pitch, pitch);

  up(0);
  // Zero means that no pinch is running. If the old distance stayed, the next pinch would begin by
  // comparing itself with it and jump.
  EXPECT_FLOAT_EQ(controls()->pinch_distance(), 0.0f);
  drag(1, Vector2(1010.0f, 296.0f));
  EXPECT_NEAR(r->base_distance, start, 1e-4f);
  EXPECT_NEAR(r->yaw, yaw - 10.0f / 0.8f * r->touch_sensitivity, 1e-5f);
  // The first 0.8 is the layout scale and the last one a separate factor on pitch. For 4 px upward
  // they cancel out, leaving 4 × sensitivity.
  EXPECT_NEAR(r->pitch, pitch + 4.0f / 0.8f * r->touch_sensitivity * 0.8f, 1e-5f);

  // A new second finger starts its pinch from where it lands.
  down(2, Vector2(1110.0f, 296.0f));
  // Finger 1 was left at x = 1010, so the new pinch begins at 100 px; the drag to 1150 makes it
  // 140, which zooms in by 40 × 0.012 ÷ 0.8 = 0.6.
  EXPECT_FLOAT_EQ(controls()->pinch_distance(), 100.0f);
  drag(2, Vector2(1150.0f, 296.0f));
  EXPECT_NEAR(r->base_distance, start - 40.0f * 0.012f / 0.8f, 1e-4f);
}

TEST_F(TouchControlsTest, SlidingOffAHeldButtonLetsItGoAtOnceAndTheFingerDoesNothingMore) {
  build_touch();
  TouchControls* c = controls();
  TouchInput* t = assistant();
  const Vector2 at = centre(TouchInput::LEFT);
  down(0, at);
  // The limit lies between 139 and 141 px at scale 1, that is between 111.2 and 112.8 px on this
  // screen, measured from the button's centre.
  drag(0, at + Vector2(0.0f, -139.0f * 0.8f));
  EXPECT_TRUE(t->is_held(TouchInput::LEFT)) << "139 px still holds";
  drag(0, at + Vector2(0.0f, -141.0f * 0.8f));
  EXPECT_FALSE(t->is_held(TouchInput::LEFT));
  EXPECT_EQ(c->finger_role(0), std::nullopt);
  // Coming back over the button must not press it again: the finger lost its role when it slid
  // off, and it takes a new touch-down to get one.
  drag(0, at);
  up(0, at);
  EXPECT_EQ(t->_taps, std::vector<Btn>{TouchInput::LEFT}) << "one press, nothing after";
  EXPECT_FALSE(t->is_held(TouchInput::LEFT));
}

TEST_F(TouchControlsTest, AMenuOrAModeChangeLetsEveryFingerGo) {
  build_touch();
  TouchControls* c = controls();
  TouchInput* t = assistant();
  // One finger in each role: a held button, a stick pushed fully up and a camera finger. An ASSERT
  // in here leaves only the lambda, so the test itself runs on after a failure.
  auto hold_three = [&] {
    down(0, centre(TouchInput::LEFT));
    down(1, Vector2(200.0f, 500.0f));
    drag(1, Vector2(200.0f, 500.0f - R));
    down(2, Vector2(800.0f, 300.0f));
    ASSERT_EQ(c->finger_count(), 3u);
    ASSERT_TRUE(t->is_held(TouchInput::LEFT));
    ASSERT_EQ(t->stick, Vector2(0.0f, 1.0f));
  };
  hold_three();
  // The controls are not suspended at this point. Setting the same value must return early, or a
  // repeated call would drop the player's grip.
  c->set_suspended(false);
  EXPECT_EQ(c->finger_count(), 3u) << "the same value again changes nothing";
  EXPECT_TRUE(t->is_held(TouchInput::LEFT));

  // Both switches take true for "hide the controls" and false for "show them again", which is why
  // the mode entry passes the opposite value on to set_touch.
  const std::vector<std::pair<std::string, std::function<void(bool)>>> switches = {
      {"menu", [&](bool on) { hud->set_menu_mode(on); }},
      {"mode", [&](bool on) { set_touch(!on); }},
  };
  for (const auto& [name, set] : switches) {
    SCOPED_TRACE(name);
    // On the first pass the fingers from the check above are still down; they are lifted so that
    // hold_three starts with free fingers.
    for (int i = 0; i < 3; ++i) up(i);
    hold_three();
    set(true);
    EXPECT_FALSE(c->is_visible());
    EXPECT_FALSE(t->is_held(TouchInput::LEFT));
    EXPECT_EQ(t->stick, Vector2(0.0f));
    EXPECT_EQ(c->finger_count(), 0u);
    EXPECT_EQ(c->stick_finger(), -1);
    // Touches while hidden are not seen; lifting the old fingers is harmless.
    for (int i = 0; i < 3; ++i) up(i);
    down(0, centre(TouchInput::JUMP));
    EXPECT_EQ(c->finger_count(), 0u);
    EXPECT_FALSE(t->is_held(TouchInput::JUMP));
    // Lifted while still hidden, so no finger is left down when the controls come back.
    up(0);
    set(false);
    EXPECT_TRUE(c->is_visible());
  }
}

TEST_F(TouchControlsTest, WithoutAnInputSourceFingersGetRolesAndTheFirstSourceIsBoundLater) {
  // Only the overlay is made, with no player, so there is no assistant, climber or camera rig to
  // bind. Roles must be given out regardless, and the drags must cope with having nothing to
  // drive.
  hud = scene.root()->make_child<GameHUD>("HUD");
  set_touch(true);
  frames();
  TouchControls* c = controls();
  down(0, c->button_centre(TouchInput::JUMP));
  down(1, Vector2(200.0f, 500.0f));
  drag(1, Vector2(260.0f, 500.0f));
  down(2, Vector2(800.0f, 300.0f));
  drag(2, Vector2(820.0f, 300.0f));
  EXPECT_EQ(c->finger_role(0), Role::BUTTON);
  EXPECT_EQ(c->finger_role(1), Role::STICK);
  EXPECT_EQ(c->finger_role(2), Role::CAMERA);
  EXPECT_EQ(c->touch_assistant(), nullptr);
  for (int i = 0; i < 3; ++i) up(i);
  frames();

  // The next frame finds the new player and fills all three references without a touch.
  spawn(eng::Vector3(0.0f, 1.0f, 0.0f));
  frames();
  EXPECT_EQ(c->touch.get(), assistant());
  EXPECT_EQ(c->climber.get(), climber);
  EXPECT_EQ(c->camera_rig.get(), rig());

  // The climber gone, the next player's assistant is taken.
  player->queue_free();
  frames();
  EXPECT_EQ(c->touch_assistant(), nullptr);
  spawn(eng::Vector3(3.0f, 1.0f, 0.0f));
  // No frame runs between the spawn and this touch. Were binding left to the frame update alone,
  // the tap would reach no assistant and be lost.
  down(0, c->button_centre(TouchInput::CLIP));
  EXPECT_EQ(c->touch.get(), assistant()) << "a touch-down binds first";
  EXPECT_EQ(assistant()->_taps, std::vector<Btn>{TouchInput::CLIP});
}

TEST_F(TouchControlsTest, ATapInTheSummitViewIsOneJumpPressSeenByExactlyOneTick) {
  build_touch();
  hud->finale_begin();
  frames();
  down(0, Vector2(640.0f, 360.0f));
  // The finger is already up before a frame has run, yet the action stays pressed: its release is
  // counted in rendered frames, not tied to the finger.
  up(0, Vector2(640.0f, 360.0f));
  EXPECT_EQ(controls()->finger_count(), 0u);
  EXPECT_EQ(controls()->jump_release_frames(), 2);
  frames();
  EXPECT_EQ(controls()->jump_release_frames(), 1);
  frames();
  EXPECT_EQ(controls()->jump_release_frames(), 0) << "released two rendered frames later";
  // No tick ran while it was held: the press is still latched for the next one, and only it.
  scene.ticks(1);
  // Ticks and rendered frames run at their own pace, so a press may begin and end between two
  // ticks. It still has to reach the next tick, and the one after must not see it again.
  EXPECT_TRUE(climber->last_input.jump_pressed);
  scene.ticks(1);
  EXPECT_FALSE(climber->last_input.jump_pressed);
  EXPECT_FALSE(input->is_action_pressed("jump"));
}

TEST_F(TouchControlsTest, OnAWallTheHandButtonGripsTheStickReachesTheTickAndAutoStepGlows) {
  build_touch(eng::Vector3(0.0f, 3.0f, 0.0f));
  const eng::Vector3 shoulders = climber->global_position() + eng::Vector3(0.0f, climber->config.shoulder_height, 0.0f);
  // The hold hangs half a metre above the shoulders and slightly in front.
  HoldWall::hold(scene.root(), shoulders + eng::Vector3(-0.1f, 0.5f, -0.3f));
  scene.ticks(2);
  TouchControls* c = controls();
  // The climber is in the air but grips nothing yet, so auto step is not wanted.
  EXPECT_FLOAT_EQ(c->glow(TouchInput::STEP), 0.0f);

  down(0, centre(TouchInput::LEFT));
  // A tap is enough: the finger is lifted before a tick has run, and the latch keeps the hand
  // reaching and then gripping.
  up(0, centre(TouchInput::LEFT));
  bool gripped = false;
  // The reach takes a number of ticks that depends on the config, so the loop stops at the first
  // grip and gives up after 60.
  for (int i = 0; i < 60 && !gripped; ++i) {
    scene.ticks(1);
    gripped = climber->hands[Climber::LEFT].is_gripped();
  }
  ASSERT_TRUE(gripped);
  EXPECT_TRUE(assistant()->latch[Climber::LEFT]);

  down(1, Vector2(200.0f, 500.0f));
  drag(1, Vector2(200.0f, 500.0f - R));
  scene.ticks(1);
  // The stick reaches the movement vector by way of a tick, so this is read after one has run.
  EXPECT_VEC2_NEAR(assistant()->_mv, Vector2(0.0f, 1.0f), 1e-4f);

  // Gripping off the ground, auto step is wanted: its glow rises 4 per second and stops at 1.
  frames(1, 0.1);
  EXPECT_NEAR(c->glow(TouchInput::STEP), 0.4f, 1e-5f);
  frames(1, 0.1);
  EXPECT_NEAR(c->glow(TouchInput::STEP), 0.8f, 1e-5f);
  // 0.8 + 4 × 0.1 would be 1.2, so this frame shows the clamp.
  frames(1, 0.1);
  EXPECT_FLOAT_EQ(c->glow(TouchInput::STEP), 1.0f);
  EXPECT_FLOAT_EQ(c->glow(TouchInput::LEFT), 0.0f);
  // The three frames of 0.1 s plus one earlier frame of 1/60 s; the ticks run in between add
  // nothing.
  EXPECT_NEAR(c->time(), 0.3f + 1.0f / 60.0f, 1e-4f) << "time runs only while shown";
}

}  // namespace
}  // namespace tez::test
