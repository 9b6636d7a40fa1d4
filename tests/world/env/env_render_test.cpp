// Headless pictures of the weather: a waterfall on a rock face at two moments (its water runs
// down the sheet, the rock stays still) and a wind sock on its pole in the calm and in a gust.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "tests/support/asset_scene.h"
#include "tests/support/image_count.h"
#include "world/env/waterfall.h"
#include "world/env/wind_sock.h"
#include "world/env/wind_zone.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 320;
constexpr int H = 240;

float lum(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

class EnvRenderTest : public test::AssetScene {
 protected:
  EnvRenderTest() : test::AssetScene(W, H, 512, false) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::AssetScene::SetUp());
    WindZone::paused = false;
    eng::Environment& env = renderer->environment();
    env.clear_color = Color(0.55f, 0.7f, 0.85f);
    env.ambient_from_sky = false;
    env.ambient_color = Color(1, 1, 1);
    env.ambient_energy = 0.4f;
    auto* sun = world->make_child<eng::DirectionalLight3D>();
    sun->look_at(Vector3(0.3f, -0.6f, -1.0f));
    sun->energy = 0.8f;
  }
  // The pixel a world point lands on.
  Vector2 at(const Vector3& p) const { return cam->unproject_position(p, Vector2(W, H)); }

  eng::Camera3D* cam = nullptr;
};

// Mean difference of the three channels over a box of pixels.
float change(const eng::Image& a, const eng::Image& b, int x0, int y0, int w, int h) {
  float sum = 0.0f;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Color p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return sum / static_cast<float>(3 * w * h);
}

TEST_F(EnvRenderTest, AWaterfallPoursDownARockFace) {
  const Color rock(0.42f, 0.38f, 0.36f);
  WorldKit::solid_box(world, Vector3(8, 6, 0.6f), WorldKit::xf(Vector3(0, 2.0f, -0.3f)), rock, WorldKit::OUTLINE_PROP);
  auto w = std::make_unique<Waterfall>();
  w->width = 1.2f;
  w->height = 3.0f;
  w->set_position(Vector3(0.0f, 3.2f, 0.0f));
  Waterfall* fall = world->add_child(std::move(w));
  cam = add_camera(Vector3(0.0f, 2.0f, 4.2f), Vector3(0.0f, 1.8f, 0.0f), 55.0f);

  const eng::Image first = draw("waterfall_a.png", 2);
  for (int i = 0; i < 20; ++i) tree.frame(1.0 / 60.0);
  const eng::Image later = draw("waterfall_b.png");

  // The main sheet's middle, and bare rock beside it at the same height.
  const Vector2 sheet = at(fall->to_global(Vector3(0.0f, -1.4f, fall->sheet_z)));
  const Vector2 bare = at(Vector3(-2.2f, 1.8f, 0.0f));
  const Color water = first.average(int(sheet.x) - 12, int(sheet.y) - 20, 24, 40);
  const Color stone = first.average(int(bare.x) - 12, int(bare.y) - 20, 24, 40);
  EXPECT_GT(water.b, stone.b + 0.1f) << "the water is bluer than the rock";
  EXPECT_GT(water.b, water.r + 0.05f);
  EXPECT_GT(lum(water), lum(stone));
  // Streaks: the sheet is not one flat colour.
  const float mean = lum(water);
  const auto brighter = [&](const Color& c) { return lum(c) > mean + 0.08f; };
  const auto darker = [&](const Color& c) { return lum(c) < mean - 0.04f; };
  EXPECT_GT(test::count_in(first, int(sheet.x), int(sheet.y), 20, 30, brighter), 40);
  EXPECT_GT(test::count_in(first, int(sheet.x), int(sheet.y), 20, 30, darker), 40);

  // Between the two moments the water has moved and the rock has not.
  EXPECT_GT(change(first, later, int(sheet.x) - 20, int(sheet.y) - 30, 40, 60), 0.03f);
  EXPECT_LT(change(first, later, int(bare.x) - 12, int(bare.y) - 20, 24, 40), 0.002f);

  // White foam at the foot.
  const Vector2 foot = at(fall->to_global(Vector3(0.0f, -3.0f, fall->sheet_z + 0.14f)));
  const auto white = [](const Color& c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.75f; };
  EXPECT_GT(test::count_in(first, int(foot.x), int(foot.y), 25, 8, white), 60);
  // The dark lip bar above the sheet.
  const Vector2 lip = at(fall->to_global(Vector3(0.0f, 0.2f, 0.06f)));
  EXPECT_LT(lum(first.average(int(lip.x) - 10, int(lip.y) - 1, 20, 3)), lum(stone) - 0.1f);
}

// The sock's orange-red stripes on the picture.
test::PixelRegion stripes(const eng::Image& img) {
  return test::find_pixels(img, [](const Color& c) { return c.r > 0.55f && c.r > c.g + 0.25f && c.r > c.b + 0.3f; });
}

TEST_F(EnvRenderTest, AWindSockHangsInTheCalmAndStreamsInAGust) {
  WorldKit::solid_box(world, Vector3(6, 0.2f, 4), WorldKit::xf(Vector3(0, -0.1f, 0)), Color(0.5f, 0.6f, 0.4f));
  WorldKit::stick(world, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.6f, 0.0f), 0.025f, Color(0.35f, 0.3f, 0.28f));
  auto* zone = world->make_child<WindZone>();
  zone->half = Vector3(5.0f);
  zone->dir = Vector3(1.0f, 0.0f, 0.0f);
  auto* sock = world->make_child<WindSock>();
  sock->set_position(Vector3(0.0f, 1.6f, 0.0f));
  sock->zone = eng::Handle<WindZone>(zone);
  cam = add_camera(Vector3(0.0f, 1.3f, 2.6f), Vector3(0.0f, 1.3f, 0.0f), 50.0f);
  const Vector2 top = at(Vector3(0.0f, 1.6f, 0.0f));

  zone->level = 0.0f;
  const test::PixelRegion calm = stripes(draw("wind_sock_calm.png"));
  zone->level = 1.0f;
  const test::PixelRegion gust = stripes(draw("wind_sock_gust.png"));

  ASSERT_GT(calm.count, 80);
  ASSERT_GT(gust.count, 80);
  // Limp: it hangs below the pole's top, taller than wide.
  EXPECT_GT(calm.height(), calm.width());
  EXPECT_GT(calm.y1, int(top.y) + 20);
  // In the gust it streams out downwind (+x, to the right), wider than tall, level with the top.
  EXPECT_GT(gust.width(), gust.height());
  EXPECT_GT(gust.x1, int(top.x) + 40);
  EXPECT_LT(gust.x0, int(top.x) + 15);
  EXPECT_LT(gust.y1, int(top.y) + 25);
}

}  // namespace
}  // namespace tez
