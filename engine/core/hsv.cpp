/*
 * Converts between RGB and hue, saturation and value, treating the hue circle as six sectors with
 * a different order of channels in each.
 */
#include "engine/core/hsv.h"

#include <algorithm>
#include <cmath>

namespace eng {

Hsv Hsv::from_color(const Color& c) {
  const float max = std::max({c.r, c.g, c.b});
  const float min = std::min({c.r, c.g, c.b});
  const float delta = max - min;
  Hsv out;
  out.v = max;
  out.s = max > 0.0f ? delta / max : 0.0f;
  // Greys return here with hue 0, before the divisions by delta.
  if (delta <= 0.0f) return out;
  float h;
  if (max == c.r)
    h = (c.g - c.b) / delta;
  else if (max == c.g)
    h = 2.0f + (c.b - c.r) / delta;
  else
    h = 4.0f + (c.r - c.g) / delta;
  h /= 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, which wraps to 0.917.
  if (h < 0.0f) h += 1.0f;
  // A tiny negative hue plus 1 can round to exactly 1.
  if (h >= 1.0f) h -= 1.0f;
  out.h = h;
  return out;
}

Color Hsv::to_color(float alpha) const {
  const float sat = std::clamp(s, 0.0f, 1.0f);
  float hue = std::fmod(h, 1.0f);
  if (hue < 0.0f) hue += 1.0f;
  if (!(hue < 1.0f)) hue = 0.0f;  // also catches NaN
  const float h6 = hue * 6.0f;
  const int sector = std::min(static_cast<int>(h6), 5);
  const float f = h6 - static_cast<float>(sector);
  const float p = v * (1.0f - sat);
  const float q = v * (1.0f - sat * f);
  const float t = v * (1.0f - sat * (1.0f - f));
  switch (sector) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

}  // namespace eng
