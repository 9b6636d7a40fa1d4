// A headless picture of a firework burst and a dust puff in front of a kit wall with a belay
// ring on it, checked for what must show: the ring's glow, the burst's glowing sparks, the
// flash lighting the wall, and the dust.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/juice.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/asset_scene.h"
#include "world/belay_ring.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 400;
constexpr int H = 300;

float lum(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

class RingAndEffectsRenderTest : public test::AssetScene {
 protected:
  RingAndEffectsRenderTest() : test::AssetScene(W, H, 512, false) {}
};

TEST_F(RingAndEffectsRenderTest, FireworkBurstAndDustOverAKitWallWithARingGlow) {
  std::string error;
  eng::Environment& env = renderer->environment();
  env.clear_color = Color(0.1f, 0.12f, 0.2f);
  env.ambient_from_sky = false;
  env.ambient_color = Color(1, 1, 1);
  env.ambient_energy = 0.25f;
  env.glow_enabled = true;
  env.tonemap = eng::Environment::Tonemap::FILMIC;

  auto* sun = world->make_child<eng::DirectionalLight3D>();
  sun->look_at(Vector3(0.2f, -0.5f, -1.0f));
  sun->energy = 0.35f;
  // A dark rock wall whose face is the plane z = 0.
  const Color rock(0.32f, 0.3f, 0.3f);
  WorldKit::solid_box(world, Vector3(12, 8, 0.6f), WorldKit::xf(Vector3(0, 3, -0.3f)), rock, WorldKit::OUTLINE_PROP);
  auto* ring = world->make_child<BelayRing>();
  ring->set_position(Vector3(-1.4f, 1.7f, 0.0f));
  auto* juice = tree.root()->make_child<Juice>();

  eng::Camera3D* cam = add_camera(Vector3(0.0f, 2.0f, 4.2f), Vector3(0.1f, 2.1f, 0.0f), 60.0f);
  const Vector2 view(W, H);

  // Before the burst: the wall where the flash will land, for comparison.
  const Vector3 launch(0.8f, 0.3f, 1.0f);
  const Vector3 wall_spot(0.4f, 1.0f, 0.0f);
  tree.frame(1.0 / 60.0);
  eng::Image before;
  ASSERT_TRUE(renderer->read_back(before, &error)) << error;
  before.save_png("/tmp/juice_ring_before.png");

  juice->firework(launch, 2.4f, Color(1.0f, 0.25f, 0.1f));
  int guard = 0;
  while (!juice->rockets().empty() && guard++ < 200) tree.frame(1.0 / 60.0);
  ASSERT_TRUE(juice->rockets().empty());
  const Vector3 burst = juice->flash_light()->position();
  juice->dust(Vector3(-1.3f, 0.6f, 0.8f), 24, Color(0.85f, 0.75f, 0.55f), 0.3f, 0.3f, 0.2f);
  const eng::Image img = draw("juice_firework_ring.png", 9);  // the sparks spread, the dust swells

  // The burst: around its centre, many glowing sparks far brighter than the wall behind.
  const Vector2 bp = cam->unproject_position(burst, view);
  int hot = 0, reddish = 0;
  for (int y = std::max(0, int(bp.y) - 60); y < std::min(H, int(bp.y) + 60); ++y)
    for (int x = std::max(0, int(bp.x) - 60); x < std::min(W, int(bp.x) + 60); ++x) {
      const Color c = img.pixel(x, y);
      if (lum(c) > 0.8f) ++hot;
      if (c.r > 0.8f && c.r > c.b + 0.25f) ++reddish;
    }
  EXPECT_GT(hot, 30) << "glowing burst sparks near " << bp.x << "," << bp.y;
  EXPECT_GT(reddish, 30) << "the burst's own colour";

  // The flash lights the wall near the burst.
  const Vector2 wp = cam->unproject_position(wall_spot, view);
  EXPECT_GT(lum(img.average(int(wp.x) - 3, int(wp.y) - 3, 7, 7)),
            lum(before.average(int(wp.x) - 3, int(wp.y) - 3, 7, 7)) + 0.05f);

  // The ring's glow: a bright warm spot at the glow sphere, brighter than the ring's metal
  // plate was in the frame before the burst (the glow does not depend on the flash).
  const Vector2 gp = cam->unproject_position(ring->to_global(Vector3(0.0f, -0.02f, 0.1f)), view);
  const Color glow = before.average(int(gp.x) - 1, int(gp.y) - 1, 3, 3);
  EXPECT_GT(glow.r, 0.85f);
  EXPECT_GT(glow.g, 0.7f);
  EXPECT_GE(glow.r, glow.b);
  const Color rock_near = before.average(int(gp.x) + 30, int(gp.y) + 20, 5, 5);
  EXPECT_GT(lum(glow), lum(rock_near) + 0.3f);

  // The dust: pale puffs over the dark wall where they were thrown.
  const Vector2 dp = cam->unproject_position(Vector3(-1.3f, 0.7f, 0.8f), view);
  int pale = 0;
  for (int y = std::max(0, int(dp.y) - 20); y < std::min(H, int(dp.y) + 20); ++y)
    for (int x = std::max(0, int(dp.x) - 20); x < std::min(W, int(dp.x) + 20); ++x) {
      const Color c = img.pixel(x, y), b = before.pixel(x, y);
      if (c.r > 0.45f && c.r > c.b && lum(c) > lum(b) + 0.15f) ++pale;
    }
  EXPECT_GT(pale, 20) << "dust near " << dp.x << "," << dp.y;
}

}  // namespace
}  // namespace tez
