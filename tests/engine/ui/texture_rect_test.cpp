// Where a texture rect puts its texture for each stretch mode, and its minimum size.
#include "engine/ui/texture_rect.h"

#include "engine/render/texture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tez_test {
namespace {

using eng::Rect2;
using eng::TextureRect;
using eng::Vector2;

class TextureRectTest : public UiFixture {};

TEST_F(TextureRectTest, StretchModesPlaceTheTexture) {
  using M = TextureRect::StretchMode;
  struct Case {
    const char* what;
    M mode;
    Vector2 box, texture;
    Rect2 expected;
  };
  // Fitting uses the smaller of the two ratios: for 64x32 in 300x100 that is min(4.69, 3.125),
  // giving 200x100 with the spare 100 split into 50 a side. The odd 301x101 box leaves 118.5 and
  // 34.5, expected as whole pixels, 118 and 34. A box smaller than the texture gives negative
  // offsets, (40 - 64) / 2 = -12, not clamped to zero.
  const Case cases[] = {
      {"scale fills the box", M::SCALE, {300, 100}, {64, 32}, {0, 0, 300, 100}},
      {"wide box: fit the height, centred across", M::KEEP_ASPECT_CENTERED, {300, 100}, {64, 32}, {50, 0, 200, 100}},
      {"tall box: fit the width, centred down", M::KEEP_ASPECT_CENTERED, {100, 300}, {64, 32}, {0, 125, 100, 50}},
      {"own size centred", M::KEEP_CENTERED, {301, 101}, {64, 32}, {118, 34, 64, 32}},
      {"own size larger than the box", M::KEEP_CENTERED, {40, 20}, {64, 32}, {-12, -6, 64, 32}},
  };
  for (const Case& c : cases) {
    auto* r = layer->make_child<TextureRect>();
    r->texture = eng::Texture::make(eng::Image(int(c.texture.x), int(c.texture.y)));
    r->stretch_mode = c.mode;
    r->set_size(c.box);
    layout();
    const Rect2 got = r->draw_rect();
    EXPECT_EQ(got.position, c.expected.position) << c.what;
    EXPECT_EQ(got.size, c.expected.size) << c.what;
    // The free is queued, so a frame has to run before the rect leaves the layer and the next case
    // starts without it.
    r->queue_free();
    tree.frame(0.016);
  }
}

TEST_F(TextureRectTest, MinimumSizeIsTheTexturesOnlyWhenAskedFor) {
  auto* r = layer->make_child<TextureRect>();
  EXPECT_EQ(r->combined_minimum_size(), Vector2(0, 0));  // no texture
  r->texture = eng::Texture::make(eng::Image(48, 20));
  // The flag starts out true, so setting a texture alone leaves the minimum at zero.
  EXPECT_EQ(r->combined_minimum_size(), Vector2(0, 0));
  r->ignore_texture_size = false;
  EXPECT_EQ(r->combined_minimum_size(), Vector2(48, 20));
}

}  // namespace
}  // namespace tez_test
