// A headless picture of the route on tier 2 seen from 6 m out: a corner laid by a direct call
// (old-face deck, the floor round the edge with its lips, the new face's deck) and a top-out
// (ring, face holds, exit lip on the tier's top edge).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "tests/support/asset_scene.h"
#include "tests/support/image_count.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using test::count_in;
using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 480;
constexpr int H = 360;
constexpr float kPi = std::numbers::pi_v<float>;

// Hold yellow, lit or in shade: strong red and green, little blue.
bool is_hold_yellow(const Color& c) { return c.r > 0.55f && c.g > 0.4f && c.b < 0.3f && c.r > c.b + 0.35f; }
// Plank brown, lit or in shade: red well over green well over blue (the rock's channels lie
// closer together).
bool is_plank(const Color& c) { return c.r > 0.3f && c.g < c.r - 0.15f && c.b < c.g - 0.15f; }

class SpiralRouteRenderTest : public test::AssetScene {
 protected:
  SpiralRouteRenderTest() : test::AssetScene(W, H, 2048, false) {}
  void SetUp() override {
    TouchMode::reset_for_tests();
    test::AssetScene::SetUp();
  }
  void TearDown() override { TouchMode::reset_for_tests(); }
};

TEST_F(SpiralRouteRenderTest, ACornerAndATopOutOnTierTwoShowTheirDecksHoldsAndLips) {
  eng::Log::Capture quiet;
  auto* lb = tree.root()->make_child<LevelBuilder>();
  SpiralRoute r(*lb);
  r.root = world->make_child<eng::Node3D>("RouteShot");
  r.current = r.root;

  // Face 9 of tier 2 faces the sun, well right of where the built route climbs the tier.
  const FaceFrame old = r.frame(2, 9);
  r.start_tier(2, old.alpha);
  r.cy = r.top_y(2) - 3.2f;
  r.cx = -old.hw(r.cy) + 1.2f;
  r.corner();
  const FaceFrame f2 = r.fr;
  r.cx = f2.hw(r.cy) - 3.2f;
  const float y = r.cy;
  const float x_top = r.cx;
  r.seg_topout();

  const float phi_c = old.alpha - kPi / float(old.n);
  const Vector3 u = SpiralRoute::radial(phi_c);
  const Vector3 edge = r.MC + u * old.radius_at(y) + Vector3(0.0f, y, 0.0f);
  const Vector3 look = edge + u * 1.0f + Vector3(0.0f, 1.2f, 0.0f) + f2.t * -1.4f;
  eng::Camera3D* cam = add_camera(look + u * 6.0f + Vector3(0.0f, 0.8f, 0.0f), look, 62.0f);

  const eng::Image img = draw("spiral_route_corner.png");
  const Vector2 view(W, H);
  auto px = [&](const Vector3& p) {
    const Vector2 s = cam->unproject_position(p, view);
    return std::pair(int(s.x), int(s.y));
  };

  // The floor round the edge and the decks on both faces are planks.
  for (const Vector3& p : {old.p(-old.hw(y) + 0.6f, y - 0.05f, 1.0f), f2.p(f2.hw(y) - 0.6f, y - 0.05f, 1.0f),
                           edge + u * 1.2f - Vector3(0.0f, 0.05f, 0.0f)}) {
    const auto [x, yy] = px(p);
    EXPECT_GE(count_in(img, x, yy, 10, 6, is_plank), 40) << x << "," << yy;
  }
  // The top-out's face holds and its exit lip on the top edge are hold yellow.
  const float yt = r.top_y(2);
  {
    const auto [x, yy] = px(f2.p(x_top + 0.8f, (y + 1.3f + yt - 0.42f) * 0.5f, 0.0f));
    EXPECT_GE(count_in(img, x, yy, 30, 40, is_hold_yellow), 30);
  }
  {
    const auto [x, yy] = px(f2.p(x_top + 0.8f, yt + 0.03f, 0.03f));
    EXPECT_GE(count_in(img, x, yy, 40, 6, is_hold_yellow), 30);
  }
  // Bare rock between the old face's deck and the top carries no hold colour.
  {
    const auto [x, yy] = px(old.p(-old.hw(y) + 1.5f, y + 1.6f, 0.0f));
    EXPECT_LT(count_in(img, x, yy, 8, 8, is_hold_yellow), 4);
  }
}

}  // namespace
}  // namespace tez
