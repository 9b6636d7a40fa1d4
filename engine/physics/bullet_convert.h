// Conversions between our maths types and Bullet's (engine/physics internals only).
#pragma once

#include <LinearMath/btTransform.h>

#include "engine/core/transform3d.h"

namespace eng {

inline btVector3 to_bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 from_bt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

// The basis must be orthonormal (scale already stripped).
inline btMatrix3x3 to_bt(const Basis& b) {
  const glm::mat3& m = b.m;  // column major: m[column][row]
  return btMatrix3x3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
}

inline Basis from_bt(const btMatrix3x3& r) {
  return Basis(Vector3(r[0][0], r[1][0], r[2][0]), Vector3(r[0][1], r[1][1], r[2][1]),
               Vector3(r[0][2], r[1][2], r[2][2]));
}

inline btTransform to_bt(const Transform3D& t) { return btTransform(to_bt(t.basis), to_bt(t.origin)); }
inline Transform3D from_bt(const btTransform& t) { return Transform3D(from_bt(t.getBasis()), from_bt(t.getOrigin())); }

}  // namespace eng
