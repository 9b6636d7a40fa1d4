/*
 * Checks the geometry of one flat face of a many-sided tier that can narrow with height, in face
 * coordinates: x along the face, y the world height, z outward from the face plane. Table rows go
 * through create, and the resulting frame is held against plain trigonometry, its own inverse
 * mappings and the neighbouring face. One table feeds three of the tests; the radius test uses
 * round numbers of its own.
 */
#include "world/face_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/expect_vec_near.h"

namespace tez {
namespace {

using eng::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kEps = 2e-4f;

struct Tier {
  int tier;
  // As passed to create, so it may be negative or past the last face; wrapped_k is the index
  // expected back: -1 of 12 gives 11, 23 of 7 gives 2.
  int k;
  float yaw, base, r, h;
  int sides;
  Vector3 center;
  int wrapped_k;
};

// Several tiers and faces, the mountain's centre off the origin on some.
const Tier kTiers[] = {
    {0, 0, 0.0f, 0.0f, 30.0f, 12.0f, 8, {0, 0, 0}, 0},
    {0, 5, 0.4f, 0.0f, 30.0f, 12.0f, 8, {4, 0, -7}, 5},
    {2, -1, 0.3f, 24.0f, 25.0f, 12.0f, 12, {0, 0, 0}, 11},
    {5, 7, -1.1f, 60.0f, 18.0f, 10.0f, 6, {-3, 0, 2}, 1},
    {9, 23, 2.5f, 120.0f, 9.0f, 14.0f, 7, {100, 0, 50}, 2},
};

FaceFrame make(const Tier& t) { return FaceFrame::create(t.tier, t.k, t.yaw, t.base, t.r, t.h, t.sides, t.center); }

TEST(FaceFrameTest, CreateWrapsTheFaceAndTapersTiersAboveTheFirst) {
  for (const Tier& t : kTiers) {
    const FaceFrame f = make(t);
    EXPECT_EQ(f.k, t.wrapped_k);
    EXPECT_EQ(f.n, t.sides);
    EXPECT_FLOAT_EQ(f.r0, t.r);
    // Tier 0 stands upright; the others narrow to 0.94 of the base radius, so 25 at the foot
    // becomes 23.5 at the top.
    EXPECT_FLOAT_EQ(f.r1, t.tier == 0 ? t.r : 0.94f * t.r);
    // The added half step points alpha at the middle of the face: face 0 of 8 with no yaw looks
    // along 22.5 degrees.
    EXPECT_NEAR(f.alpha, t.yaw + (float(t.wrapped_k) + 0.5f) * 2 * kPi / float(t.sides), 1e-5f);
    EXPECT_VEC_NEAR(f.nh, Vector3(std::sin(f.alpha), 0, std::cos(f.alpha)), kEps);
    EXPECT_VEC_NEAR(f.t, Vector3(std::cos(f.alpha), 0, -std::sin(f.alpha)), kEps);
    EXPECT_EQ(f.left().k, (t.wrapped_k + t.sides - 1) % t.sides);
    EXPECT_EQ(f.right().k, (t.wrapped_k + 1) % t.sides);
    EXPECT_EQ(f.right().left().k, f.k);
    EXPECT_FLOAT_EQ(f.left().r1, f.r1);
  }
  EXPECT_EQ(FaceFrame::create(1, 0, 0, 0, 10, 10, 8, {}).left().k, 7);
}

TEST(FaceFrameTest, FaceAndWorldCoordinatesRoundTrip) {
  for (const Tier& t : kTiers) {
    const FaceFrame f = make(t);
    // The first and last factors lie below and above the tier, where the radius no longer changes;
    // the mappings must still undo each other there.
    for (float fy : {-0.2f, 0.0f, 0.37f, 1.0f, 1.3f}) {
      const float y = f.base + fy * f.h;
      for (float fx : {-1.0f, -0.4f, 0.0f, 0.8f}) {
        const float x = fx * f.hw(y);
        for (float z : {-1.5f, 0.0f, 0.6f, 4.0f}) {
          SCOPED_TRACE(testing::Message() << "tier " << t.tier << " x " << x << " y " << y << " z " << z);
          const Vector3 world = f.p(x, y, z);
          EXPECT_VEC_NEAR(f.local_of(world), Vector3(x, y, z), kEps);
          // The point sits z metres out from the face plane at its height.
          EXPECT_NEAR(glm::dot(world - f.center, f.nh), f.ap(y) + z, kEps);
          EXPECT_NEAR(world.y, y, kEps);
        }
        // Azimuths and face positions map both ways.
        EXPECT_NEAR(f.x_at_angle(f.angle_of_x(x, y), y), x, kEps);
      }
      EXPECT_NEAR(f.x_at_angle(f.alpha, y), 0.0f, kEps);
      EXPECT_NEAR(f.x_at_angle(f.alpha + 4 * kPi, y), 0.0f, 1e-3f);  // whole turns wrap
      EXPECT_NEAR(f.angle_of_x(0.0f, y), f.alpha, 1e-6f);
      // The face's ends are the tier's corners, at the corner radius and the faces' azimuths.
      for (float side : {-1.0f, 1.0f}) {
        const Vector3 corner = f.p(side * f.hw(y), y);
        const Vector3 d = corner - f.center;
        EXPECT_NEAR(std::hypot(d.x, d.z), f.radius_at(y), kEps);
        const float corner_az = f.yaw + float(f.k + (side > 0 ? 1 : 0)) * 2 * kPi / float(f.n);
        // atan2 stays within half a turn either way while corner_az can pass it (yaw 2.5 does), so
        // remainder drops the whole turns before comparing.
        EXPECT_NEAR(std::remainder(std::atan2(d.x, d.z) - corner_az, 2 * kPi), 0.0f, 1e-4f);
      }
    }
    // A neighbour's corner is this face's corner.
    const float y = f.base + 0.5f * f.h;
    EXPECT_VEC_NEAR(f.p(f.hw(y), y), f.right().p(-f.right().hw(y), y), kEps);
  }
}

TEST(FaceFrameTest, RadiusHoldsAtItsEndValuesOutsideTheTier) {
  const FaceFrame f = FaceFrame::create(3, 1, 0.0f, 20.0f, 10.0f, 8.0f, 8, {});
  EXPECT_FLOAT_EQ(f.radius_at(0.0f), 10.0f);
  EXPECT_FLOAT_EQ(f.radius_at(20.0f), 10.0f);
  // Halfway up the tier the radius is halfway from 10 to 9.4: it changes linearly with height.
  EXPECT_FLOAT_EQ(f.radius_at(24.0f), 9.7f);
  EXPECT_FLOAT_EQ(f.radius_at(28.0f), 9.4f);
  EXPECT_FLOAT_EQ(f.radius_at(90.0f), 9.4f);
  EXPECT_FLOAT_EQ(f.ap(20.0f), 10.0f * std::cos(kPi / 8));
  EXPECT_FLOAT_EQ(f.hw(20.0f), 10.0f * std::sin(kPi / 8));
}

TEST(FaceFrameTest, NormalIsPerpendicularToTheSlopingFace) {
  for (const Tier& t : kTiers) {
    const FaceFrame f = make(t);
    const Vector3 n = f.normal();
    EXPECT_NEAR(glm::length(n), 1.0f, kEps);
    // Both points lie on the face's centre line, so their difference runs straight up the sloping
    // surface.
    const Vector3 slope = f.p(0, f.base + f.h) - f.p(0, f.base);
    EXPECT_NEAR(glm::dot(n, slope), 0.0f, kEps);
    EXPECT_NEAR(glm::dot(n, f.t), 0.0f, kEps);
    if (t.tier == 0) EXPECT_VEC_NEAR(n, f.nh, kEps);
    else EXPECT_GT(n.y, 0.01f) << "a tapered face leans back";

    const eng::Basis flat = f.flat(), wall = f.wall();
    EXPECT_VEC_NEAR(flat.x(), f.t, kEps);
    EXPECT_VEC_NEAR(flat.y(), Vector3(0, 1, 0), kEps);
    EXPECT_VEC_NEAR(flat.z(), f.nh, kEps);
    EXPECT_VEC_NEAR(wall.x(), f.t, kEps);
    EXPECT_VEC_NEAR(wall.z(), n, kEps);
    // x cross y giving z means the basis is right-handed, a rotation without mirroring.
    EXPECT_VEC_NEAR(glm::cross(wall.x(), wall.y()), wall.z(), kEps);
    EXPECT_NEAR(glm::dot(wall.y(), glm::normalize(slope)), 1.0f, kEps) << "y runs up the slope";
    EXPECT_FLOAT_EQ(f.facing_yaw(), f.alpha);
  }
}

}  // namespace
}  // namespace tez
