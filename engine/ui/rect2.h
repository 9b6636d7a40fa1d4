// An axis-aligned rectangle in interface pixels (x right, y down): position and size.
#pragma once

#include <algorithm>

#include "engine/core/transform3d.h"

namespace eng {

struct Rect2 {
  Vector2 position{0.0f};
  Vector2 size{0.0f};

  constexpr Rect2() = default;
  constexpr Rect2(Vector2 p, Vector2 s) : position(p), size(s) {}
  constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

  Vector2 end() const { return position + size; }
  Vector2 center() const { return position + size * 0.5f; }
  // Inside or on the top/left edge; the bottom/right edge is outside.
  bool has_point(Vector2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
  bool intersects(const Rect2& o) const {
    return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
           position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
  }
  // The common part (empty size when they do not meet).
  Rect2 intersection(const Rect2& o) const {
    const Vector2 lo = glm::max(position, o.position);
    const Vector2 hi = glm::min(end(), o.end());
    return Rect2(lo, glm::max(hi - lo, Vector2(0.0f)));
  }
  // Grown by the margins on each side (negative shrinks).
  Rect2 grow(float left, float top, float right, float bottom) const {
    return Rect2(position - Vector2(left, top), size + Vector2(left + right, top + bottom));
  }
  bool operator==(const Rect2& o) const { return position == o.position && size == o.size; }
};

}  // namespace eng
