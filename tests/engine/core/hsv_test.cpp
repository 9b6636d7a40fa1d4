/*
 * Checks the conversion between HSV and RGB colours in both directions, with hue given as a
 * fraction of a full turn.
 */
#include "engine/core/hsv.h"

#include <gtest/gtest.h>

using eng::Color;
using eng::Hsv;

namespace {
void expect_color_near(const Color& a, const Color& b) {
  EXPECT_NEAR(a.r, b.r, 1e-5f);
  EXPECT_NEAR(a.g, b.g, 1e-5f);
  EXPECT_NEAR(a.b, b.b, 1e-5f);
  EXPECT_NEAR(a.a, b.a, 1e-5f);
}
}  // namespace

TEST(Hsv, KnownHues) {
  struct Case {
    Hsv hsv;
    Color rgb;
  };
  // Hue 1/3 is green and 2/3 blue. For (0.5, 0.5, 0.8) the lowest channel is 0.8 * (1 - 0.5) =
  // 0.4. Both 1.25 and -0.75 wrap to 0.25.
  const Case cases[] = {
      {{0.0f, 1.0f, 1.0f}, Color(1, 0, 0)},      {{1.0f / 3, 1.0f, 1.0f}, Color(0, 1, 0)},
      {{2.0f / 3, 1.0f, 1.0f}, Color(0, 0, 1)},  {{1.0f / 6, 1.0f, 1.0f}, Color(1, 1, 0)},
      {{0.5f, 0.5f, 0.8f}, Color(0.4f, 0.8f, 0.8f)}, {{0.25f, 0.0f, 0.3f}, Color(0.3f, 0.3f, 0.3f)},
      {{1.25f, 1.0f, 1.0f}, Color(0.5f, 1, 0)},  // hue wraps
      {{-0.75f, 1.0f, 1.0f}, Color(0.5f, 1, 0)},
  };
  for (const Case& c : cases) expect_color_near(c.hsv.to_color(), c.rgb);
  EXPECT_FLOAT_EQ(eng::color_from_hsv(0.0f, 1.0f, 1.0f, 0.25f).a, 0.25f);
}

TEST(Hsv, RoundTrip) {
  const Color colors[] = {Color(0.9f, 0.2f, 0.1f), Color(0.1f, 0.7f, 0.35f), Color(0.3f, 0.4f, 0.95f),
                          Color(0.8f, 0.1f, 0.6f), Color(1.0f, 0.99f, 0.0f), Color(0.5f, 0.5f, 0.5f),
                          Color(0, 0, 0),          Color(1.9f, 1.8f, 1.5f)};  // glowing colours too
  for (const Color& c : colors) {
    const Hsv hsv = Hsv::from_color(c);
    // Hue stays in [0, 1), so red is 0 and never 1. Grey and black have no hue of their own but
    // must still give a value in range.
    EXPECT_GE(hsv.h, 0.0f);
    EXPECT_LT(hsv.h, 1.0f);
    expect_color_near(hsv.to_color(), c);
  }
  EXPECT_FLOAT_EQ(Hsv::from_color(Color(0.5f, 0.5f, 0.5f)).s, 0.0f);
}
