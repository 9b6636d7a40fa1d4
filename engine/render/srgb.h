// The sRGB curve of colour channels: colours are authored in sRGB, lighting and blending
// happen in linear light.
#pragma once

#include <algorithm>
#include <cmath>

namespace eng {

inline float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Negative channels encode as 0.
inline float linear_to_srgb(float c) {
  c = std::max(c, 0.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace eng
