// A headless picture of two camp fires at dusk on a plain ground: a big lit one beside an
// unlit one, checked for what must show: the lit fire's flames and the warm light on the
// ground round it, and only dim embers on the unlit one.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/juice.h"
#include "core/save_game.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "tests/support/asset_scene.h"
#include "world/campfire.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 480;
constexpr int H = 300;

float lum(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

class CampfireRenderTest : public test::AssetScene {
 protected:
  CampfireRenderTest() : test::AssetScene(W, H, 512, false) { SaveGame::reset_for_tests(); }
  ~CampfireRenderTest() override { SaveGame::reset_for_tests(); }

  Campfire* fire(const char* id, const Vector3& at, bool lit, bool big) {
    auto f = std::make_unique<Campfire>();
    f->camp_id = id;
    f->lit = lit;
    f->big = big;
    f->set_position(at);
    return world->add_child(std::move(f));
  }

  // Pixels of the box of half-size r round p that pass the test.
  template <class F>
  static int count(const eng::Image& img, const Vector2& p, int r, F&& test) {
    int n = 0;
    for (int y = std::max(0, int(p.y) - r); y < std::min(H, int(p.y) + r); ++y)
      for (int x = std::max(0, int(p.x) - r); x < std::min(W, int(p.x) + r); ++x) n += test(img.pixel(x, y)) ? 1 : 0;
    return n;
  }
};

TEST_F(CampfireRenderTest, ABigLitFireBesideAnUnlitOne) {
  eng::Environment& env = renderer->environment();
  env.clear_color = Color(0.08f, 0.1f, 0.18f);
  env.ambient_from_sky = false;
  env.ambient_color = Color(0.6f, 0.65f, 0.8f);
  env.ambient_energy = 0.3f;
  env.glow_enabled = true;
  env.tonemap = eng::Environment::Tonemap::FILMIC;
  auto* moon = world->make_child<eng::DirectionalLight3D>();
  moon->look_at(Vector3(0.3f, -1.0f, -0.4f));
  moon->energy = 0.15f;
  const Color grass(0.35f, 0.5f, 0.3f);
  WorldKit::solid_box(world, Vector3(20.0f, 0.2f, 20.0f), WorldKit::xf(Vector3(0.0f, -0.1f, 0.0f)), grass);
  tree.root()->make_child<Juice>();

  Campfire* lit = fire("t2", Vector3(-0.9f, 0.0f, 0.0f), true, true);
  Campfire* cold = fire("t3", Vector3(0.9f, 0.0f, 0.0f), false, false);
  eng::Camera3D* cam = add_camera(Vector3(0.0f, 1.5f, 3.2f), Vector3(0.0f, 0.3f, 0.0f), 55.0f);
  const Vector2 view(W, H);
  // The same view with both fires out, for the light's share.
  lit->set_lit(false);
  const eng::Image out = draw("campfire_both_out.png", 2);
  lit->set_lit(true);
  const eng::Image img = draw("campfire_lit_and_unlit.png", 20);

  auto flame = [](const Color& c) { return c.r > 0.85f && c.g > 0.45f && c.r > c.b + 0.3f; };
  auto ember = [](const Color& c) { return c.r > 0.45f && c.r > c.g + 0.15f && c.r > c.b + 0.2f; };

  // The lit fire: a tall bright flame above its logs, none on the unlit one.
  const Vector2 lit_flames = cam->unproject_position(lit->to_global(Vector3(0.0f, 0.45f, 0.0f)), view);
  const Vector2 cold_flames = cam->unproject_position(cold->to_global(Vector3(0.0f, 0.45f, 0.0f)), view);
  EXPECT_GT(count(img, lit_flames, 30, flame), 300) << "flames at " << lit_flames.x << "," << lit_flames.y;
  EXPECT_EQ(count(img, cold_flames, 30, flame), 0);
  // The unlit one glows only low, with embers among its stones.
  const Vector2 cold_embers = cam->unproject_position(cold->to_global(Vector3(0.0f, 0.1f, 0.0f)), view);
  EXPECT_GT(count(img, cold_embers, 14, ember), 20);

  // The flickering light warms the ground in front of the lit fire.
  const Vector2 ground = cam->unproject_position(lit->to_global(Vector3(-0.3f, 0.0f, 0.9f)), view);
  const Color warm = img.average(int(ground.x) - 3, int(ground.y) - 3, 7, 7);
  const Color dark = out.average(int(ground.x) - 3, int(ground.y) - 3, 7, 7);
  EXPECT_GT(lum(warm), lum(dark) + 0.1f);
  EXPECT_GT(warm.r - warm.b, dark.r - dark.b + 0.1f);
  // With both out, no flame anywhere.
  EXPECT_EQ(count(out, lit_flames, 30, flame), 0);
}

}  // namespace
}  // namespace tez
