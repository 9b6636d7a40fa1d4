// Counting the pixels of a picture that pass a test, for headless pictures checked by what
// they show instead of by exact pixels.
#pragma once

#include "engine/render/image.h"

namespace tez::test {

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

}  // namespace tez::test
