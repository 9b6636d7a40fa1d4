/*
 * Builds shape descriptions by setting the kind and the fields that kind uses, leaving the rest at
 * their defaults. The builders check nothing: is_valid does that. Both is_valid and inner_radius
 * switch on the kind and go through a compound's parts recursively.
 */
#include "engine/physics/shape.h"

#include <algorithm>

namespace eng {

Shape Shape::box(const Vector3& size) {
  Shape s;
  s.kind = Kind::BOX;
  s.size = size;
  return s;
}

Shape Shape::sphere(float radius) {
  Shape s;
  s.kind = Kind::SPHERE;
  s.radius = radius;
  return s;
}

Shape Shape::capsule(float radius, float total_height) {
  Shape s;
  s.kind = Kind::CAPSULE;
  s.radius = radius;
  s.height = total_height;
  return s;
}

Shape Shape::cylinder(float radius, float height) {
  Shape s;
  s.kind = Kind::CYLINDER;
  s.radius = radius;
  s.height = height;
  return s;
}

Shape Shape::convex_hull(std::vector<Vector3> points) {
  Shape s;
  s.kind = Kind::CONVEX;
  s.points = std::move(points);
  return s;
}

Shape Shape::compound(std::vector<Part> parts) {
  Shape s;
  s.kind = Kind::COMPOUND;
  s.parts = std::move(parts);
  return s;
}

// Total height 2 with radius 0.5 gives 0.5. A height below 2 radius gives 0, which leaves a
// sphere.
float Shape::capsule_half_segment() const { return std::max(height * 0.5f - radius, 0.0f); }

bool Shape::is_valid() const {
  switch (kind) {
    case Kind::BOX: return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f;
    case Kind::SPHERE:
    case Kind::CAPSULE: return radius > 0.0f;
    case Kind::CYLINDER: return radius > 0.0f && height > 0.0f;
    // Counts the points only; four is the fewest that can enclose a volume.
    case Kind::CONVEX: return points.size() >= 4;
    case Kind::COMPOUND:
      // One valid part is enough, so invalid parts may sit beside it; an empty compound is
      // invalid.
      return std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.shape.is_valid(); });
    case Kind::NONE: break;
  }
  return false;
}

float Shape::inner_radius() const {
  switch (kind) {
    case Kind::BOX: return 0.5f * std::min({size.x, size.y, size.z});
    case Kind::SPHERE:
    case Kind::CAPSULE: return radius;
    case Kind::CYLINDER: return std::min(radius, 0.5f * height);
    case Kind::CONVEX: {
      if (points.empty()) return 0.0f;
      Vector3 lo = points[0], hi = points[0];
      for (const Vector3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      const Vector3 e = hi - lo;
      // An estimate from the bounding box, halved again because the hull can be much smaller than
      // its box: extents 2, 4, 4 give 0.5.
      return 0.25f * std::min({e.x, e.y, e.z});
    }
    case Kind::COMPOUND: {
      float r = 0.0f;
      for (const Part& p : parts) r = std::max(r, p.shape.inner_radius());
      return r;
    }
    case Kind::NONE: break;
  }
  return 0.0f;
}

}  // namespace eng
