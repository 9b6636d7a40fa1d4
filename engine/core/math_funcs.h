// Small maths shared by the whole game: interpolation, smoothing, angle wrapping, modulo
// that stays positive, and quaternion helpers. Scalar functions take their type from the
// first argument (float or double); the other arguments convert to it.
#pragma once

#include <cmath>
#include <concepts>
#include <type_traits>

#include "engine/core/transform3d.h"

namespace eng {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTau = 6.28318530717958647692;

template <class T>
using Same = std::type_identity_t<T>;

// --- clamping and interpolation ------------------------------------------------------------

// Clamped into [lo, hi]; lo wins when the bounds are crossed. NaN gives lo.
template <std::floating_point T>
constexpr T clamp(T v, Same<T> lo, Same<T> hi) {
  if (v > hi) v = hi;
  if (!(v >= lo)) v = lo;
  return v;
}
template <std::integral T>
constexpr T clamp(T v, Same<T> lo, Same<T> hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}
template <std::floating_point T>
constexpr T clamp01(T v) {
  return clamp(v, T(0), T(1));
}
// The vector shortened to at most max_length (unchanged when shorter).
Vector3 clamp_length(const Vector3& v, float max_length);

template <std::floating_point T>
constexpr T lerp(T a, Same<T> b, Same<T> t) {
  return a + (b - a) * t;
}
inline Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
// Where v lies between a and b (0 at a, 1 at b); 0 when a == b. Not clamped.
template <std::floating_point T>
constexpr T inverse_lerp(T a, Same<T> b, Same<T> v) {
  return a == b ? T(0) : (v - a) / (b - a);
}
// Hermite 3t² − 2t³ of x between e0 and e1, clamped to 0..1; a step at e0 when e0 == e1.
template <std::floating_point T>
constexpr T smoothstep(T e0, Same<T> e1, Same<T> x) {
  if (e0 == e1) return x < e0 ? T(0) : T(1);
  const T t = clamp01((x - e0) / (e1 - e0));
  return t * t * (T(3) - T(2) * t);
}
// Steps from toward to by at most delta, never past it.
template <std::floating_point T>
constexpr T move_toward(T from, Same<T> to, Same<T> delta) {
  const T d = to - from;
  if ((d < T(0) ? -d : d) <= delta) return to;
  return from + (d < T(0) ? -delta : delta);
}
Vector3 move_toward(const Vector3& from, const Vector3& to, float delta);

// --- exponential smoothing -----------------------------------------------------------------

// The share of the remaining distance covered in dt at the given rate: 1 − e^(−rate·dt).
// Frame-rate independent: two steps of dt cover the same as one of 2·dt.
template <std::floating_point T>
T smoothing_factor(T rate, Same<T> dt) {
  return T(1) - std::exp(-rate * dt);
}
template <std::floating_point T>
T smooth_toward(T current, Same<T> target, Same<T> rate, Same<T> dt) {
  return current + (target - current) * smoothing_factor(rate, dt);
}
inline Vector3 smooth_toward(const Vector3& current, const Vector3& target, float rate, float dt) {
  return current + (target - current) * smoothing_factor(rate, dt);
}

// --- modulo and angles ---------------------------------------------------------------------

// a mod b with the sign of b: for b > 0 the result lies in [0, b), also for negative a.
// 0 when b is 0.
template <std::floating_point T>
T posmod(T a, Same<T> b) {
  if (b == T(0)) return T(0);
  T r = std::fmod(a, b);
  if (r != T(0) && ((r < T(0)) != (b < T(0)))) r += b;
  if (r == b) r = T(0);  // a tiny negative remainder plus b can round up to b
  return r;
}
template <std::integral T>
constexpr T posmod(T a, Same<T> b) {
  if (b == 0) return 0;
  if constexpr (std::is_signed_v<T>) {
    if (b == -1) return 0;  // the minimum value % -1 overflows
  }
  T r = a % b;
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}
// value brought into [lo, hi) by whole periods of hi − lo; lo when the range is empty.
template <std::floating_point T>
T wrap(T value, Same<T> lo, Same<T> hi) {
  const T range = hi - lo;
  if (!(range > T(0))) return lo;
  return lo + posmod(value - lo, range);
}
// An angle brought into [−π, π).
template <std::floating_point T>
T wrap_angle(T a) {
  return wrap(a, T(-kPi), T(kPi));
}
// The signed shortest turn from one angle to another, in [−π, π).
template <std::floating_point T>
T angle_difference(T from, Same<T> to) {
  return wrap_angle(to - from);
}
// Interpolates along the shorter way round (at exactly half a turn: the negative way).
template <std::floating_point T>
T lerp_angle(T from, Same<T> to, Same<T> t) {
  return from + angle_difference(from, to) * t;
}
template <std::floating_point T>
constexpr T deg_to_rad(T deg) {
  return deg * T(kPi / 180.0);
}
template <std::floating_point T>
constexpr T rad_to_deg(T rad) {
  return rad * T(180.0 / kPi);
}

template <std::floating_point T>
constexpr bool is_equal_approx(T a, Same<T> b, Same<T> eps = T(1e-5)) {
  const T d = a - b;
  return (d < T(0) ? -d : d) <= eps;
}
template <std::floating_point T>
constexpr T sign(T v) {
  return v > T(0) ? T(1) : (v < T(0) ? T(-1) : T(0));
}

// --- rotations -----------------------------------------------------------------------------

// Spherical interpolation along the shorter arc; falls back to normalised linear
// interpolation when the two are almost equal. The result is unit length.
Quaternion slerp(const Quaternion& from, const Quaternion& to, float t);
// The smallest rotation turning direction from onto direction to (neither needs unit
// length). Opposite directions give a half turn about from × x̂, or from × ŷ when from lies
// within about 25° of the x axis. A zero-length input gives the identity.
Quaternion rotation_between(const Vector3& from, const Vector3& to);

}  // namespace eng
