// The pixels of a picture that pass a colour test, within a rectangle (the whole picture by
// default): how many there are and their bounding box. Drawing tests use it to find where a
// thing landed on screen and how big it came out.
#pragma once

#include <algorithm>
#include <functional>

#include "engine/render/image.h"

namespace eng {

struct PixelRegion {
  int count = 0;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  int width() const { return count ? x1 - x0 + 1 : 0; }
  int height() const { return count ? y1 - y0 + 1 : 0; }
  float center_x() const { return (x0 + x1) * 0.5f; }
  float center_y() const { return (y0 + y1) * 0.5f; }
};

// Pixels x in [rx0, rx1) and y in [ry0, ry1), clipped to the picture; rx1 or ry1 below 0 means
// the picture's edge.
inline PixelRegion find_pixels(const Image& img, const std::function<bool(const Color&)>& match, int rx0 = 0,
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

}  // namespace eng
