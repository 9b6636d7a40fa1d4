// The title menu's camera: the three shots at their start, middle and end, the framing shift
// that keeps the subject clear of the menu column on two screen shapes, and the black flash
// that closes each shot.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera_3d.h"
#include "tests/game/flow_fixture.h"
#include "tests/support/expect_vec_near.h"
#include "world/level_builder.h"

namespace tez::test {
namespace {

using eng::Vector3;

Vector3 ring(float r, float angle, float y) { return Vector3(r * std::sin(angle), y, r * std::cos(angle)); }

TEST(MenuShotTest, EachShotAtItsStartMiddleAndEnd) {
  const Vector3 fire(5.5f, 0.0f, 17.0f);
  const Vector3 seat = GameFlow::seat_for(fire);
  EXPECT_VEC_NEAR(seat, Vector3(4.45f, 0.0f, 18.05f), 1e-5f);
  const Vector3 c = (fire + seat) * 0.5f + Vector3(0.0f, 0.5f, 0.0f);
  const Vector3 m = LevelBuilder::MOUNTAIN_CENTER;
  const Vector3 p = m + Vector3(0.0f, 162.5f, 0.0f);
  // The eased progress is 0, 0.5 and 1 at the start, middle and end of a shot.
  struct Row {
    int shot;
    double t;
    Vector3 position;
    Vector3 look;
    float k;
  };
  const Row rows[] = {
      {0, 0.0, c + ring(4.4f, 1.45f, 0.85f), c, 0.4f},
      {0, 5.5, c + ring(4.05f, 1.875f, 1.025f), c, 0.4f},
      {0, 11.0, c + ring(3.7f, 2.3f, 1.2f), c, 0.4f},
      {1, 0.0, m + ring(122.0f, 0.3f, 14.0f), m + Vector3(0.0f, 0.86f * 14.0f + 6.0f, 0.0f), 0.34f},
      {1, 12.0, m + ring(107.0f, 1.25f, 96.0f), m + Vector3(0.0f, 0.86f * 96.0f + 6.0f, 0.0f), 0.34f},
      {1, 24.0, m + ring(92.0f, 2.2f, 178.0f), m + Vector3(0.0f, 0.86f * 178.0f + 6.0f, 0.0f), 0.34f},
      {2, 0.0, p + ring(15.0f, 1.9f, 5.5f), p + Vector3(0.0f, 2.0f, 0.0f), 0.0f},
      {2, 5.0, p + ring(15.0f, 2.4f, 6.25f), p + Vector3(0.0f, 2.0f, 0.0f), 0.0f},
      {2, 10.0, p + ring(15.0f, 2.9f, 7.0f), p + Vector3(0.0f, 2.0f, 0.0f), 0.0f},
      // Past its end a shot holds its last frame.
      {2, 12.0, p + ring(15.0f, 2.9f, 7.0f), p + Vector3(0.0f, 2.0f, 0.0f), 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "shot " << row.shot << " at " << row.t << " s");
    const GameFlow::Shot s = GameFlow::menu_shot(row.shot, row.t, fire, seat);
    EXPECT_VEC_NEAR(s.position, row.position, 1e-3f);
    EXPECT_VEC_NEAR(s.look, row.look, 1e-3f);
    EXPECT_FLOAT_EQ(s.k, row.k);
  }
  // The easing is not linear: a quarter of the way in, e = 0.7 * 0.15625 + 0.075.
  const GameFlow::Shot quarter = GameFlow::menu_shot(2, 2.5, fire, seat);
  EXPECT_VEC_NEAR(quarter.position, p + ring(15.0f, 1.9f + 0.184375f, 5.5f + 1.5f * 0.184375f), 1e-3f);
}

TEST(MenuShotTest, TheSubjectSitsRightOfTheMenuColumnOnEveryScreenShape) {
  const Vector3 fire(5.5f, 0.0f, 17.0f);
  for (const eng::Vector2 view : {eng::Vector2(1280.0f, 720.0f), eng::Vector2(1024.0f, 768.0f)}) {
    for (int shot = 0; shot < 3; ++shot) {
      for (double t : {0.0, 6.0}) {
        SCOPED_TRACE(testing::Message() << view.x << "x" << view.y << " shot " << shot << " at " << t);
        const GameFlow::Shot s = GameFlow::menu_shot(shot, t, fire, GameFlow::seat_for(fire));
        eng::Camera3D cam;
        cam.fov = GameFlow::MENU_FOV;
        cam.set_position(s.position);
        cam.look_at(GameFlow::framed_look(s.position, s.look, s.k, cam.fov, view.x / view.y));
        const eng::Vector2 at = cam.unproject_position(s.look, view);
        EXPECT_NEAR(at.x, view.x * 0.5f * (1.0f + s.k), 0.02f * view.x);
        // Shifting a downward look sideways tips it a little: the subject stays near mid-height.
        EXPECT_NEAR(at.y, view.y * 0.5f, 0.05f * view.y);
      }
    }
  }
}

class MenuCameraTest : public FlowFixture {};

TEST_F(MenuCameraTest, EachShotEndsWithAFlashAndTheTitleMenuRestartsTheCycle) {
  build();
  eng::Camera3D* cam = flow->menu_camera();
  const Vector3 f = flow->menu_fire();
  EXPECT_VEC_NEAR(cam->global_position(), GameFlow::menu_shot(0, 0.0, f, GameFlow::seat_for(f)).position, 1e-3f);
  run(1.5);  // the first fade clears
  ASSERT_FLOAT_EQ(flow->menu()->fade_alpha(), 0.0f);
  run(11.0 - 0.45 - 1.5 - 0.05);
  EXPECT_FALSE(flow->shot_flash);
  EXPECT_FLOAT_EQ(flow->menu()->fade_alpha(), 0.0f);
  run(0.1);
  EXPECT_TRUE(flow->shot_flash) << "the flash starts 0.45 s before the end";
  EXPECT_GT(flow->menu()->fade_alpha(), 0.0f);
  EXPECT_EQ(flow->shot, 0);
  run(0.45);
  EXPECT_EQ(flow->shot, 1) << "the cut happens behind black";
  EXPECT_FALSE(flow->shot_flash);
  EXPECT_GT(flow->menu()->fade_alpha(), 0.8f);
  run(0.7);
  EXPECT_FLOAT_EQ(flow->menu()->fade_alpha(), 0.0f) << "clears in 1.4 times as long";
  run(24.0 + 10.0 - 0.2);
  EXPECT_EQ(flow->shot, 0) << "the shots cycle";

  // A return to the title menu starts over at the camp.
  run(5.0);
  to_play();
  flow->open_pause_menu();
  flow->open_main_menu();
  EXPECT_EQ(flow->shot, 0);
  EXPECT_DOUBLE_EQ(flow->shot_time, 0.0);
  EXPECT_VEC_NEAR(cam->global_position(), GameFlow::menu_shot(0, 0.0, f, GameFlow::seat_for(f)).position, 1e-3f);
}

TEST_F(MenuCameraTest, AFlashCutByAnotherFadeStillChangesTheShot) {
  build();
  run(11.0 - 0.45 + 0.05);
  ASSERT_TRUE(flow->shot_flash);
  // A press that starts the black fade drops the flash where it stands.
  flow->menu()->fade_through([] {});
  EXPECT_EQ(flow->shot, 1);
  EXPECT_FALSE(flow->shot_flash);
  run(24.2);
  EXPECT_EQ(flow->shot, 2) << "the camera never sticks on one shot";
}

TEST_F(MenuCameraTest, AShotEndingDuringAFadeCutsAtOnce) {
  build();
  run(11.0 - 0.45 - 0.2);
  flow->menu()->fade_through([] {}, 1.0, 1.0);
  run(0.25);
  EXPECT_EQ(flow->shot, 1);
  EXPECT_FALSE(flow->shot_flash);
}

}  // namespace
}  // namespace tez::test
