// Headless images of the menu doll (EGL surfaceless), standing and sitting in two outfits,
// checked by what they must show: the figure, its jacket colour, its face, and a lower top
// when sitting. The PNGs go to /tmp/hero_doll_*.png for a look.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/save_game.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "player/hero_doll.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

constexpr int W = 240;
constexpr int H = 300;
const Color kBackground(0.55f, 0.62f, 0.7f);

struct Shot {
  eng::Image image;
  // Pixels unlike the background, and the first row holding one.
  int figure = 0;
  int top_row = H;
  // Pixels of the orange and the mint jacket's shades, and of skin.
  int orange = 0;
  int mint = 0;
  int skin = 0;
  // Pixels of the violet rope stripe.
  int violet = 0;
};

bool near_background(const Color& c) {
  return std::abs(c.r - kBackground.r) < 0.04f && std::abs(c.g - kBackground.g) < 0.04f &&
         std::abs(c.b - kBackground.b) < 0.04f;
}

bool skin_like(const Color& c) { return c.r > 0.7f && c.g > 0.5f && c.g < 0.85f && c.b > 0.35f && c.b < 0.7f && c.r > c.g + 0.1f; }

bool orange_like(const Color& c) { return c.r > 0.6f && c.g > 0.2f && c.g < 0.6f && c.b < 0.3f && c.r > c.g + 0.3f; }
// The mint jacket, not the green scarf: blue nearly as strong as green.
bool mint_like(const Color& c) { return c.g > 0.45f && c.g > c.r + 0.25f && c.b > 0.75f * c.g && c.b < c.g; }
bool violet_like(const Color& c) { return c.b > 0.55f && c.r > c.g + 0.12f && c.b > c.r + 0.12f; }

class HeroDollRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    std::string error;
    context = eng::GlContext::create_headless(&error).release();
    ASSERT_NE(context, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete context;
    context = nullptr;
  }
  void SetUp() override {
    SaveGame::reset_for_tests();
    SaveGame::ensure();
  }
  void TearDown() override { SaveGame::reset_for_tests(); }

  Shot shoot(const std::string& pose, const eng::Dictionary& outfit, const std::string& file,
             const Vector3& eye = Vector3(0.9f, 1.05f, -2.6f)) {
    Shot shot;
    eng::SceneTree tree;
    eng::Renderer::Settings s;
    s.width = W;
    s.height = H;
    s.shadow_map_size = 1024;
    std::string error;
    auto r = eng::Renderer::create_gl(s, &error);
    EXPECT_NE(r, nullptr) << error;
    if (!r) return shot;
    eng::Renderer* renderer = tree.add_service(std::move(r));
    renderer->environment().clear_color = kBackground;
    renderer->environment().ambient_from_sky = false;
    renderer->environment().ambient_color = Color(1, 1, 1);
    renderer->environment().ambient_energy = 0.45f;

    auto* world = tree.root()->make_child<eng::Node3D>("World");
    auto* sun = world->make_child<eng::DirectionalLight3D>();
    sun->look_at(Vector3(0.4f, -1.0f, 0.7f));
    auto* cam = world->make_child<eng::Camera3D>();
    cam->set_position(eye);
    cam->look_at(Vector3(0.0f, 0.7f, 0.0f));
    cam->fov = 40.0f;
    cam->make_current();

    auto doll = std::make_unique<HeroDoll>();
    doll->pose = pose;
    HeroDoll* d = world->add_child(std::move(doll));
    d->apply_outfit(outfit);
    for (int i = 0; i < 3; ++i) tree.frame(1.0 / 60.0);

    EXPECT_TRUE(renderer->read_back(shot.image, &error)) << error;
    EXPECT_EQ(renderer->stats().shader_errors, 0) << renderer->last_error();
    shot.image.save_png("/tmp/hero_doll_" + file + ".png");
    for (int y = 0; y < shot.image.height(); ++y) {
      for (int x = 0; x < shot.image.width(); ++x) {
        const Color c = shot.image.pixel(x, y);
        if (near_background(c)) continue;
        ++shot.figure;
        shot.top_row = std::min(shot.top_row, y);
        if (orange_like(c)) ++shot.orange;
        if (mint_like(c)) ++shot.mint;
        if (skin_like(c)) ++shot.skin;
        if (violet_like(c)) ++shot.violet;
      }
    }
    return shot;
  }

  static eng::GlContext* context;
};

eng::GlContext* HeroDollRenderTest::context = nullptr;


TEST_F(HeroDollRenderTest, StandingAndSittingInTwoOutfits) {
  const eng::Dictionary plain;  // the defaults: pompom hat, orange jacket, hiker pack
  const eng::Dictionary fancy{{"hat", "hat_viking"},       {"jacket", "jacket_mint"}, {"pack", "pack_rocket"},
                              {"gloves", "gloves_sticky"}, {"chalk", "chalk_big"},    {"rope", "rope_rainbow"}};
  const Shot stand_plain = shoot("stand", plain, "stand_plain");
  const Shot sit_plain = shoot("sit", plain, "sit_plain");
  const Shot stand_fancy = shoot("stand", fancy, "stand_fancy");
  const Shot sit_fancy = shoot("sit", fancy, "sit_fancy");

  for (const Shot* s : {&stand_plain, &sit_plain, &stand_fancy, &sit_fancy}) {
    EXPECT_GT(s->figure, W * H / 12) << "the doll fills a good part of the frame";
    EXPECT_LT(s->figure, W * H / 2);
    EXPECT_GT(s->skin, 60) << "the face shows";
    EXPECT_GT(s->top_row, 2) << "the whole figure is in the frame";
  }
  // Each jacket shows in its own colour and not in the other's.
  for (const Shot* s : {&stand_plain, &sit_plain}) {
    EXPECT_GT(s->orange, 400);
    EXPECT_LT(s->mint, 40);
  }
  for (const Shot* s : {&stand_fancy, &sit_fancy}) {
    EXPECT_GT(s->mint, 400);
    EXPECT_LT(s->orange, s->mint / 4);
  }
  // From behind: the rocket pack and the rainbow coil with its violet loop.
  const Shot back_fancy = shoot("stand", fancy, "back_fancy", Vector3(-0.9f, 1.2f, 2.6f));
  EXPECT_GT(back_fancy.figure, W * H / 12);
  EXPECT_GT(back_fancy.violet, 15) << "the big chalk bag is orange: violet is the coil";
  EXPECT_GT(sit_plain.top_row, stand_plain.top_row + 8) << "sitting is lower";
  EXPECT_GT(sit_fancy.top_row, stand_fancy.top_row + 8);
}

}  // namespace
}  // namespace tez
