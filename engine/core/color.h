// A linear RGBA colour with float channels; channels above 1 are allowed (they glow).
#pragma once

namespace eng {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  constexpr bool operator==(const Color&) const = default;
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color lerp(const Color& to, float t) const {
    return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
  }
  constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Red, green and blue scaled by 1 - f; opacity kept.
  constexpr Color darkened(float f) const { return {r * (1.0f - f), g * (1.0f - f), b * (1.0f - f), a}; }
  // Red, green and blue moved toward 1 by f of the remaining distance; opacity kept.
  constexpr Color lightened(float f) const { return {r + (1.0f - r) * f, g + (1.0f - g) * f, b + (1.0f - b) * f, a}; }
};

}  // namespace eng
