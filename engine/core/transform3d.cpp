/*
 * Builds bases from angles, scales and directions, and takes them apart again. Rotation is read
 * from the orthonormalized columns and scale from the raw column lengths, so scale does not
 * disturb the angles. The Transform3D methods hand the basis work to Basis and handle the origin
 * themselves.
 */
#include "engine/core/transform3d.h"

#include <cmath>

namespace eng {

// The axis may have any length except zero; the angle is in radians.
Basis::Basis(const Vector3& axis, float angle) : m(glm::mat3_cast(glm::angleAxis(angle, glm::normalize(axis)))) {}

Basis Basis::from_euler(const Vector3& e) {
  const Basis ry(Vector3(0, 1, 0), e.y);
  const Basis rx(Vector3(1, 0, 0), e.x);
  const Basis rz(Vector3(0, 0, 1), e.z);
  return ry * rx * rz;
}

Basis Basis::from_scale(const Vector3& s) {
  return Basis(Vector3(s.x, 0, 0), Vector3(0, s.y, 0), Vector3(0, 0, s.z));
}

Basis Basis::looking_at(const Vector3& dir, const Vector3& up) {
  Vector3 z = -glm::normalize(dir);
  Vector3 u = up;
  // An up vector within about 0.8° of the view line would give a near-zero cross product, so Y
  // replaces it, or Z when the view itself is close to vertical.
  if (std::abs(glm::dot(glm::normalize(u), z)) > 0.9999f) u = std::abs(z.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
  Vector3 x = glm::normalize(glm::cross(u, z));
  // Already unit length, because z and x are perpendicular unit vectors.
  Vector3 y = glm::cross(z, x);
  return Basis(x, y, z);
}

Basis Basis::orthonormalized() const {
  Vector3 x = glm::normalize(m[0]);
  // Gram-Schmidt in column order: x keeps its direction, y loses its part along x, and z loses its
  // parts along both.
  Vector3 y = m[1] - x * glm::dot(x, m[1]);
  y = glm::normalize(y);
  Vector3 z = m[2] - x * glm::dot(x, m[2]) - y * glm::dot(y, m[2]);
  z = glm::normalize(z);
  return Basis(x, y, z);
}

Vector3 Basis::get_euler() const {
  // R = Ry * Rx * Rz: m[2][1] = -sin(x) (row 1 of column z).
  const glm::mat3 r = orthonormalized().m;
  const float m12 = r[2][1];
  Vector3 e;
  // Near ±1 the pitch is a quarter turn and y and z turn about the same axis, so only their
  // combination can be recovered; z is set to 0 and y carries it all.
  if (m12 < 0.99999f) {
    if (m12 > -0.99999f) {
      e.x = std::asin(-m12);
      e.y = std::atan2(r[2][0], r[2][2]);
      e.z = std::atan2(r[0][1], r[1][1]);
    } else {
      e.x = glm::half_pi<float>();
      e.y = std::atan2(r[1][0], r[0][0]);
      e.z = 0.0f;
    }
  } else {
    e.x = -glm::half_pi<float>();
    e.y = -std::atan2(r[1][0], r[0][0]);
    e.z = 0.0f;
  }
  return e;
}

Basis Basis::slerp(const Basis& to, float t) const {
  const Vector3 s0 = get_scale();
  const Vector3 s1 = to.get_scale();
  const Quaternion q = glm::slerp(get_quaternion(), to.get_quaternion(), t);
  // Scale is blended apart from rotation and put back on the local axes: 1 to 3 at t = 0.5 gives
  // 2.
  return Basis(q).scaled_local(s0 + (s1 - s0) * t);
}

bool Basis::is_equal_approx(const Basis& o, float eps) const {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (std::abs(m[c][r] - o.m[c][r]) > eps) return false;
  return true;
}

Transform3D Transform3D::inverse() const {
  const Basis inv = basis.inverse();
  // Solving p' = B·p + o for p gives B⁻¹·p' − B⁻¹·o, hence the negated origin.
  return {inv, -(inv.xform(origin))};
}

Transform3D Transform3D::rotated(const Vector3& axis, float angle) const {
  const Basis r(axis, angle);
  // The turn is about the parent's origin, so the position swings round as well.
  return {r * basis, r.xform(origin)};
}

Transform3D Transform3D::looking_at(const Vector3& target, const Vector3& up) const {
  const Vector3 s = basis.get_scale();
  // Basis::looking_at returns unit columns, so the old scale has to be applied again.
  return {Basis::looking_at(target - origin, up).scaled_local(s), origin};
}

Transform3D Transform3D::interpolate_with(const Transform3D& to, float t) const {
  return {basis.slerp(to.basis, t), origin + (to.origin - origin) * t};
}

bool Transform3D::is_equal_approx(const Transform3D& o, float eps) const {
  return basis.is_equal_approx(o.basis, eps) && glm::all(glm::lessThanEqual(glm::abs(origin - o.origin), Vector3(eps)));
}

glm::mat4 Transform3D::to_mat4() const {
  glm::mat4 r(basis.m);
  r[3] = glm::vec4(origin, 1.0f);
  return r;
}

}  // namespace eng
