// A headless picture of two teammates tied by a team rope over a ledge, seen from the side:
// the orange climber (slot 0) stands on the top, the blue one (slot 1) hangs on the rope below
// the edge, and the rope runs from harness to harness over the edge in orange and pale blue
// stripes. The PNG goes to /tmp/team_rope_ledge.png.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "coop/team_rope.h"
#include "engine/core/math_funcs.h"
#include "engine/render/camera_3d.h"
#include "player/climber_visual.h"
#include "tests/coop/team_fixture.h"
#include "tests/player/figure_picture.h"
#include "tests/support/image_count.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 360;
constexpr int H = 420;
constexpr float kTop = 6.0f;
constexpr Color kRock(0.46f, 0.42f, 0.4f);
constexpr Color kGround(0.42f, 0.5f, 0.36f);

class TeamRopeRenderTest : public test::FigurePictureTest {};

TEST_F(TeamRopeRenderTest, TwoTeammatesTiedOverALedge) {
  test::TeamScene s;
  eng::Renderer* renderer = add_renderer(s.scene.tree, W, H, 1024);
  ASSERT_NE(renderer, nullptr);
  test::figure_stage(s.scene.tree, renderer, Vector3(-5.4f, 7.6f, 1.8f), Vector3(0.0f, 5.4f, -0.6f));
  WorldKit::solid_box(s.scene.root(), Vector3(20, 1, 20), WorldKit::xf(Vector3(0, -0.5f, 0)), kGround);
  WorldKit::solid_box(s.scene.root(), Vector3(3, kTop, 6), WorldKit::xf(Vector3(0, kTop / 2, -3)), kRock, 0.03f);

  const eng::Dictionary outfit{{"jacket", "jacket_team"}};
  Climber* top = s.climber(Vector3(0, kTop + 0.6f, -1.6f), static_cast<float>(eng::kPi));
  s.tick(20);
  Climber* below = s.climber(Vector3(0, 5.4f, 0.45f), 0.0f, 1.0f, false);
  for (Climber* c : {top, below}) {
    c->set_outfit_override(outfit);
    c->make_child<ClimberVisual>("Visual");
  }
  s.team->add_member(top, 0);
  s.team->add_member(below, 1);
  s.team->set_rope_mode(true, 2.8f);
  TeamRope* rope = s.team->ropes[0].get();
  ASSERT_NE(rope, nullptr);
  s.tick(150);
  ASSERT_TRUE(below->team_taut) << "hanging on the rope";
  ASSERT_FALSE(rope->corners().empty()) << "bent over the edge";

  const eng::Image img = draw(s.scene.tree, renderer, "team_rope_ledge.png", 30);
  ASSERT_GT(img.width(), 0);
  const auto* cam = dynamic_cast<eng::Camera3D*>(s.scene.tree.root()->find_descendant("Camera3D"));
  ASSERT_NE(cam, nullptr);

  // Both stripe colours show along the rope's path on the screen, over its whole length:
  // pixels near each chain point, lit or in shade, in one of the two stripe hues.
  const auto stripe_like = [&](const Color& px) {
    const bool orange = px.r > 0.55f && px.r > px.g + 0.2f && px.b < px.g;
    const bool pale_blue = px.b > 0.55f && px.b > px.r + 0.08f && px.g > px.r;
    return orange || pale_blue;
  };
  int orange = 0, pale = 0, points_seen = 0;
  for (const Vector3& p : rope->points()) {
    const Vector2 at = cam->unproject_position(p, Vector2(W, H));
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const int o = test::count_in(img, x, y, 3, 3, [&](const Color& px) { return stripe_like(px) && px.r > px.b; });
    const int b = test::count_in(img, x, y, 3, 3, [&](const Color& px) { return stripe_like(px) && px.r <= px.b; });
    orange += o;
    pale += b;
    if (o + b > 0) ++points_seen;
  }
  EXPECT_GE(points_seen, TeamRope::POINTS - 4) << "the rope is drawn along its chain";
  EXPECT_GT(orange, 20) << "orange stripes of slot 0";
  EXPECT_GT(pale, 20) << "pale blue stripes of slot 1";

  // At the edge the rope lies on the rock: its corner is drawn right there, the rock face
  // below it.
  const Vector2 edge = cam->unproject_position(rope->corners()[0], Vector2(W, H));
  const int ex = static_cast<int>(edge.x), ey = static_cast<int>(edge.y);
  EXPECT_GT(test::count_in(img, ex, ey, 4, 4, stripe_like), 3);
  EXPECT_FALSE(test::near_background(img.pixel(ex, ey + 40))) << "the rock face below the edge";
}

}  // namespace
}  // namespace tez
