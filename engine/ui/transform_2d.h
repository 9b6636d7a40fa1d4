// The placement of interface pixels: a per-axis scale then an offset (controls scale about a
// pivot but never rotate). global = origin + scale * local.
#pragma once

#include "engine/core/transform3d.h"
#include "engine/ui/rect2.h"

namespace eng {

struct Transform2D {
  Vector2 scale{1.0f};
  Vector2 origin{0.0f};

  Vector2 xform(Vector2 p) const { return origin + scale * p; }
  // Local point of a global one (a zero scale maps everything to the origin).
  Vector2 inverse_xform(Vector2 p) const {
    return Vector2(scale.x != 0.0f ? (p.x - origin.x) / scale.x : 0.0f,
                   scale.y != 0.0f ? (p.y - origin.y) / scale.y : 0.0f);
  }
  Rect2 xform(const Rect2& r) const {
    const Vector2 a = xform(r.position), b = xform(r.end());
    return Rect2(glm::min(a, b), glm::abs(b - a));
  }
  // This after child: child's local space into this one's parent space.
  Transform2D operator*(const Transform2D& child) const { return {scale * child.scale, xform(child.origin)}; }
};

}  // namespace eng
