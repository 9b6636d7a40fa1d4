// Multimeshes: the pool's counts and bounds, and instanced drawing in colour where the
// instances are, in one draw call.
#include <gtest/gtest.h>

#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "tests/support/gl_test_scene.h"

namespace eng {
namespace {

TEST(MultiMeshTest, CountsBoundsAndOutOfRangeInstances) {
  auto mm = MultiMesh::make(PrimitiveMesh::box({1, 1, 1}), 3);
  EXPECT_EQ(mm->drawn_instance_count(), 3);
  mm->set_instance_transform(0, Transform3D(Vector3(-5, 0, 0)));
  mm->set_instance_transform(1, Transform3D(Vector3(0, 2, 0)));
  mm->set_instance_transform(2, Transform3D(Vector3(7, 0, 0)));
  mm->set_instance_transform(3, Transform3D(Vector3(100, 0, 0)));  // ignored
  mm->set_instance_color(-1, Color(1, 0, 0));                      // ignored
  EXPECT_EQ(mm->instance_count(), 3);
  EXPECT_EQ(mm->instance_color(5), Color(1, 1, 1, 1));
  EXPECT_EQ(mm->aabb(), AABB::from_min_max({-5.5f, -0.5f, -0.5f}, {7.5f, 2.5f, 0.5f}));
  // Only the drawn instances count toward the bounds.
  mm->set_visible_instance_count(2);
  EXPECT_EQ(mm->drawn_instance_count(), 2);
  EXPECT_EQ(mm->aabb(), AABB::from_min_max({-5.5f, -0.5f, -0.5f}, {0.5f, 2.5f, 0.5f}));
  mm->set_visible_instance_count(10);
  EXPECT_EQ(mm->drawn_instance_count(), 3);
  // A fixed box wins and is not recomputed.
  mm->set_custom_aabb(AABB({-100, -100, -100}, {200, 200, 200}));
  mm->set_instance_transform(0, Transform3D(Vector3(-500, 0, 0)));
  EXPECT_EQ(mm->aabb().position, Vector3(-100, -100, -100));
  mm->clear_custom_aabb();
  EXPECT_FLOAT_EQ(mm->aabb().position.x, -500.5f);
  // Shrinking keeps the first instances.
  mm->set_instance_count(1);
  EXPECT_EQ(mm->instance_transform(0).origin, Vector3(-500, 0, 0));
  EXPECT_EQ(mm->drawn_instance_count(), 1);
}

TEST(MultiMeshTest, NullRendererCullsByTheWholePoolAndSkipsEmptyOnes) {
  SceneTree tree;
  Renderer* r = tree.add_service(Renderer::create_null());
  auto* cam = tree.root()->make_child<Camera3D>();
  cam->set_position({0, 0, 10});
  cam->make_current();
  auto mm = MultiMesh::make(PrimitiveMesh::box({1, 1, 1}), 2);
  mm->set_instance_transform(0, Transform3D(Vector3(0, 0, 50)));  // behind the camera
  mm->set_instance_transform(1, Transform3D(Vector3(0, 0, 0)));
  auto* node = tree.root()->make_child<MultiMeshInstance3D>(mm, StandardMaterials::unshaded(Color(1, 1, 1)));
  tree.frame(0.016);
  EXPECT_EQ(r->stats().items_in_view, 1);
  EXPECT_EQ(r->stats().draw_calls, 1);
  mm->set_visible_instance_count(1);  // only the one behind
  tree.frame(0.016);
  EXPECT_EQ(r->stats().items_in_view, 0);
  mm->set_visible_instance_count(0);
  tree.frame(0.016);
  EXPECT_EQ(r->stats().items, 0);
  node->hide();
  mm->set_visible_instance_count(-1);
  tree.frame(0.016);
  EXPECT_EQ(r->stats().items, 0);
}

class MultiMeshGlTest : public GlTestScene {};

TEST_F(MultiMeshGlTest, InstancesDrawInTheirColoursWhereTheyAreInOneCall) {
  renderer->environment().clear_color = Color(0, 0, 0);
  Camera3D* cam = add_camera(world, Vector3(0, 0, 8), Vector3(0, 0, 0));
  const Vector3 at[4] = {{-2.4f, 0, 0}, {0, 0, 0}, {2.4f, 0, 0}, {0, 1.8f, 0}};
  const Color colors[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  auto mm = MultiMesh::make(PrimitiveMesh::box({1, 1, 1}), 4);
  for (int i = 0; i < 4; ++i) {
    mm->set_instance_transform(i, Transform3D(Basis::from_scale(Vector3(1.2f)), at[i]));
    mm->set_instance_color(i, colors[i]);
  }
  mm->set_visible_instance_count(3);  // the yellow one stays hidden
  auto* node = world->make_child<MultiMeshInstance3D>(mm, StandardMaterials::unshaded(Color(1, 1, 1)));
  node->set_position({0, -0.5f, 0});  // the node's transform applies to every instance
  Image img = draw("render_multimesh.png");
  EXPECT_EQ(renderer->stats().draw_calls, 1);
  const Vector2 size{float(width), float(height)};
  for (int i = 0; i < 4; ++i) {
    const Vector2 px = cam->unproject_position(at[i] + Vector3(0, -0.5f, 0), size);
    const Color c = img.pixel(int(px.x), int(px.y));
    if (i == 3) {
      EXPECT_LT(c.r + c.g + c.b, 0.1f) << "hidden instance drawn";
      continue;
    }
    EXPECT_NEAR(c.r, colors[i].r, 0.05f) << i;
    EXPECT_NEAR(c.g, colors[i].g, 0.05f) << i;
    EXPECT_NEAR(c.b, colors[i].b, 0.05f) << i;
  }
  // Revealing one more re-uploads the pool and shows it.
  mm->set_visible_instance_count(4);
  img = draw();
  const Vector2 px = cam->unproject_position(at[3] + Vector3(0, -0.5f, 0), size);
  const Color c = img.pixel(int(px.x), int(px.y));
  EXPECT_GT(c.r, 0.9f);
  EXPECT_GT(c.g, 0.9f);
  EXPECT_LT(c.b, 0.1f);
}

}  // namespace
}  // namespace eng
