// Mesh resources without any GL context: arrays, validation, versions, bounds.
#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "engine/render/primitive_mesh.h"

namespace eng {
namespace {

TEST(MeshTest, InvalidArraysAreRefusedAndTheOldOnesKept) {
  // The version and vertex count are read again after all three refusals, so a refused call must
  // leave the box's 24 vertices and its version untouched, not half replaced.
  auto mesh = PrimitiveMesh::box({1, 1, 1});
  const std::uint64_t v = mesh->version();
  MeshArrays bad;
  bad.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  bad.indices = {0, 1, 3};  // out of range
  EXPECT_FALSE(mesh->set_arrays(bad));
  // A quad has 4 vertices, so 2 colours cover only part of it. A colour array that is present has
  // to match the vertex count.
  MeshArrays short_colours = PrimitiveMesh::quad_arrays({1, 1});
  short_colours.colors.resize(2);
  EXPECT_FALSE(mesh->set_arrays(short_colours));
  MeshArrays odd;
  odd.positions = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(mesh->set_arrays(odd)) << "two vertices are no triangle";
  EXPECT_EQ(mesh->version(), v);
  EXPECT_EQ(mesh->vertex_count(), 24u);
}

TEST(MeshTest, SettingArraysBumpsVersionAndBoundsAndFillsNormals) {
  Mesh mesh;
  EXPECT_TRUE(mesh.is_empty());
  MeshArrays tri;
  // Wound so that the face points up: (2, 0, 0) x (0, 0, -3) = (0, 6, 0), which normalises to +y.
  // No normals are given, so set_arrays has to derive them.
  tri.positions = {{0, 0, 0}, {2, 0, 0}, {0, 0, -3}};
  const std::uint64_t v = mesh.version();
  ASSERT_TRUE(mesh.set_arrays(tri));
  EXPECT_GT(mesh.version(), v);
  EXPECT_EQ(mesh.aabb(), AABB::from_min_max({0, 0, -3}, {2, 0, 0}));
  ASSERT_EQ(mesh.arrays().normals.size(), 3u);
  EXPECT_NEAR(mesh.arrays().normals[0].y, 1.0f, 1e-6f);
  EXPECT_EQ(mesh.arrays().smooth_normals.size(), 3u);
}

TEST(MeshTest, CustomBoundsStayWhileArraysChange) {
  auto mesh = PrimitiveMesh::sphere(1.0f, 8, 4);
  const AABB big = AABB::from_min_max({-1000, -1000, -1000}, {1000, 1000, 1000});
  mesh->set_custom_aabb(big);
  mesh->set_arrays(PrimitiveMesh::box_arrays({1, 1, 1}));
  EXPECT_EQ(mesh->aabb(), big);
  // Clearing falls back to the bounds of the arrays held now, the unit box, not those of the
  // sphere the mesh began with.
  mesh->clear_custom_aabb();
  EXPECT_EQ(mesh->aabb().size, Vector3(1, 1, 1));
}

TEST(MeshTest, AppendMergesTransformedArrays) {
  MeshArrays a = PrimitiveMesh::box_arrays({1, 1, 1});
  // The second box is moved before merging and spans x 2.5 to 3.5, hence the joint maximum of 3.5.
  a.append(PrimitiveMesh::box_arrays({1, 1, 1}), Transform3D(Vector3(3, 0, 0)));
  EXPECT_TRUE(a.is_valid());
  EXPECT_EQ(a.vertex_count(), 48u);
  EXPECT_EQ(a.bounds(), AABB::from_min_max({-0.5f, -0.5f, -0.5f}, {3.5f, 0.5f, 0.5f}));
}

TEST(AabbTest, TransformedAndSphereTests) {
  const AABB box = AABB::from_min_max({-1, -1, -1}, {1, 1, 1});
  // An eighth of a turn about y brings a corner to cos 45 + sin 45 = sqrt 2 along x, so the
  // enclosing box grows from 2 to about 2.83.
  const AABB turned = box.transformed(Transform3D(Basis(Vector3(0, 1, 0), 0.78539816f), Vector3(5, 0, 0)));
  EXPECT_NEAR(turned.size.x, 2.0f * std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(turned.center().x, 5.0f, 1e-5f);
  // The nearest face is at x = 1, 1.5 from the centre, so radius 1.6 reaches it and 1.4 does not.
  EXPECT_TRUE(box.intersects_sphere({2.5f, 0, 0}, 1.6f));
  EXPECT_FALSE(box.intersects_sphere({2.5f, 0, 0}, 1.4f));
  EXPECT_FALSE(box.intersects_sphere({2, 2, 2}, 1.7f)) << "corner distance is sqrt 3";
}

}  // namespace
}  // namespace eng
