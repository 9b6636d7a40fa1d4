// Headless pictures of the practice wall with the climber on its belay rope: clipped to the
// upper ring while hanging from the holds below it, after 10 s of rest, and after letting go,
// hanging on the rope below the ring; each is checked for the striped rope between the ring
// and the harness with none of it below the climber, and the first for the climber's body and
// the holds on the wall.
#include "game/practice_scene.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "player/climber.h"
#include "player/belay_rope.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "tests/core/temp_data_dir.h"
#include "tests/game/practice_climb.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/physics_scene.h"
#include "world/belay_ring.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 480;
constexpr int H = 360;

// Pixels within r of p whose colour is close to c.
int near_colour(const eng::Image& img, const Vector2& p, int r, const Color& c, float tol) {
  int n = 0;
  for (int y = std::max(0, int(p.y) - r); y < std::min(H, int(p.y) + r); ++y)
    for (int x = std::max(0, int(p.x) - r); x < std::min(W, int(p.x) + r); ++x) {
      const Color q = img.pixel(x, y);
      if (std::abs(q.r - c.r) < tol && std::abs(q.g - c.g) < tol && std::abs(q.b - c.b) < tol) ++n;
    }
  return n;
}

// The practice scene builds its own world, so the test makes its tree itself.
class PracticeSceneRenderTest : public eng::GlTestContext {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    eng::GlTestContext::SetUpTestSuite();
  }
};

// The rope shows along its chain, and none of it hangs below the harness.
void expect_rope_drawn_above_the_harness(const eng::Image& img, eng::Camera3D* cam, const BelayRope* rope,
                                         const char* what) {
  const Vector2 view(W, H);
  int rope_px = 0;
  for (int i = 8; i <= 22; i += 2) {
    const Vector2 p = cam->unproject_position(rope->_pts[i], view);
    rope_px += near_colour(img, p, 6, BelayRope::COLOR_A, 0.2f) + near_colour(img, p, 6, BelayRope::COLOR_B, 0.2f);
  }
  EXPECT_GT(rope_px, 12) << what << ": the striped rope shows between the ring and the harness";
  // The rope's own slack (0.7 m) may sag a little below a harness close under the ring.
  const float harness_y = rope->get_harness().y;
  float lowest = 1e9f;
  for (const Vector3& p : rope->_pts) lowest = std::min(lowest, p.y);
  EXPECT_GT(lowest, harness_y - 0.7f) << what << ": a loop of rope hangs below the climber";
}

TEST_F(PracticeSceneRenderTest, RestingOnTheWallAndCaughtAfterLettingGoTheRopeRunsAboveTheClimber) {
  TempDataDir data_dir;
  std::string error;
  eng::SceneTree tree;
  auto* renderer = add_renderer(tree, W, H, 1024);
  ASSERT_NE(renderer, nullptr);
  auto fonts = eng::FontService::create_default(&error);
  ASSERT_NE(fonts, nullptr) << error;
  tree.add_service(std::move(fonts));
  test::PracticeClimb p(tree);
  Climber* climber = p.climber;
  BelayRope* rope = p.rope;
  OrbitCamera* rig = p.built.player->camera_rig.get();
  ASSERT_TRUE(climber && rope && rig);
  EXPECT_TRUE(rig->camera()->is_current());
  rig->yaw = 0.35f;
  rig->pitch = -0.1f;
  rig->base_distance = 3.0f;

  // Both hands on the wall below the upper ring, clipped, then 10 s of rest, the camera
  // following (a frame drawn every other tick).
  const Vector3 left = p.hold_near(-0.05f, 4.0f), right = p.hold_near(0.85f, 4.55f);
  ASSERT_TRUE(p.hang(left, &right));
  rope->toggle_clip();
  ASSERT_EQ(rope->ring.get(), p.built.high_ring);
  p.rest(600, [&](int i) {
    if (i % 2 == 0) tree.frame(1.0 / 30.0);
  });
  ASSERT_EQ(climber->get_gripped_count(), 2);
  eng::Camera3D* cam = rig->camera();
  const eng::Image resting = draw(tree, renderer, "practice_wall_resting.png");
  expect_rope_drawn_above_the_harness(resting, cam, rope, "resting");
  // The climber's body: its orange capsule around the body centre.
  const Vector2 view(W, H);
  const Vector2 bp = cam->unproject_position(climber->global_position(), view);
  EXPECT_GT(near_colour(resting, bp, 14, Color(0.93f, 0.45f, 0.2f), 0.25f), 40) << "body at " << bp.x << "," << bp.y;
  // Holds: the yellow jugs stand out from the grey rock somewhere on the wall.
  EXPECT_GT(near_colour(resting, Vector2(W / 2, H / 2), W / 2, Color(0.95f, 0.75f, 0.2f), 0.2f), 30);

  // Let go: the rope catches the climber just below and it hangs there.
  int caught = 0;
  rope->caught.connect([&](float) { ++caught; });
  p.fall(180, [&](int i) {
    if (i % 2 == 0) tree.frame(1.0 / 30.0);
  });
  const Vector3 clip_point = p.built.high_ring->get_clip_point();
  EXPECT_TRUE(rope->is_clipped());
  EXPECT_GE(caught, 1) << "the rope caught the fall";
  EXPECT_GT(climber->global_position().y, 2.0f) << "hanging well above the ground";
  EXPECT_LT(glm::distance(clip_point, rope->get_harness()), rope->length + 0.45f + 0.05f);
  const eng::Image hanging = draw(tree, renderer, "practice_wall_caught.png");
  expect_rope_drawn_above_the_harness(hanging, cam, rope, "caught");
}

}  // namespace
}  // namespace tez
