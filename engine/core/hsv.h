// Hue, saturation and value, for colours picked by hue (fireworks, team tints).
#pragma once

#include "engine/core/color.h"

namespace eng {

struct Hsv {
  float h = 0.0f;  // hue in [0, 1): 0 red, 1/3 green, 2/3 blue; other values wrap
  float s = 0.0f;  // saturation, 0 grey to 1 pure (clamped to 0..1 when converting)
  float v = 0.0f;  // value: the brightest channel (may exceed 1 for glowing colours)

  // Hue 0 for greys; the alpha is dropped.
  static Hsv from_color(const Color& c);
  Color to_color(float alpha = 1.0f) const;
};

inline Color color_from_hsv(float h, float s, float v, float alpha = 1.0f) { return Hsv{h, s, v}.to_color(alpha); }

}  // namespace eng
