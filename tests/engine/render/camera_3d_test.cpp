// Camera projection: points to pixels, behind-the-camera test, shake offsets and roll, rays.
#include <gtest/gtest.h>

#include "engine/render/camera_3d.h"

namespace eng {
namespace {

const Vector2 VIEW(200, 100);

TEST(Camera3DTest, ProjectsPointsToPixelsAndTellsBehind) {
  Camera3D cam;
  cam.set_position({0, 0, 5});  // looks down -z
  cam.fov = 90.0f;
  const Vector2 centre = cam.unproject_position({0, 0, 0}, VIEW);
  EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
  // 90 degrees vertical: a point 5 m up at 5 m depth sits on the top edge; pixel y grows down.
  EXPECT_NEAR(cam.unproject_position({0, 5, 0}, VIEW).y, 0.0f, 1e-3f);
  EXPECT_GT(cam.unproject_position({1, 0, 0}, VIEW).x, 100.0f);
  EXPECT_FALSE(cam.is_position_behind({0, 0, 0}));
  EXPECT_TRUE(cam.is_position_behind({0, 0, 6}));
  EXPECT_TRUE(cam.is_position_behind({3, 0, 5})) << "beside the eye, not in front";
}

TEST(Camera3DTest, OffsetsShiftTheEyeInViewSpaceAndRollTurnsIt) {
  Camera3D cam;
  cam.set_position({0, 0, 5});
  cam.set_rotation({0, 1.5707963f, 0});  // turned to look down -x
  cam.h_offset = 0.5f;
  cam.v_offset = 0.25f;
  const Transform3D t = cam.camera_transform();
  // Right of a camera looking down -x is -z.
  EXPECT_NEAR(t.origin.z, 4.5f, 1e-5f);
  EXPECT_NEAR(t.origin.y, 0.25f, 1e-5f);
  EXPECT_NEAR(t.origin.x, 0.0f, 1e-5f);

  Camera3D rolled;
  rolled.roll = 1.5707963f;
  const Transform3D r = rolled.camera_transform();
  EXPECT_NEAR(glm::dot(r.basis.z(), Vector3(0, 0, 1)), 1.0f, 1e-5f) << "still looks the same way";
  EXPECT_NEAR(glm::dot(r.basis.x(), Vector3(0, 1, 0)), 1.0f, 1e-5f);
}

TEST(Camera3DTest, RayThroughAPixelHitsThePointThatProjectsThere) {
  Camera3D cam;
  cam.set_position({1, 2, 3});
  cam.look_at({4, 0, -6});
  cam.fov = 60.0f;
  const Vector3 target(2.0f, 1.5f, -2.0f);
  const Vector2 px = cam.unproject_position(target, VIEW);
  const Vector3 o = cam.project_ray_origin(px, VIEW), d = cam.project_ray_normal(px, VIEW);
  const Vector3 to = target - o;
  const Vector3 miss = to - d * glm::dot(to, d);
  EXPECT_LT(glm::length(miss), 1e-3f);
  EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace eng
