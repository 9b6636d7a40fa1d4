// Headless images of the menu doll (EGL surfaceless), standing and sitting in two outfits,
// checked by what they must show: the figure, its jacket colour, its face, and a lower top
// when sitting. The PNGs go to /tmp/hero_doll_*.png for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "player/hero_doll.h"
#include "tests/player/figure_picture.h"
#include "tests/support/gl_test_context.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

using test::mint_like;
using test::near_background;
using test::orange_like;
using test::skin_like;

constexpr int W = 240;
constexpr int H = 300;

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

bool violet_like(const Color& c) { return c.b > 0.55f && c.r > c.g + 0.12f && c.b > c.r + 0.12f; }

class HeroDollRenderTest : public test::FigurePictureTest {
 protected:
  Shot shoot(const std::string& pose, const eng::Dictionary& outfit, const std::string& file,
             const Vector3& eye = Vector3(0.9f, 1.05f, -2.6f)) {
    Shot shot;
    eng::SceneTree tree;
    eng::Renderer* renderer = add_renderer(tree, W, H, 1024);
    if (!renderer) return shot;
    auto* world = test::figure_stage(tree, renderer, eye, Vector3(0.0f, 0.7f, 0.0f));

    auto doll = std::make_unique<HeroDoll>();
    doll->pose = pose;
    HeroDoll* d = world->add_child(std::move(doll));
    d->apply_outfit(outfit);
    shot.image = draw(tree, renderer, "hero_doll_" + file + ".png", 3);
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
};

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
