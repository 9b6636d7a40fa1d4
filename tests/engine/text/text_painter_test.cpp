#include "engine/text/text_painter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/text/font_service.h"

using namespace eng;

namespace {

// A small RGBA canvas filled with one colour.
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_ * 4, 0) {}
  const std::uint8_t* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
  bool is(int x, int y, int r, int g, int b, int tol = 40) const {
    const auto* p = at(x, y);
    return p[3] > 200 && std::abs(p[0] - r) < tol && std::abs(p[1] - g) < tol && std::abs(p[2] - b) < tol;
  }
  bool empty(int x, int y) const { return at(x, y)[3] < 10; }
};

}  // namespace

TEST(TextPainter, FillOutlineAndShadowLayers) {
  std::string error;
  auto fonts = FontService::create_default(&error);
  ASSERT_NE(fonts, nullptr) << error;
  TextStyle style;
  style.size = 60.0f;
  // A square block glyph makes the layers easy to find.
  const TextLayout layout = fonts->layout("■", style);
  ASSERT_EQ(layout.quads.size(), 1u);
  Canvas c(140, 140);
  TextEffects fx;
  fx.color = Color(1, 1, 1);
  fx.outline_width = 6.0f;
  fx.outline_color = Color(0.4f, 0, 0.5f);
  fx.shadow_color = Color(0, 0, 0, 1);
  fx.shadow_offset = Vector2(10.0f, 10.0f);
  const Vector2 origin(20.0f, 20.0f);
  TextPainter::paint(c.px.data(), c.w, c.h, layout, fonts->atlas(), origin, fx);

  // Find the fill's extent along the middle row.
  const int mid = static_cast<int>(origin.y + layout.lines[0].baseline - layout.ascent * 0.35f);
  int left = -1, right = -1;
  for (int x = 0; x < c.w; ++x)
    if (c.is(x, mid, 255, 255, 255)) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GT(right - left, 20) << "fill across the block";
  // Left of the fill: the outline for 6 pixels, then nothing (the shadow lies right and down).
  EXPECT_TRUE(c.is(left - 3, mid, 102, 0, 128));
  EXPECT_TRUE(c.empty(left - 9, mid));
  // Right of the fill: outline, then the shadow of the outlined block (10 px further), then nothing.
  EXPECT_TRUE(c.is(right + 3, mid, 102, 0, 128));
  EXPECT_TRUE(c.is(right + 12, mid, 0, 0, 0));
  EXPECT_TRUE(c.empty(right + 20, mid));

  // Without effects only the fill is drawn, and exactly where it was.
  Canvas plain(140, 140);
  TextEffects only_fill;
  TextPainter::paint(plain.px.data(), plain.w, plain.h, layout, fonts->atlas(), origin, only_fill);
  EXPECT_TRUE(plain.is(left + 2, mid, 255, 255, 255));
  EXPECT_TRUE(plain.empty(left - 3, mid));
  EXPECT_TRUE(plain.empty(right + 3, mid));

  // Drawn twice as large, the fill is twice as wide.
  Canvas big(280, 280);
  TextPainter::paint(big.px.data(), big.w, big.h, layout, fonts->atlas(), Vector2(0.0f), only_fill, 2.0f);
  int big_left = -1, big_right = -1;
  const int big_mid = static_cast<int>((mid - origin.y) * 2);
  for (int x = 0; x < big.w; ++x)
    if (big.is(x, big_mid, 255, 255, 255)) {
      if (big_left < 0) big_left = x;
      big_right = x;
    }
  EXPECT_NEAR(big_right - big_left, 2 * (right - left), 3);
}

TEST(TextPainter, CoverageRampsOverOnePixelOrTheSoftness) {
  EXPECT_FLOAT_EQ(TextPainter::coverage(0.0f, 0.0f, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(TextPainter::coverage(0.5f, 0.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(TextPainter::coverage(-0.5f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(TextPainter::coverage(-3.0f, 3.0f, 0.0f), 0.5f);  // grown by 3
  EXPECT_FLOAT_EQ(TextPainter::coverage(-1.0f, 0.0f, 4.0f), 0.25f);  // soft edge
}
