/*
 * Measures, grows and tests boxes held as a minimum corner plus a size, with the boundary counting
 * as inside in both tests.
 */
#include "engine/render/aabb.h"

#include <algorithm>

namespace eng {

float AABB::diagonal() const { return glm::length(size); }

bool AABB::has_point(const Vector3& p) const {
  const Vector3 e = end();
  return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= e.x && p.y <= e.y &&
         p.z <= e.z;
}

AABB AABB::expanded(const Vector3& p) const {
  return from_min_max(glm::min(position, p), glm::max(end(), p));
}

AABB AABB::merged(const AABB& other) const {
  return from_min_max(glm::min(position, other.position), glm::max(end(), other.end()));
}

AABB AABB::transformed(const Transform3D& t) const { return transformed(t.to_mat4()); }

AABB AABB::transformed(const glm::mat4& m) const {
  // Expects an affine matrix, since w is dropped after the multiply rather than divided by.
  Vector3 lo(0.0f), hi(0.0f);
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner(i & 1 ? end().x : position.x, i & 2 ? end().y : position.y,
                         i & 4 ? end().z : position.z);
    const Vector3 p = Vector3(m * glm::vec4(corner, 1.0f));
    // The first corner seeds both bounds; starting from the zero vectors would pull the origin
    // into the box.
    lo = i == 0 ? p : glm::min(lo, p);
    hi = i == 0 ? p : glm::max(hi, p);
  }
  return from_min_max(lo, hi);
}

bool AABB::intersects_sphere(const Vector3& c, float radius) const {
  // The box point nearest the centre, or c itself when it is inside, which makes d zero.
  const Vector3 nearest = glm::clamp(c, position, end());
  const Vector3 d = c - nearest;
  return glm::dot(d, d) <= radius * radius;
}

}  // namespace eng
