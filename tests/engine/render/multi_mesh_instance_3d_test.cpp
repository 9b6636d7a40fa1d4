// Multimeshes: the pool's counts and bounds, and instanced drawing in colour where the
// instances are, in one draw call.
#include <gtest/gtest.h>

#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/omni_light_3d.h"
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

TEST(MultiMeshTest, AViewDrawsOnlyTheInstancesInItAndLargeEnoughToSee) {
  SceneTree tree;
  Renderer* r = tree.add_service(Renderer::create_null());
  auto* cam = tree.root()->make_child<Camera3D>();
  cam->set_position({0, 0, 10});
  cam->look_at({0, 0, 0});
  cam->make_current();
  // 0 and 1 in view, 2 behind the camera, 3 a speck far off in view, 4 in view but hidden.
  const Transform3D at[5] = {Transform3D(Vector3(-1, 0, 0)), Transform3D(Vector3(1, 0, 0)), Transform3D(Vector3(0, 0, 30)),
                             Transform3D(Basis::from_scale(Vector3(0.01f)), Vector3(0, 0, -900)),
                             Transform3D(Basis::from_scale(Vector3(0.0001f)), Vector3(0, 0, -5))};
  auto mm = MultiMesh::make(PrimitiveMesh::box({1, 1, 1}));
  mm->set_instances({at[0], at[1], at[2], at[3], at[4]});
  tree.root()->make_child<MultiMeshInstance3D>(mm, StandardMaterials::lit(Color(1, 1, 1)));
  // A light by the instance behind the camera, another by one in view.
  auto* behind = tree.root()->make_child<OmniLight3D>();
  behind->set_position({0, 0, 31});
  behind->range = 2.0f;
  tree.frame(0.016);
  const RenderFrame& f = r->last_frame();
  ASSERT_EQ(f.items.size(), 1u);
  const RenderFrame::Item& item = f.items[0];
  ASSERT_FALSE(item.all_instances);
  ASSERT_EQ(item.instance_count, 2u);
  EXPECT_EQ(f.instances[item.first_instance], 0u);
  EXPECT_EQ(f.instances[item.first_instance + 1], 1u);
  EXPECT_EQ(item.omni_count, 0) << "no light reaches an instance drawn";
  auto* near = tree.root()->make_child<OmniLight3D>();
  near->set_position({1, 1, 0});
  near->range = 2.0f;
  tree.frame(0.016);
  EXPECT_EQ(r->last_frame().items[0].omni_count, 1);
  // All of them in view: the pool is drawn whole; none of them: not at all.
  mm->set_instances({at[0], at[1]});
  tree.frame(0.016);
  EXPECT_TRUE(r->last_frame().items[0].all_instances);
  mm->set_instances({at[2], at[3]});
  tree.frame(0.016);
  EXPECT_EQ(r->stats().items_in_view, 0);
  EXPECT_EQ(r->stats().draw_calls, 0);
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

TEST_F(MultiMeshGlTest, APoolPartlyInViewDrawsThoseInItAndCastsTheShadowsThatFallThere) {
  renderer->environment().clear_color = Color(0, 0, 0);
  add_sun();
  Camera3D* cam = add_camera(world, Vector3(0, 6, 6), Vector3(0, 0, 0));
  add_mesh(PrimitiveMesh::plane(Vector2(20, 20)), StandardMaterials::lit(Color(0.8f, 0.8f, 0.8f)), Vector3(0, 0, 0));
  // One box over the ground in view, the others far behind the camera and off to the side.
  auto box = PrimitiveMesh::box({1, 1, 1});
  auto mm = MultiMesh::make(box);
  mm->set_instances({Transform3D(Vector3(2.5f, 1.5f, 0)), Transform3D(Vector3(0, 1.5f, 400)), Transform3D(Vector3(300, 1.5f, 0))},
                    {Color(0.2f, 0.4f, 1.0f), Color(1, 0, 0), Color(1, 0, 0)});
  world->make_child<MultiMeshInstance3D>(mm, StandardMaterials::lit(Color(1, 1, 1)));
  Image img = draw("render_multimesh_culled.png");
  const Vector2 size{float(width), float(height)};
  const Color c = img.pixel(int(cam->unproject_position(Vector3(2.5f, 2.0f, 0.5f), size).x),
                            int(cam->unproject_position(Vector3(2.5f, 2.0f, 0.5f), size).y));
  EXPECT_GT(c.b, c.r) << "the blue box in view";
  const Vector2 under = cam->unproject_position(Vector3(2.5f, 0.0f, 0.22f), size);
  const Vector2 open = cam->unproject_position(Vector3(-2.5f, 0.0f, 0.22f), size);
  auto brightness = [](const Color& p) { return (p.r + p.g + p.b) / 3.0f; };
  EXPECT_LT(brightness(img.average(int(under.x) - 1, int(under.y) - 1, 3, 3)),
            0.6f * brightness(img.average(int(open.x) - 1, int(open.y) - 1, 3, 3)))
      << "the box's shadow, cast without the far ones";
  // The plane's elements and one box's: the far ones are drawn neither for the camera nor
  // into the split around it.
  const auto one_of_each = std::int64_t(PrimitiveMesh::plane(Vector2(20, 20))->element_count() + box->element_count());
  EXPECT_EQ(renderer->stats().elements, one_of_each);
  EXPECT_GT(renderer->stats().shadow_elements, 0);
  EXPECT_LT(renderer->stats().shadow_elements, 3 * std::int64_t(box->element_count()))
      << "no split takes all three boxes";
}

}  // namespace
}  // namespace eng
