/*
 * Packs glyph cells into horizontal shelves inside a single byte image. Allocation picks an
 * existing shelf or opens a new one below the last, doubling the height as needed up to the limit;
 * write then copies the bytes in. Single rectangles are never freed, so room comes back only
 * through clear, which voids all earlier rectangles.
 */
#include "engine/text/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
constexpr int kGap = 1;
}

GlyphAtlas::GlyphAtlas(int width, int initial_height, int max_height)
    : _width(std::max(width, 16)),
      _height(std::max(initial_height, 16)),
      _max_height(std::max(max_height, _height)) {
  _pixels.assign(static_cast<std::size_t>(_width) * _height, 0);
}

std::uint8_t GlyphAtlas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
  return _pixels[static_cast<std::size_t>(y) * _width + x];
}

bool GlyphAtlas::_grow() {
  if (_height >= _max_height) return false;
  _height = std::min(_height * 2, _max_height);
  _pixels.resize(static_cast<std::size_t>(_width) * _height, 0);
  ++_version;
  // Pixels stay where they are, but normalized coordinates do not: row 128 is v 0.5 at height 256
  // and 0.25 at 512.
  ++_generation;
  return true;
}

std::optional<GlyphAtlas::Rect> GlyphAtlas::allocate(int w, int h) {
  if (w <= 0 || h <= 0 || w + 2 * kGap > _width || h + 2 * kGap > _max_height) return std::nullopt;
  const int need_w = w + kGap;
  const int need_h = h + kGap;
  // The lowest shelf it fits on without wasting more than a third of the shelf's height.
  Shelf* best = nullptr;
  for (Shelf& s : _shelves) {
    if (s.height < need_h || s.used + need_w + kGap > _width) continue;
    // On a shelf 31 high, a need of 21 is accepted (63 against 62) and 20 is refused (60).
    if (need_h * 3 < s.height * 2) continue;
    if (!best || s.height < best->height) best = &s;
  }
  if (!best) {
    while (_next_shelf_y + need_h + kGap > _height)
      if (!_grow()) return std::nullopt;
    // For a first glyph of 20 by 30 the shelf starts at y 1 with height 31, the rectangle is at
    // (1, 1), the next one at x 22, and the next shelf at y 32.
    _shelves.push_back(Shelf{_next_shelf_y + kGap, need_h, kGap});
    _next_shelf_y += need_h;
    best = &_shelves.back();
  }
  Rect r{best->used, best->y, w, h};
  best->used += need_w;
  return r;
}

void GlyphAtlas::write(const Rect& rect, const std::uint8_t* bytes) {
  if (rect.x < 0 || rect.y < 0 || rect.x + rect.w > _width || rect.y + rect.h > _height) return;
  for (int row = 0; row < rect.h; ++row)
    std::memcpy(_pixels.data() + static_cast<std::size_t>(rect.y + row) * _width + rect.x,
                bytes + static_cast<std::size_t>(row) * rect.w, static_cast<std::size_t>(rect.w));
  ++_version;
}

void GlyphAtlas::clear() {
  std::fill(_pixels.begin(), _pixels.end(), 0);
  _shelves.clear();
  _next_shelf_y = 0;
  ++_version;
  ++_generation;
}

float GlyphAtlas::fill() const { return static_cast<float>(_next_shelf_y) / static_cast<float>(_max_height); }

}  // namespace eng
