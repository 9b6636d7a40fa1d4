// Headless pictures of loot caches (EGL surfaceless), checked for what a player must see: a
// closed chest in its wood and gold with the sparkles and the light column over it, a lost
// backpack with its blue bedroll, a team chest mid-reveal with both items and their name
// label, and one item model of every slot. The PNGs go to /tmp/loot_cache_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/save_game.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/renderer.h"
#include "tests/support/asset_scene.h"
#include "world/loot_cache.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 360;
constexpr int H = 270;
const Color SKY(0.16f, 0.2f, 0.3f);
const Color GRASS(0.3f, 0.42f, 0.26f);

float lum(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

// Pixels in a box around a screen point that satisfy a test.
int count_near(const eng::Image& img, const Vector2& at, int half_w, int half_h, const std::function<bool(const Color&)>& f) {
  int n = 0;
  for (int y = std::max(0, int(at.y) - half_h); y < std::min(H, int(at.y) + half_h); ++y)
    for (int x = std::max(0, int(at.x) - half_w); x < std::min(W, int(at.x) + half_w); ++x)
      if (f(img.pixel(x, y))) ++n;
  return n;
}

bool wood_like(const Color& c) { return c.r > 0.3f && c.r > c.g * 1.25f && c.g > c.b * 1.2f; }
bool warm_glow(const Color& c) { return c.r > 0.85f && c.g > 0.75f && c.b < c.r; }
bool pack_red(const Color& c) { return c.r > 0.35f && c.r > c.g * 1.7f && c.r > c.b * 1.6f; }
bool roll_blue(const Color& c) { return c.b > 0.3f && c.b > c.r * 1.5f && c.b > c.g * 1.1f; }
bool unlike_sky(const Color& c) {
  return std::abs(c.r - SKY.r) + std::abs(c.g - SKY.g) + std::abs(c.b - SKY.b) > 0.12f;
}

// The caches' labels need the font service.
class LootCacheRenderTest : public test::AssetScene {
 protected:
  LootCacheRenderTest() : test::AssetScene(W, H, 512, true) {
    SaveGame::reset_for_tests();
    SaveGame::reset_memory();
  }
  ~LootCacheRenderTest() override { SaveGame::reset_for_tests(); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::AssetScene::SetUp());
    eng::Environment& env = renderer->environment();
    env.clear_color = SKY;
    env.ambient_from_sky = false;
    env.ambient_color = Color(1, 1, 1);
    env.ambient_energy = 0.45f;
    env.glow_enabled = true;
    auto* sun = world->make_child<eng::DirectionalLight3D>();
    sun->look_at(Vector3(-0.4f, -1.0f, -0.7f));
    sun->energy = 0.9f;
  }
  void lawn() { WorldKit::solid_box(world, Vector3(8, 0.2f, 8), WorldKit::xf(Vector3(0, -0.1f, 0)), GRASS); }
  LootCache* cache(const std::string& kind, const Vector3& at) {
    auto c = std::make_unique<LootCache>();
    c->cache_id = "g_tent";
    c->item_id = "hat_top";
    c->kind = kind;
    c->placed = true;
    c->set_position(at);
    return world->add_child(std::move(c));
  }
  Vector2 screen(const Vector3& p) const { return cam->unproject_position(p, Vector2(W, H)); }
  eng::Camera3D* cam = nullptr;
};

TEST_F(LootCacheRenderTest, AClosedChestUnderItsSparklesAndLightColumn) {
  lawn();
  LootCache* c = cache("chest", Vector3(0.0f));
  cam = add_camera(Vector3(0.9f, 1.5f, 2.4f), Vector3(0.0f, 0.7f, 0.0f), 50.0f);
  const eng::Image img = draw("loot_cache_chest.png", 20);

  EXPECT_GT(count_near(img, screen(Vector3(0.0f, 0.2f, 0.25f)), 40, 20, wood_like), 400) << "the wooden body";
  // The gold lock plate on the lid's front.
  EXPECT_GT(count_near(img, screen(Vector3(0.0f, 0.4f, 0.26f)), 6, 6,
                       [](const Color& p) { return p.r > 0.7f && p.g > 0.5f && p.b < 0.4f; }),
            6);
  // Every sparkle glows.
  for (int i = 0; i < LootCache::SPARKLES; ++i)
    EXPECT_GT(count_near(img, screen(c->sparkle(i)->global_position()), 4, 4, warm_glow), 2) << "sparkle " << i;
  // The column: the sky above the chest is brighter and warmer than the sky beside it.
  const Color in_beam = img.average(int(screen(Vector3(0.0f, 1.8f, 0.0f)).x) - 2, int(screen(Vector3(0, 1.8f, 0)).y) - 2, 5, 5);
  const Color beside = img.average(int(screen(Vector3(1.2f, 1.8f, 0.0f)).x) - 2, int(screen(Vector3(1.2f, 1.8f, 0)).y) - 2, 5, 5);
  EXPECT_GT(lum(in_beam), lum(beside) + 0.03f);
  EXPECT_GT(in_beam.r - in_beam.b, beside.r - beside.b);
}

TEST_F(LootCacheRenderTest, ALostBackpackWithItsBedroll) {
  lawn();
  cache("pack", Vector3(0.0f));
  cam = add_camera(Vector3(0.8f, 1.3f, 1.8f), Vector3(0.0f, 0.2f, 0.0f), 45.0f);
  const eng::Image img = draw("loot_cache_pack.png", 20);
  const Vector2 bag = screen(Vector3(0.0f, 0.25f, 0.0f));
  EXPECT_GT(count_near(img, bag, 60, 50, pack_red), 500) << "the red bag";
  EXPECT_GT(count_near(img, bag, 90, 70, roll_blue), 80) << "the blue bedroll";
  EXPECT_GT(count_near(img, bag, 90, 70, [](const Color& p) { return p.r > 0.7f && p.g > 0.55f && p.b < 0.5f && p.b > 0.2f; }),
            40)
      << "the pale flap";
}

TEST_F(LootCacheRenderTest, ATeamChestMidRevealShowsBothItemsAndTheirNames) {
  lawn();
  auto c = std::make_unique<LootCache>();
  c->manual = true;
  c->cache_id = "tc_t5";
  c->team_items = {"hat_viking", "rope_gold"};
  c->item_id = "hat_viking";
  c->placed = true;
  LootCache* chest = world->add_child(std::move(c));
  cam = add_camera(Vector3(0.0f, 1.8f, 4.4f), Vector3(0.0f, 0.9f, 0.0f), 50.0f);
  chest->open();
  const eng::Image img = draw("loot_cache_reveal.png", 66);  // 1.1 s: fully grown
  ASSERT_NE(chest->reveal(), nullptr);

  // The label, drawn over everything, in warm yellow above the items.
  const Vector2 text = screen(chest->reveal_label()->global_position());
  EXPECT_GT(count_near(img, text, 150, 14, [](const Color& p) { return p.r > 0.85f && p.g > 0.75f && p.b < 0.6f; }), 150);
  EXPECT_GT(count_near(img, text, 150, 14, [](const Color& p) { return lum(p) < 0.15f; }), 80) << "its dark outline";
  // Both items over the open chest, one each side of its centre.
  const Vector3 mid = chest->reveal()->global_position();
  const float s = chest->reveal()->scale().x;
  for (float side : {-1.0f, 1.0f}) {
    const Vector2 at = screen(mid + Vector3(side * 0.31f * s, 0.0f, 0.0f));
    EXPECT_GT(count_near(img, at, 18, 22, unlike_sky), 120) << "item at side " << side;
  }
  // The lid stands open: the dark inside board shows where the closed lid's top would be.
  EXPECT_LT(chest->lid()->basis().y().y, 0.0f);
}

TEST_F(LootCacheRenderTest, OneItemModelOfEverySlot) {
  const char* items[] = {"hat_top", "jacket_orange", "pack_hiker", "gloves_sticky", "chalk_std", "rope_gold"};
  cam = add_camera(Vector3(0.0f, 0.3f, 3.4f), Vector3(0.0f, 0.05f, 0.0f), 45.0f);
  for (int i = 0; i < 6; ++i) {
    auto* slot = world->make_child<eng::Node3D>("Slot");
    slot->set_position(Vector3((static_cast<float>(i) - 2.5f) * 0.5f, 0.0f, 0.0f));
    LootCache::build_item_model(slot, items[i]);
  }
  const eng::Image img = draw("loot_cache_items.png", 2);
  for (int i = 0; i < 6; ++i) {
    const Vector2 at = screen(Vector3((static_cast<float>(i) - 2.5f) * 0.5f, 0.05f, 0.0f));
    EXPECT_GT(count_near(img, at, 16, 30, unlike_sky), 120) << items[i];
  }
}

}  // namespace
}  // namespace tez
