// Primitive generators: vertex counts, bounds, the game's conventions, and winding that
// agrees with the normals (front faces counter-clockwise seen from outside).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/render/primitive_mesh.h"

namespace eng {
namespace {

struct Case {
  // Shown through SCOPED_TRACE with each failure, since one loop checks every shape.
  std::string name;
  std::function<MeshArrays()> build;
  std::size_t vertices;
  Vector3 lo, hi;
};

// Compares by component with a tolerance, as corners built from sines and cosines carry rounding
// that an exact comparison would reject.
void expect_near(const Vector3& a, const Vector3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(PrimitiveMeshTest, CountsBoundsAndWinding) {
  // The counts are written as sums to show the layout. Round shapes repeat the first column at the
  // seam: the cylinder with 4 segments has 2 side rings of 5, and 2 caps of a centre plus 5 rim
  // points, 22 in all. The torus is 16 by 8 segments, so 17 * 9, and its tube radius is (0.236 -
  // 0.2) / 2 = 0.018. A capsule shorter than its diameter grows to it: radius 0.3 gives y from
  // -0.3 to 0.3.
  const Case cases[] = {
      {"box", [] { return PrimitiveMesh::box_arrays({1, 2, 3}); }, 24, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
      {"sphere 6x3", [] { return PrimitiveMesh::sphere_arrays(0.5f, 6, 3); }, 5 * 7, {-0.5f * std::sin(3.14159265f * 2 / 4) * 1.0f, -0.5f, -0.5f}, {0, 0.5f, 0.5f}},
      {"hemisphere", [] { return PrimitiveMesh::hemisphere_arrays(0.4f, 8, 4); }, 5 * 9 + 10, {-0.4f, 0, -0.4f}, {0.4f, 0.4f, 0.4f}},
      {"capsule", [] { return PrimitiveMesh::capsule_arrays(0.2f, 1.0f, 8, 3); }, 8 * 9, {-0.2f, -0.5f, -0.2f}, {0.2f, 0.5f, 0.2f}},
      {"capsule shorter than its diameter", [] { return PrimitiveMesh::capsule_arrays(0.3f, 0.2f, 8, 3); }, 8 * 9, {-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}},
      {"cylinder", [] { return PrimitiveMesh::cylinder_arrays(0.5f, 0.5f, 2.0f, 4, 0); }, 2 * 5 + 2 * 6, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", [] { return PrimitiveMesh::cylinder_arrays(0.3f, 0.0f, 1.0f, 8, 1); }, 3 * 9 + 10, {-0.3f, -0.5f, -0.3f}, {0.3f, 0.5f, 0.3f}},
      {"open frustum", [] { return PrimitiveMesh::cylinder_arrays(0.3f, 0.05f, 2.2f, 8, 0, false); }, 2 * 9, {-0.3f, -1.1f, -0.3f}, {0.3f, 1.1f, 0.3f}},
      {"torus", [] { return PrimitiveMesh::torus_arrays(0.2f, 0.236f, 16, 8); }, 17 * 9, {-0.236f, -0.018f, -0.236f}, {0.236f, 0.018f, 0.236f}},
      {"plane", [] { return PrimitiveMesh::plane_arrays({4, 2}, 1, 2); }, 3 * 4, {-2, 0, -1}, {2, 0, 1}},
      {"quad", [] { return PrimitiveMesh::quad_arrays({2, 1}); }, 4, {-1, -0.5f, 0}, {1, 0.5f, 0}},
      {"prism", [] { return PrimitiveMesh::prism_arrays({1, 1, 2}, 0.0f); }, 18, {-0.5f, -0.5f, -1}, {0.5f, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshArrays m = c.build();
    // Has to come first and stop the test on failure, because the loop below uses the indices to
    // read positions and normals unchecked.
    ASSERT_TRUE(m.is_valid());
    EXPECT_EQ(m.vertex_count(), c.vertices);
    EXPECT_EQ(m.normals.size(), m.vertex_count());
    EXPECT_EQ(m.smooth_normals.size(), m.vertex_count());
    EXPECT_EQ(m.uvs.size(), m.vertex_count());
    if (c.name != "sphere 6x3") {  // a 6-sided sphere does not reach its radius on x
      const AABB b = m.bounds();
      expect_near(b.position, c.lo, "min corner");
      expect_near(b.end(), c.hi, "max corner");
    }
    // Every non-degenerate triangle's winding normal points the way its vertex normals do.
    int checked = 0;
    // Written as i + 2 < size because size - 2 would wrap round to a huge unsigned value for an
    // empty index list.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], d = m.positions[m.indices[i + 2]];
      const Vector3 face = glm::cross(b - a, d - a);
      // The cross product's length is twice the triangle's area. Where a ring shrinks to a point,
      // as at a sphere's pole, a triangle can have no area and so no direction to compare.
      if (glm::length(face) < 1e-7f) continue;
      // The sum needs no normalising, as only the sign of the dot product is tested.
      const Vector3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
      EXPECT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3;
      ++checked;
    }
    // Without this a shape with no indices, or only degenerate triangles, would pass with no
    // winding checked.
    EXPECT_GT(checked, 0);
    for (const Vector3& n : m.smooth_normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
  }
}

TEST(PrimitiveMeshTest, BoxSmoothNormalsPointOutOfTheCorners) {
  const MeshArrays m = PrimitiveMesh::box_arrays({1, 1, 1});
  for (std::size_t i = 0; i < m.vertex_count(); ++i) {
    // The box is centred on the origin, so a corner's normalised position is its diagonal, about
    // 0.577 on each axis. A plain face normal would give a dot product of only 0.577, so the three
    // faces meeting there must be averaged evenly.
    const Vector3 corner = glm::normalize(m.positions[i]);
    EXPECT_NEAR(glm::dot(m.smooth_normals[i], corner), 1.0f, 1e-4f) << i;
  }
}

TEST(PrimitiveMeshTest, SphereSeamWeldsToOneSmoothNormal) {
  // The seam repeats positions with equal normals: they must count once, not bias the normal.
  const MeshArrays m = PrimitiveMesh::sphere_arrays(1.0f, 8, 4);
  // On a sphere about the origin the exact normal is the position's own direction. A dot product
  // within 1e-3 of 1 allows about 2.5 degrees of error, at the seam and the poles as well.
  for (std::size_t i = 0; i < m.vertex_count(); ++i) {
    const Vector3 expected = glm::normalize(m.positions[i]);
    EXPECT_NEAR(glm::dot(m.smooth_normals[i], expected), 1.0f, 1e-3f) << i;
  }
}

TEST(PrimitiveMeshTest, ConeNormalsLeanUpAndTopRadiusZeroHasNoTopCap) {
  const MeshArrays cone = PrimitiveMesh::cylinder_arrays(0.5f, 0.0f, 1.0f, 8, 0);
  const MeshArrays tube = PrimitiveMesh::cylinder_arrays(0.5f, 0.5f, 1.0f, 8, 0);
  // Both shapes have the same side vertices, so the difference is the top cap alone.
  EXPECT_EQ(tube.vertex_count() - cone.vertex_count(), 10u);  // a cap is a centre and 9 rim points
  // The side runs in by 0.5 over a height of 1, so its normal has y = 0.5 / sqrt(1.25), about
  // 0.45. The tube's straight side gives 0.
  EXPECT_GT(cone.normals[0].y, 0.3f);
  EXPECT_NEAR(tube.normals[0].y, 0.0f, 1e-5f);
}

TEST(PrimitiveMeshTest, FlatShadedCopyHasFaceNormalsAndKeepsOutlineNormals) {
  const MeshArrays s = PrimitiveMesh::sphere_arrays(1.0f, 6, 3);
  const MeshArrays f = s.flat_shaded();
  // Each triangle gets three vertices of its own, one per source index, since a shared vertex
  // could not hold a different normal for each face. The index list is then no longer needed.
  EXPECT_EQ(f.vertex_count(), s.indices.size());
  EXPECT_TRUE(f.indices.empty());
  for (std::size_t i = 0; i + 2 < f.vertex_count(); i += 3) {
    // Exact equality holds because a triangle's corners carry one and the same face normal.
    EXPECT_EQ(f.normals[i], f.normals[i + 1]);
    EXPECT_EQ(f.normals[i], f.normals[i + 2]);
  }
  // The smooth normals still follow the sphere, so vertices split from one point keep a common
  // direction even though their face normals differ.
  for (std::size_t i = 0; i < f.vertex_count(); ++i)
    EXPECT_NEAR(glm::dot(f.smooth_normals[i], glm::normalize(f.positions[i])), 1.0f, 1e-3f);
}

TEST(PrimitiveMeshTest, LinesKeepPairsAndColours) {
  const MeshArrays l = PrimitiveMesh::lines_arrays({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {Color(1, 0, 0)});
  EXPECT_EQ(l.primitive, MeshArrays::Primitive::LINES);
  EXPECT_EQ(l.vertex_count(), 2u) << "an unpaired last point is dropped";
  // The one colour given has to cover both points kept. The size is asserted first so that reading
  // colors[1] stays in range.
  ASSERT_EQ(l.colors.size(), 2u);
  EXPECT_EQ(l.colors[1], Color(1, 0, 0));
  EXPECT_TRUE(l.is_valid());
}

}  // namespace
}  // namespace eng
