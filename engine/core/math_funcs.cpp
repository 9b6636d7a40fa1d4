/*
 * Stateless vector and quaternion helpers that deal with short or degenerate input before dividing
 * by a length or a sine.
 */
#include "engine/core/math_funcs.h"

namespace eng {

Vector3 clamp_length(const Vector3& v, float max_length) {
  const float len = glm::length(v);
  // The second test catches a zero vector under a negative max_length, which would otherwise
  // divide by zero.
  if (len <= max_length || len <= 0.0f) return v;
  return v * (max_length / len);
}

Vector3 move_toward(const Vector3& from, const Vector3& to, float delta) {
  const Vector3 d = to - from;
  const float len = glm::length(d);
  if (len <= delta || len <= 1e-12f) return to;
  return from + d * (delta / len);
}

Quaternion slerp(const Quaternion& from, const Quaternion& to, float t) {
  Quaternion b = to;
  float d = glm::dot(from, to);
  // A quaternion and its negation are the same rotation, so flipping one end picks the shorter
  // arc.
  if (d < 0.0f) {
    b = -b;
    d = -d;
  }
  // Above 0.9995 (under about 0.032 rad) the sine below nears zero, and a dot rounded past 1 would
  // make acos return NaN.
  if (d > 0.9995f) {
    const Quaternion q(from.w + (b.w - from.w) * t, from.x + (b.x - from.x) * t, from.y + (b.y - from.y) * t,
                       from.z + (b.z - from.z) * t);
    return glm::normalize(q);
  }
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  const Quaternion q(from.w * wa + b.w * wb, from.x * wa + b.x * wb, from.y * wa + b.y * wb, from.z * wa + b.z * wb);
  return glm::normalize(q);
}

Quaternion rotation_between(const Vector3& from, const Vector3& to) {
  const float lf = glm::length(from);
  const float lt = glm::length(to);
  if (lf <= 1e-12f || lt <= 1e-12f) return Quaternion(1, 0, 0, 0);
  const Vector3 a = from / lf;
  const Vector3 b = to / lt;
  const float d = glm::dot(a, b);
  // For opposite directions both 1 + d and the cross product vanish, leaving nothing to normalise.
  if (d < -0.999999f) {
    Vector3 axis = glm::cross(a, Vector3(1, 0, 0));
    if (glm::length(axis) < 0.42f) axis = glm::cross(a, Vector3(0, 1, 0));
    axis = glm::normalize(axis);
    return Quaternion(0.0f, axis.x, axis.y, axis.z);
  }
  // Half-way quaternion: (1 + d, a × b) normalised.
  const Vector3 c = glm::cross(a, b);
  // From x̂ to ŷ, d is 0 and c is ẑ, giving (1, 0, 0, 1) / √2, a quarter turn about z.
  return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

}  // namespace eng
