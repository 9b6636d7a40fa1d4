// The frame of one face of a mountain tier, in which all route building is done. A tier is a
// regular polygonal frustum around the mountain's vertical axis; face k of it spans the
// azimuths yaw + k * 2 pi / n to yaw + (k + 1) * 2 pi / n (azimuth phi is the horizontal
// direction (sin phi, 0, cos phi) from the axis). Face coordinates are x along the face
// (towards face k + 1), the absolute height y, and z out from the face.
//
// A value object: it never changes after `create`; its neighbours are new frames. The
// mountain's centre must lie at height 0 (heights are absolute).
#pragma once

#include "engine/core/transform3d.h"

namespace tez {

struct FaceFrame {
  int tier = 0;
  // Face index, 0..n - 1.
  int k = 0;
  // Sides of the tier.
  int n = 8;
  // The tier's turn, radians.
  float yaw = 0.0f;
  // Height of the tier's base and the tier's height, metres.
  float base = 0.0f;
  float h = 10.0f;
  // Corner radius at the base and at the top (r0 on tier 0, 0.94 r0 above it).
  float r0 = 10.0f;
  float r1 = 10.0f;
  // The mountain's centre (height 0).
  eng::Vector3 center{0.0f};
  // Azimuth of the face's middle.
  float alpha = 0.0f;
  // Horizontal outward normal (sin alpha, 0, cos alpha).
  eng::Vector3 nh{0.0f, 0.0f, 1.0f};
  // Tangent along the face, the +x direction (cos alpha, 0, -sin alpha).
  eng::Vector3 t{1.0f, 0.0f, 0.0f};

  // Taper of every tier above the first: the top corner radius over the base one.
  static constexpr float TAPER = 0.94f;

  // Face k (wrapped into 0..sides - 1) of a tier with corner radius r at its base.
  static FaceFrame create(int tier, int k, float yaw, float base, float r, float h, int sides,
                          const eng::Vector3& center);
  // The faces k - 1 and k + 1 of the same tier.
  FaceFrame left() const;
  FaceFrame right() const;

  // Corner radius at height y, held at the end values below the base and above the top.
  float radius_at(float y) const;
  // Horizontal distance from the axis to the face at height y.
  float ap(float y) const;
  // Half the face's width at height y.
  float hw(float y) const;
  // x along the face, height y, `radial` metres from the axis along nh.
  eng::Vector3 q(float x, float y, float radial) const;
  // x along the face, height y, z metres horizontally out from the face.
  eng::Vector3 p(float x, float y, float z = 0.0f) const;
  // The true outward normal of the sloping face (nh on an untapered tier).
  eng::Vector3 normal() const;
  // Upright basis: x along the face, y up, z horizontally out.
  eng::Basis flat() const;
  // Basis leaning with the face: z along normal(), y up the slope.
  eng::Basis wall() const;
  float facing_yaw() const { return alpha; }
  // Where the azimuth phi crosses this face's plane at height y (x along the face).
  float x_at_angle(float phi, float y) const;
  // The azimuth of the face point x at height y.
  float angle_of_x(float x, float y) const;
  // Face coordinates (x, y, z) of a world point: the inverse of p.
  eng::Vector3 local_of(const eng::Vector3& world_point) const;
};

}  // namespace tez
