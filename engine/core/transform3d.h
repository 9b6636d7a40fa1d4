// Rotation-and-scale bases and rigid-plus-scale transforms over glm. Columns of a Basis are
// the local x, y and z axes. Euler angles compose in y-x-z order: R = Ry(y) * Rx(x) * Rz(z).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

struct Basis {
  glm::mat3 m{1.0f};

  Basis() = default;
  explicit Basis(const glm::mat3& mat) : m(mat) {}
  Basis(const Vector3& x, const Vector3& y, const Vector3& z) : m(x, y, z) {}
  explicit Basis(const Quaternion& q) : m(glm::mat3_cast(q)) {}
  Basis(const Vector3& axis, float angle);

  static Basis from_euler(const Vector3& euler_radians);  // y-x-z order
  static Basis from_scale(const Vector3& s);
  // A basis whose -z looks along dir (Y up unless parallel).
  static Basis looking_at(const Vector3& dir, const Vector3& up = Vector3(0, 1, 0));

  Vector3 x() const { return m[0]; }
  Vector3 y() const { return m[1]; }
  Vector3 z() const { return m[2]; }
  Vector3 column(int i) const { return m[i]; }
  void set_column(int i, const Vector3& v) { m[i] = v; }

  Vector3 xform(const Vector3& v) const { return m * v; }
  Vector3 xform_inv(const Vector3& v) const { return glm::inverse(m) * v; }
  Basis operator*(const Basis& o) const { return Basis(m * o.m); }
  Vector3 operator*(const Vector3& v) const { return m * v; }
  bool operator==(const Basis& o) const { return m == o.m; }

  Basis inverse() const { return Basis(glm::inverse(m)); }
  Basis transposed() const { return Basis(glm::transpose(m)); }
  Basis orthonormalized() const;
  Basis scaled(const Vector3& s) const { return from_scale(s) * *this; }          // global
  Basis scaled_local(const Vector3& s) const { return *this * from_scale(s); }
  Basis rotated(const Vector3& axis, float angle) const { return Basis(axis, angle) * *this; }
  Vector3 get_scale() const { return {glm::length(m[0]), glm::length(m[1]), glm::length(m[2])}; }
  Vector3 get_euler() const;  // y-x-z order, of the orthonormalized basis
  Quaternion get_quaternion() const { return glm::quat_cast(orthonormalized().m); }
  Basis slerp(const Basis& to, float t) const;
  bool is_equal_approx(const Basis& o, float eps = 1e-5f) const;
};

struct Transform3D {
  Basis basis;
  Vector3 origin{0.0f};

  Transform3D() = default;
  Transform3D(const Basis& b, const Vector3& o) : basis(b), origin(o) {}
  explicit Transform3D(const Vector3& o) : origin(o) {}

  Vector3 xform(const Vector3& v) const { return basis.m * v + origin; }
  Vector3 xform_inv(const Vector3& v) const { return basis.xform_inv(v - origin); }
  // Applies only the inverse of the basis (directions, velocities).
  Vector3 basis_xform_inv(const Vector3& v) const { return basis.xform_inv(v); }
  Transform3D operator*(const Transform3D& o) const { return {basis * o.basis, xform(o.origin)}; }
  Vector3 operator*(const Vector3& v) const { return xform(v); }
  bool operator==(const Transform3D& o) const { return basis == o.basis && origin == o.origin; }

  // Exact inverse, valid with non-uniform scale.
  Transform3D inverse() const;
  Transform3D orthonormalized() const { return {basis.orthonormalized(), origin}; }
  Transform3D translated(const Vector3& v) const { return {basis, origin + v}; }          // global
  Transform3D translated_local(const Vector3& v) const { return {basis, origin + basis.xform(v)}; }
  Transform3D rotated(const Vector3& axis, float angle) const;                             // global
  Transform3D scaled_local(const Vector3& s) const { return {basis.scaled_local(s), origin}; }
  // Same origin, -z pointing at target.
  Transform3D looking_at(const Vector3& target, const Vector3& up = Vector3(0, 1, 0)) const;
  Transform3D interpolate_with(const Transform3D& to, float t) const;
  bool is_equal_approx(const Transform3D& o, float eps = 1e-5f) const;
  glm::mat4 to_mat4() const;
};

}  // namespace eng
