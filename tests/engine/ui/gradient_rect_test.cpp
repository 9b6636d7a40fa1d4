// Colours along a gradient through its stops.
#include "engine/ui/gradient_rect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::Color;
using eng::GradientRect;

float diff(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) + std::fabs(a.a - b.a);
}

TEST(GradientRect, ColourAtFollowsTheStops) {
  GradientRect g;
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 0);
  g.stops = {{0.2f, red}, {0.5f, green}, {0.5f, blue}, {0.9f, Color(0, 0, 0, 1)}};
  struct Case {
    float t;
    Color expected;
  };
  const Case cases[] = {
      {0.0f, red},                          // before the first stop: its colour
      {0.2f, red},                          //
      {0.35f, Color(0.5f, 0.5f, 0, 1)},     // halfway between red and green
      {0.5f, green},                        // two stops at one offset: the first one's colour up to it
      {0.7f, Color(0, 0, 0.5f, 0.5f)},      // then on from the second
      {1.0f, Color(0, 0, 0, 1)},            // after the last stop: its colour
  };
  for (const Case& c : cases) EXPECT_LT(diff(g.color_at(c.t), c.expected), 1e-5f) << c.t;
  g.stops.clear();
  EXPECT_EQ(g.color_at(0.5f).a, 0.0f);
  g.stops = {{0.4f, green}};
  EXPECT_LT(diff(g.color_at(0.9f), green), 1e-6f);
}

}  // namespace
