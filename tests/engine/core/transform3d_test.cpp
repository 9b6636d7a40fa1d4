/*
 * Pushes sample vectors through the engine's rotation and transform types and compares the results
 * within a tolerance. The tests build on each other: first the order in which Euler angles
 * combine, then their extraction, then undoing a scaled transform, and last aiming at a target.
 */
#include "engine/core/transform3d.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

using eng::Basis;
using eng::Transform3D;
using eng::Vector3;

static void expect_near(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Basis, EulerComposesYawThenPitchThenRoll) {
  const float h = glm::half_pi<float>();
  // Pitch up by 90 degrees, then yaw by 90: the local -z axis (forward) points up, and local x
  // is turned by the yaw alone.
  const Basis b = Basis::from_euler(Vector3(h, h, 0));
  expect_near(b.xform(Vector3(1, 0, 0)), Vector3(0, 0, -1));
  expect_near(b.xform(Vector3(0, 0, -1)), Vector3(0, 1, 0));
  // The right-hand factor acts first, so this is pitch, then yaw. Swapped, local x would end at +y
  // instead of -z.
  const Basis manual = Basis(Vector3(0, 1, 0), h) * Basis(Vector3(1, 0, 0), h);
  EXPECT_TRUE(b.is_equal_approx(manual));
}

TEST(Basis, EulerRoundTrip) {
  for (const Vector3 e : {Vector3(0.3f, -1.2f, 0.7f), Vector3(-0.5f, 2.5f, -0.1f), Vector3(1.0f, 0.0f, 3.0f)}) {
    const Basis b = Basis::from_euler(e);
    // Bases are compared, not angles, because different Euler triples can describe the same
    // rotation.
    EXPECT_TRUE(Basis::from_euler(b.get_euler()).is_equal_approx(b, 1e-4f));
  }
}

TEST(Transform3D, InverseWithNonUniformScale) {
  // With scales 2, 0.5 and 3 the transposed basis is not the inverse, so a rotation-only shortcut
  // would fail.
  const Transform3D t(Basis::from_euler(Vector3(0.4f, 1.1f, -0.3f)).scaled_local(Vector3(2, 0.5f, 3)), Vector3(1, 2, 3));
  const Vector3 p(0.7f, -4.0f, 2.5f);
  expect_near(t.inverse().xform(t.xform(p)), p, 1e-4f);
  expect_near(t.xform_inv(t.xform(p)), p, 1e-4f);
  EXPECT_TRUE((t * t.inverse()).is_equal_approx(Transform3D(), 1e-4f));
  // Directions ignore the origin: only the basis is undone.
  const Vector3 d(0.3f, 1.0f, -0.2f);
  expect_near(t.basis_xform_inv(t.basis.xform(d)), d, 1e-4f);
  expect_near(t.basis_xform_inv(d), t.xform_inv(d + t.origin), 1e-4f);
}

TEST(Transform3D, LookingAtPointsMinusZAtTarget) {
  const Transform3D t = Transform3D(Vector3(1, 1, 1)).looking_at(Vector3(1, 1, -9));
  expect_near(t.basis.xform(Vector3(0, 0, -1)), Vector3(0, 0, -1));
  const Transform3D up = Transform3D().looking_at(Vector3(0, 5, 0));  // parallel to up: no NaN
  EXPECT_FALSE(std::isnan(up.basis.m[0][0]));
  expect_near(up.basis.xform(Vector3(0, 0, -1)), Vector3(0, 1, 0));
}
