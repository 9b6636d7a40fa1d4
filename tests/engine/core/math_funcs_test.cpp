/*
 * Checks the scalar, angle, vector and quaternion helpers against values worked out by hand. Much
 * of the weight is on edge cases: zero periods and empty ranges, NaN, integer overflow, opposite
 * vectors and nearly equal rotations.
 */
#include "engine/core/math_funcs.h"

#include <gtest/gtest.h>

#include <cmath>

using eng::Quaternion;
using eng::Vector3;

namespace {
void expect_vec_near(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(MathFuncs, PosmodIsPositiveForNegatives) {
  struct IntCase {
    int a, b, expected;
  };
  // The result takes the sign of the divisor, so 7 mod -3 is -2, and a zero divisor gives 0
  // instead of a division error.
  const IntCase ints[] = {{7, 3, 1}, {-7, 3, 2}, {-3, 3, 0}, {-1, 12, 11}, {0, 5, 0}, {5, 0, 0}, {7, -3, -2}};
  for (const IntCase& c : ints) EXPECT_EQ(eng::posmod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
  EXPECT_EQ(eng::posmod(INT64_MIN, std::int64_t{7}), ((INT64_MIN % 7) + 7) % 7);
  // The plain C++ expression INT64_MIN % -1 is undefined because the quotient overflows, so this
  // divisor must not reach the % operator with that value.
  EXPECT_EQ(eng::posmod(INT64_MIN, std::int64_t{-1}), 0);

  struct RealCase {
    double a, b, expected;
  };
  const RealCase reals[] = {{5.5, 2.0, 1.5}, {-0.5, 2.0, 1.5}, {-4.0, 2.0, 0.0}, {-7.25, 3.0, 1.75}, {1.0, -3.0, -2.0}};
  for (const RealCase& c : reals) EXPECT_DOUBLE_EQ(eng::posmod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
  // A negative value so small that adding the period rounds to the period itself.
  const float tiny = eng::posmod(-1e-9f, 1.0f);
  // In float, -1e-9 + 1 rounds to exactly 1, which lies outside the half-open range [0, 1).
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LT(tiny, 1.0f);
}

TEST(MathFuncs, AnglesWrapAndTakeTheShortWay) {
  const double pi = eng::kPi;
  struct Case {
    double in, wrapped;
  };
  // The range is [-π, π), so π itself and odd multiples such as 7π come out as -π.
  const Case cases[] = {{0.0, 0.0}, {pi, -pi}, {-pi, -pi}, {3 * pi / 2, -pi / 2}, {-3 * pi / 2, pi / 2}, {7 * pi, -pi}};
  for (const Case& c : cases) EXPECT_NEAR(eng::wrap_angle(c.in), c.wrapped, 1e-12) << c.in;

  EXPECT_NEAR(eng::angle_difference(0.1, 2 * pi - 0.1), -0.2, 1e-12);
  // The short way from 3 to -3 is 2π - 6, about 0.283. Half of it added to 3 gives π.
  EXPECT_NEAR(eng::lerp_angle(3.0, -3.0, 0.5), pi, 1e-9);  // across ±π, not through 0
  EXPECT_NEAR(eng::lerp_angle(0.2f, 0.6f, 0.5f), 0.4f, 1e-6f);
  EXPECT_NEAR(eng::wrap(370.0, 0.0, 360.0), 10.0, 1e-12);
  // An empty range returns its lower bound.
  EXPECT_EQ(eng::wrap(5.0, 1.0, 1.0), 1.0);
}

TEST(MathFuncs, InterpolationAndSteps) {
  EXPECT_FLOAT_EQ(eng::lerp(2.0f, 4.0f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(eng::inverse_lerp(2.0f, 4.0f, 2.5f), 0.25f);
  // Equal ends would divide by zero, and 0 is returned instead.
  EXPECT_FLOAT_EQ(eng::inverse_lerp(2.0f, 2.0f, 7.0f), 0.0f);
  EXPECT_FLOAT_EQ(eng::smoothstep(0.0f, 1.0f, 0.5f), 0.5f);
  // t * t * (3 - 2t) at 0.25 is 0.0625 * 2.5 = 0.15625.
  EXPECT_FLOAT_EQ(eng::smoothstep(0.0f, 1.0f, 0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(eng::smoothstep(1.0f, 2.0f, -5.0f), 0.0f);
  EXPECT_FLOAT_EQ(eng::smoothstep(1.0f, 2.0f, 5.0f), 1.0f);
  EXPECT_FLOAT_EQ(eng::smoothstep(1.0f, 1.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(eng::move_toward(1.0f, 2.0f, 0.3f), 1.3f);
  EXPECT_FLOAT_EQ(eng::move_toward(1.0f, 0.0f, 0.3f), 0.7f);
  EXPECT_FLOAT_EQ(eng::move_toward(1.0f, 1.1f, 0.3f), 1.1f);  // never overshoots
  // The distance is 5, so a step of 1 covers a fifth of each component. A step of 9 stops at the
  // target.
  expect_vec_near(eng::move_toward(Vector3(0), Vector3(3, 4, 0), 1.0f), Vector3(0.6f, 0.8f, 0));
  expect_vec_near(eng::move_toward(Vector3(0), Vector3(3, 4, 0), 9.0f), Vector3(3, 4, 0));
  expect_vec_near(eng::clamp_length(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2.0f, 0));
  EXPECT_FLOAT_EQ(eng::clamp(5.0f, 0.0f, 1.0f), 1.0f);
  // NaN fails every comparison, yet the result must still be in range: the lower bound.
  EXPECT_FLOAT_EQ(eng::clamp(std::nanf(""), 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(eng::clamp(-3, 0, 10), 0);
}

TEST(MathFuncs, SmoothingIsFrameRateIndependent) {
  // The factor is 1 - exp(-rate * time), here with 2 * 0.5 = 1.
  EXPECT_NEAR(eng::smoothing_factor(2.0f, 0.5f), 1.0f - std::exp(-1.0f), 1e-6f);
  EXPECT_FLOAT_EQ(eng::smoothing_factor(5.0f, 0.0f), 0.0f);
  // Two half steps land where one whole step does.
  float two = 0.0f;
  // Each half step leaves exp(-0.15) of the distance. Two leave exp(-0.3), the same as a single
  // step of 0.1 s.
  two = eng::smooth_toward(two, 10.0f, 3.0f, 0.05f);
  two = eng::smooth_toward(two, 10.0f, 3.0f, 0.05f);
  EXPECT_NEAR(two, eng::smooth_toward(0.0f, 10.0f, 3.0f, 0.1f), 1e-5f);
  Vector3 v(0);
  v = eng::smooth_toward(v, Vector3(1, 2, 3), 4.0f, 1e3f);
  expect_vec_near(v, Vector3(1, 2, 3));
}

TEST(MathFuncs, RotationBetweenTurnsFromOntoTo) {
  const Vector3 cases[][2] = {
      {Vector3(1, 0, 0), Vector3(0, 1, 0)},
      {Vector3(0, 0, -2), Vector3(3, 0, 0)},
      {Vector3(1, 1, 1), Vector3(1, 1, 1.0001f)},
      // Opposite pairs: the fallback axis.
      {Vector3(0, 1, 0), Vector3(0, -1, 0)},
      {Vector3(1, 0, 0), Vector3(-1, 0, 0)},
      {Vector3(0.3f, -0.2f, 0.9f), Vector3(-0.3f, 0.2f, -0.9f)},
  };
  for (const auto& c : cases) {
    // Inputs need not be unit length, so the check normalizes both. Opposite vectors have a zero
    // cross product and therefore need an axis chosen separately.
    const Quaternion q = eng::rotation_between(c[0], c[1]);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    expect_vec_near(q * glm::normalize(c[0]), glm::normalize(c[1]), 2e-4f);
  }
  // The half turn's axis is perpendicular to the direction.
  const Quaternion flip = eng::rotation_between(Vector3(1, 0, 0), Vector3(-1, 0, 0));
  EXPECT_NEAR(glm::dot(Vector3(flip.x, flip.y, flip.z), Vector3(1, 0, 0)), 0.0f, 1e-6f);
  // For a half turn w is cos(90°), which is 0.
  EXPECT_NEAR(flip.w, 0.0f, 1e-6f);
  // A zero vector gives no rotation.
  const Quaternion none = eng::rotation_between(Vector3(0), Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(none.w, 1.0f);
}

TEST(MathFuncs, SlerpFollowsTheShorterArc) {
  const Quaternion a = glm::angleAxis(0.0f, Vector3(0, 1, 0));
  const Quaternion b = glm::angleAxis(1.2f, Vector3(0, 1, 0));
  const Quaternion mid = eng::slerp(a, b, 0.5f);
  EXPECT_NEAR(glm::angle(mid), 0.6f, 1e-5f);
  // -b is the same rotation: the result must still be the 0.6 rad turn, not the long way round.
  const Quaternion mid_neg = eng::slerp(a, -b, 0.5f);
  // Compares rotated vectors and not components, because q and -q describe the same rotation.
  expect_vec_near(mid_neg * Vector3(1, 0, 0), mid * Vector3(1, 0, 0));
  // Ends are exact and nearly equal inputs do not divide by zero.
  expect_vec_near(eng::slerp(a, b, 1.0f) * Vector3(1, 0, 0), b * Vector3(1, 0, 0));
  // At such a small angle the usual division by its sine is close to 0 / 0, so the result is
  // checked for NaN and unit length.
  const Quaternion near_same = eng::slerp(a, glm::angleAxis(1e-6f, Vector3(0, 1, 0)), 0.5f);
  EXPECT_FALSE(std::isnan(near_same.w));
  EXPECT_NEAR(glm::length(near_same), 1.0f, 1e-6f);
}
