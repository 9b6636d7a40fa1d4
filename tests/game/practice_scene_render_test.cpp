// A headless picture of the practice wall with the climber hanging on its belay rope: the
// climber clips the upper ring, falls into the rope and swings below the ring; the picture is
// checked for the striped rope between the ring and the harness, the climber's body and the
// holds on the wall.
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

TEST_F(PracticeSceneRenderTest, TheClimberHangsOnTheRopeBelowTheUpperRing) {
  TempDataDir data_dir;
  std::string error;
  eng::SceneTree tree;
  auto* renderer = add_renderer(tree, W, H, 1024);
  ASSERT_NE(renderer, nullptr);
  auto fonts = eng::FontService::create_default(&error);
  ASSERT_NE(fonts, nullptr) << error;
  tree.add_service(std::move(fonts));
  PracticeScene::install_services(tree);
  const PracticeScene::Built built = PracticeScene::build(tree.root());
  ASSERT_NE(built.player, nullptr);
  Climber* climber = built.player->climber.get();
  BelayRope* rope = built.player->belay_rope.get();
  OrbitCamera* rig = built.player->camera_rig.get();
  ASSERT_TRUE(climber && rope && rig);
  EXPECT_TRUE(rig->camera()->is_current());

  // Up by the upper ring, clipped, then let go a little to the side of it: the rope catches.
  climber->teleport(built.high_ring->get_clip_point() + Vector3(1.2f, -0.6f, 0.7f), 0.0f);
  tree.tick();
  rope->clip(built.high_ring);
  rope->length = 2.2f;
  float lowest = 1e9f;
  int caught = 0;
  rope->caught.connect([&](float) { ++caught; });
  for (int i = 0; i < 150; ++i) {
    tree.tick();
    lowest = std::min(lowest, climber->global_position().y);
    if (i % 2 == 0) tree.frame(1.0 / 30.0);
  }
  rig->yaw = 0.35f;
  rig->pitch = -0.1f;
  rig->base_distance = 4.6f;
  for (int i = 0; i < 60; ++i) {
    tree.tick();
    tree.frame(1.0 / 60.0);
  }
  const Vector3 clip_point = built.high_ring->get_clip_point();
  const Vector3 body = climber->global_position();
  EXPECT_TRUE(rope->is_clipped());
  EXPECT_GE(caught, 1) << "the rope caught the fall";
  EXPECT_GT(body.y, 2.0f) << "hanging well above the ground";
  EXPECT_LT(glm::distance(clip_point, rope->get_harness()), 2.2f + 0.45f + 0.1f);
  EXPECT_GT(glm::distance(clip_point, rope->get_harness()), 1.5f);

  const eng::Image img = draw(tree, renderer, "practice_wall_hanging.png", 0);  // the frame just drawn

  eng::Camera3D* cam = rig->camera();
  const Vector2 view(W, H);
  // The rope: its stripe colours along the middle of the chain.
  int rope_px = 0;
  for (int i = 8; i <= 22; i += 2) {
    const Vector2 p = cam->unproject_position(rope->_pts[i], view);
    rope_px += near_colour(img, p, 6, BelayRope::COLOR_A, 0.2f) + near_colour(img, p, 6, BelayRope::COLOR_B, 0.2f);
  }
  EXPECT_GT(rope_px, 12) << "the striped rope shows between the ring and the harness";
  // The climber's body: its orange capsule around the body centre.
  const Vector2 bp = cam->unproject_position(body, view);
  EXPECT_GT(near_colour(img, bp, 14, Color(0.93f, 0.45f, 0.2f), 0.25f), 40) << "body at " << bp.x << "," << bp.y;
  // Holds: the yellow jugs stand out from the grey rock somewhere on the wall.
  EXPECT_GT(near_colour(img, Vector2(W / 2, H / 2), W / 2, Color(0.95f, 0.75f, 0.2f), 0.2f), 30);
}

}  // namespace
}  // namespace tez
