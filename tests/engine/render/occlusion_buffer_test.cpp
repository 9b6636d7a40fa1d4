// The software occlusion buffer: what a solid wall hides, what it must never hide (anything
// showing past its edge, in front of it, reaching the camera, or behind a face its material
// does not draw), walls cut by the near plane, and a randomised check against ray casts that
// nothing visible is ever called hidden.
#include "engine/render/occlusion_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/pcg32.h"
#include "engine/render/primitive_mesh.h"

namespace eng {
namespace {

constexpr float kNear = 0.1f;
constexpr float kAspect = 16.0f / 9.0f;

// The camera at the origin looking down -z.
glm::mat4 view_projection() {
  return glm::perspective(glm::radians(60.0f), kAspect, kNear, 500.0f) *
         glm::lookAt(Vector3(0.0f), Vector3(0, 0, -1), Vector3(0, 1, 0));
}

// A square of half size h in the plane z = z, facing +z (toward the camera) unless flipped.
MeshArrays square(float h, float z, bool flipped = false) {
  MeshArrays a;
  a.positions = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
  a.indices = flipped ? std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2} : std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3};
  return a;
}

AABB cube(const Vector3& center, float size = 1.0f) {
  return AABB(center - Vector3(size * 0.5f), Vector3(size));
}

TEST(OcclusionBufferTest, ASolidWallHidesOnlyWhatIsWhollyBehindIt) {
  OcclusionBuffer ob;
  ob.begin(view_projection(), kNear, kAspect);
  EXPECT_FALSE(ob.is_hidden(cube({0, 0, -20}))) << "nothing hides anything before an occluder is added";
  // A 10 x 10 m slab 10 m ahead: its shadow on the plane 20 m ahead reaches |x|, |y| < 10.
  ob.add(PrimitiveMesh::box({10, 10, 0.2f})->arrays(), glm::translate(glm::mat4(1.0f), Vector3(0, 0, -10)),
         Material::Cull::BACK);
  EXPECT_GT(ob.triangles(), 0);
  EXPECT_EQ(ob.height(), 144);

  struct Case {
    const char* what;
    AABB box;
    bool hidden;
  };
  const Case cases[] = {
      {"right behind the middle", cube({0, 0, -20}), true},
      {"behind, near the edge of the wall's shadow", cube({8.5f, 0, -20}), true},
      {"a big box far behind", cube({0, 0, -200}, 60.0f), true},
      {"showing past the edge", cube({10.5f, 0, -20}), false},
      {"showing past the top corner", cube({9.8f, 9.8f, -20}), false},
      {"in front of the wall", cube({0, 0, -5}), false},
      {"touching the wall's front face", cube({0, 0, -9.4f}), false},
      {"through the wall", cube({0, 0, -10}, 3.0f), false},
      {"from behind the wall up to the camera", AABB::from_min_max({-1, -1, -20}, {1, 1, 1}), false},
      {"wholly behind the camera", cube({0, 0, 5}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ob.is_hidden(c.box), c.hidden) << c.what;
}

TEST(OcclusionBufferTest, FacesTheMaterialDoesNotDrawHideNothing) {
  const glm::mat4 at(1.0f);
  struct Case {
    bool flipped;
    Material::Cull cull;
    bool hidden;
  };
  const Case cases[] = {
      {false, Material::Cull::BACK, true},      {true, Material::Cull::BACK, false},
      {false, Material::Cull::FRONT, false},    {true, Material::Cull::FRONT, true},
      {false, Material::Cull::DISABLED, true},  {true, Material::Cull::DISABLED, true},
  };
  for (const Case& c : cases) {
    OcclusionBuffer ob;
    ob.begin(view_projection(), kNear, kAspect);
    ob.add(square(5, -10, c.flipped), at, c.cull);
    EXPECT_EQ(ob.is_hidden(cube({0, 0, -20})), c.hidden) << "flipped " << c.flipped << " cull " << int(c.cull);
  }
}

TEST(OcclusionBufferTest, AFloorPassingUnderTheCameraIsCutAtTheNearPlaneAndStillHides) {
  OcclusionBuffer ob;
  ob.begin(view_projection(), kNear, kAspect);
  // A floor 1 m below the eye reaching from behind the camera to 60 m ahead, facing up.
  MeshArrays floor;
  floor.positions = {{-40, -1, 20}, {40, -1, 20}, {40, -1, -60}, {-40, -1, -60}};
  floor.indices = {0, 1, 2, 0, 2, 3};
  ob.add(floor, glm::mat4(1.0f), Material::Cull::BACK);
  EXPECT_GT(ob.triangles(), 0);
  EXPECT_TRUE(ob.is_hidden(cube({0, -3, -15}))) << "below the floor";
  EXPECT_FALSE(ob.is_hidden(cube({0, 0.5f, -15}))) << "standing on it";
  // The buffer's lowest rows are floor, its top rows (looking level) see past it.
  EXPECT_LT(ob.depth_at(ob.width() / 2, 0), 10.0f);
  EXPECT_EQ(ob.depth_at(ob.width() / 2, ob.height() - 1), std::numeric_limits<float>::infinity());
}

TEST(OcclusionBufferTest, OrthographicCamerasAndBrokenMeshesHideNothing) {
  OcclusionBuffer ortho;
  const glm::mat4 vp = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.1f, 100.0f);
  ortho.begin(vp, kNear, 1.0f);
  ortho.add(square(5, -10), glm::mat4(1.0f), Material::Cull::DISABLED);
  EXPECT_FALSE(ortho.is_hidden(cube({0, 0, -20})));

  OcclusionBuffer ob;
  ob.begin(view_projection(), kNear, kAspect);
  MeshArrays broken = square(5, -10);
  broken.indices.push_back(99);  // a triangle reaching past the vertices
  broken.indices.push_back(0);
  broken.indices.push_back(1);
  ob.add(broken, glm::mat4(1.0f), Material::Cull::BACK);
  EXPECT_TRUE(ob.is_hidden(cube({0, 0, -20}))) << "the good triangles before it still count";
  MeshArrays lines = square(5, -30);
  lines.primitive = MeshArrays::Primitive::LINES;
  OcclusionBuffer only_lines;
  only_lines.begin(view_projection(), kNear, kAspect);
  only_lines.add(lines, glm::mat4(1.0f), Material::Cull::DISABLED);
  EXPECT_EQ(only_lines.triangles(), 0);
}

// Randomised walls and boxes: whenever a box is called hidden, every point sampled in it
// must lie behind the wall as seen from the eye (the segment from the eye crosses the wall).
TEST(OcclusionBufferTest, NothingCalledHiddenCanBeSeen) {
  Pcg32 rng(77);
  const glm::mat4 vp = view_projection();
  int hidden = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const float h = rng.randf_range(1.0f, 8.0f), wall_z = -rng.randf_range(2.0f, 30.0f);
    const Vector3 shift(rng.randf_range(-4, 4), rng.randf_range(-3, 3), 0);
    OcclusionBuffer ob;
    ob.begin(view_projection(), kNear, kAspect);
    ob.add(square(h, wall_z), glm::translate(glm::mat4(1.0f), shift), Material::Cull::BACK);
    for (int k = 0; k < 20; ++k) {
      const Vector3 center(rng.randf_range(-15, 15), rng.randf_range(-10, 10), wall_z - rng.randf_range(-2.0f, 40.0f));
      const AABB box = cube(center, rng.randf_range(0.2f, 4.0f));
      if (!ob.is_hidden(box)) continue;
      ++hidden;
      for (int s = 0; s < 125; ++s) {
        const Vector3 f(float(s % 5) / 4.0f, float(s / 5 % 5) / 4.0f, float(s / 25) / 4.0f);
        const Vector3 p = box.position + box.size * f;
        const glm::vec4 c = vp * glm::vec4(p, 1.0f);
        if (std::abs(c.x) > c.w || std::abs(c.y) > c.w) continue;  // off screen: seen by nobody
        ASSERT_LT(p.z, wall_z) << "a hidden box reaches in front of the wall";
        const Vector3 q = p * (wall_z / p.z);  // where the sight line meets the wall's plane
        ASSERT_LE(std::abs(q.x - shift.x), h + 1e-3f) << "seen past the wall's side, trial " << trial;
        ASSERT_LE(std::abs(q.y - shift.y), h + 1e-3f) << "seen past the wall's top or bottom, trial " << trial;
      }
    }
  }
  EXPECT_GT(hidden, 300) << "the walls hide a fair share of the boxes behind them";
}

}  // namespace
}  // namespace eng
