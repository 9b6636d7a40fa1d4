// Counting the pixels of a picture that pass a test, and the box they cover, for headless
// pictures checked by what they show instead of by exact pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/image.h"
#include "engine/ui/rect2.h"

namespace tez::test {

// Each of red, green and blue within eps of the wanted colour's.
inline bool near_rgb(const eng::Color& px, const eng::Color& want, float eps) {
  return std::abs(px.r - want.r) < eps && std::abs(px.g - want.g) < eps && std::abs(px.b - want.b) < eps;
}

// Pixels inside the box of half sizes half_w × half_h around (cx, cy) that pass pred; pixels
// off the picture are not counted.
template <class F>
int count_in(const eng::Image& img, int cx, int cy, int half_w, int half_h, F&& pred) {
  int n = 0;
  for (int y = cy - half_h; y <= cy + half_h; ++y)
    for (int x = cx - half_w; x <= cx + half_w; ++x)
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && pred(img.pixel(x, y))) ++n;
  return n;
}

// Pixels inside the rectangle, clipped to the picture, that pass pred.
inline int count_in(const eng::Image& img, const eng::Rect2& r, const std::function<bool(const eng::Color&)>& pred) {
  int n = 0;
  for (int y = std::max(0, int(r.position.y)); y < std::min(img.height(), int(r.end().y)); ++y)
    for (int x = std::max(0, int(r.position.x)); x < std::min(img.width(), int(r.end().x)); ++x)
      n += pred(img.pixel(x, y)) ? 1 : 0;
  return n;
}

// The share of the pixels in the square of half size r around p, clipped to the picture, that
// pass pred (0 when the square lies wholly off it).
inline double share_around(const eng::Image& img, const eng::Vector2& p, int r,
                           const std::function<bool(const eng::Color&)>& pred) {
  const int all = count_in(img, int(p.x), int(p.y), r, r, [](const eng::Color&) { return true; });
  return all ? double(count_in(img, int(p.x), int(p.y), r, r, pred)) / all : 0.0;
}

// The pixels that pass a test within a rectangle: how many, and their bounding box.
struct PixelRegion {
  int count = 0;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  int width() const { return count ? x1 - x0 + 1 : 0; }
  int height() const { return count ? y1 - y0 + 1 : 0; }
  float center_x() const { return (x0 + x1) * 0.5f; }
  float center_y() const { return (y0 + y1) * 0.5f; }
};

// Over x in [rx0, rx1) and y in [ry0, ry1), clipped to the picture; rx1 or ry1 below 0 means
// the picture's edge.
inline PixelRegion find_pixels(const eng::Image& img, const std::function<bool(const eng::Color&)>& match, int rx0 = 0,
                               int ry0 = 0, int rx1 = -1, int ry1 = -1) {
  PixelRegion r;
  rx1 = rx1 < 0 ? img.width() : std::min(rx1, img.width());
  ry1 = ry1 < 0 ? img.height() : std::min(ry1, img.height());
  for (int y = std::max(ry0, 0); y < ry1; ++y)
    for (int x = std::max(rx0, 0); x < rx1; ++x)
      if (match(img.pixel(x, y))) {
        ++r.count;
        r.x0 = std::min(r.x0, x);
        r.y0 = std::min(r.y0, y);
        r.x1 = std::max(r.x1, x);
        r.y1 = std::max(r.y1, y);
      }
  return r;
}

}  // namespace tez::test
