// An axis-aligned bounding box: the bounds of a mesh, and of an instance in the world.
#pragma once

#include <algorithm>

#include "engine/core/transform3d.h"

namespace eng {

struct AABB {
  Vector3 position{0.0f};  // the minimum corner
  Vector3 size{0.0f};

  AABB() = default;
  AABB(const Vector3& position_, const Vector3& size_) : position(position_), size(size_) {}
  static AABB from_min_max(const Vector3& lo, const Vector3& hi) { return {lo, hi - lo}; }

  Vector3 end() const { return position + size; }
  Vector3 center() const { return position + size * 0.5f; }
  // Length of the diagonal.
  float diagonal() const;
  // Its longest edge.
  float longest_edge() const { return std::max({size.x, size.y, size.z}); }
  bool has_point(const Vector3& p) const;
  // Grows to contain p.
  AABB expanded(const Vector3& p) const;
  AABB merged(const AABB& other) const;
  // The box containing this one after t (all eight corners transformed).
  AABB transformed(const Transform3D& t) const;
  AABB transformed(const glm::mat4& m) const;
  // Whether a sphere touches the box.
  bool intersects_sphere(const Vector3& center, float radius) const;
  bool operator==(const AABB&) const = default;
};

}  // namespace eng
