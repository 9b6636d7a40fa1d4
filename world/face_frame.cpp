/*
 * Computes the geometry of one flat side of a tapering polygonal tier and converts between face
 * coordinates and world points. create derives the middle azimuth and the two horizontal axes;
 * radius_at feeds ap and hw, and p and local_of both rely on ap to place z = 0 on the sloping
 * face.
 */
#include "world/face_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/math_funcs.h"

namespace tez {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2.0f * kPi;

}  // namespace

FaceFrame FaceFrame::create(int tier, int k, float yaw, float base, float r, float h, int sides,
                            const eng::Vector3& center) {
  FaceFrame f;
  f.tier = tier;
  f.n = sides > 0 ? sides : 1;
  // C++ remainders keep the sign of k, so n is added before the second one: k = -1 with 8 sides
  // gives -1, then 7.
  f.k = ((k % f.n) + f.n) % f.n;
  f.yaw = yaw;
  f.base = base;
  f.h = h;
  f.r0 = r;
  f.r1 = tier == 0 ? r : r * TAPER;
  f.center = center;
  f.alpha = yaw + (float(f.k) + 0.5f) * kTau / float(f.n);
  f.nh = eng::Vector3(std::sin(f.alpha), 0.0f, std::cos(f.alpha));
  f.t = eng::Vector3(std::cos(f.alpha), 0.0f, -std::sin(f.alpha));
  return f;
}

// Passes the base radius r0, since create applies the taper itself.
FaceFrame FaceFrame::left() const { return create(tier, k - 1, yaw, base, r0, h, n, center); }

FaceFrame FaceFrame::right() const { return create(tier, k + 1, yaw, base, r0, h, n, center); }

float FaceFrame::radius_at(float y) const {
  const float s = h != 0.0f ? std::clamp((y - base) / h, 0.0f, 1.0f) : 0.0f;
  return r0 + (r1 - r0) * s;
}

float FaceFrame::ap(float y) const { return radius_at(y) * std::cos(kPi / float(n)); }

float FaceFrame::hw(float y) const { return radius_at(y) * std::sin(kPi / float(n)); }

eng::Vector3 FaceFrame::q(float x, float y, float radial) const {
  return center + nh * radial + t * x + eng::Vector3(0.0f, y, 0.0f);
}

eng::Vector3 FaceFrame::p(float x, float y, float z) const { return q(x, y, ap(y) + z); }

eng::Vector3 FaceFrame::normal() const {
  // The face recedes by (r0 - r1) * cos(pi / n) over the height h, so the perpendicular has h
  // outward and that recession upward.
  const eng::Vector3 v = nh * h + eng::Vector3(0.0f, 1.0f, 0.0f) * ((r0 - r1) * std::cos(kPi / float(n)));
  const float len = glm::length(v);
  return len > 0.0f ? v / len : nh;
}

eng::Basis FaceFrame::flat() const { return eng::Basis(t, eng::Vector3(0.0f, 1.0f, 0.0f), nh); }

eng::Basis FaceFrame::wall() const {
  const eng::Vector3 nrm = normal();
  return eng::Basis(t, glm::normalize(glm::cross(nrm, t)), nrm);
}

// Meaningful only for azimuths less than a quarter turn from alpha; tan repeats beyond that and
// would give a point for a direction facing away.
float FaceFrame::x_at_angle(float phi, float y) const { return ap(y) * std::tan(eng::wrap_angle(phi - alpha)); }

float FaceFrame::angle_of_x(float x, float y) const { return alpha + std::atan2(x, ap(y)); }

eng::Vector3 FaceFrame::local_of(const eng::Vector3& world_point) const {
  const eng::Vector3 d = world_point - center;
  const float y = world_point.y;
  return eng::Vector3(glm::dot(d, t), y, glm::dot(d, nh) - ap(y));
}

}  // namespace tez
