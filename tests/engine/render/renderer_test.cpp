// The renderer's gathering on the null backend (no GL): cameras, visibility, culling, point
// light lists, pass order, environment choice.
#include <gtest/gtest.h>

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/standard_materials.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_tree.h"

namespace eng {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = tree.add_service(Renderer::create_null());
    world = tree.root()->make_child<Node3D>("World");
    camera = world->make_child<Camera3D>("Cam");
    camera->set_position({0, 0, 10});
    camera->look_at({0, 0, 0});
    camera->make_current();
  }
  MeshInstance3D* add_box(const Vector3& at, std::shared_ptr<Material> mat = nullptr, Node* parent = nullptr) {
    auto* mi = (parent ? parent : world)->make_child<MeshInstance3D>(box, std::move(mat));
    mi->set_position(at);
    return mi;
  }
  const RenderFrame& frame() {
    tree.frame(1.0 / 60.0);
    return renderer->last_frame();
  }

  SceneTree tree;
  Renderer* renderer = nullptr;
  Node3D* world = nullptr;
  Camera3D* camera = nullptr;
  std::shared_ptr<Mesh> box = PrimitiveMesh::box({1, 1, 1});
};

TEST_F(RendererTest, HiddenSubtreesAndItemsOutsideTheViewAreNotDrawn) {
  add_box({0, 0, 0});
  add_box({0, 0, 20});   // behind the camera
  add_box({40, 0, 0});   // far to the side
  auto* group = world->make_child<Node3D>("Group");
  add_box({1, 0, 0}, nullptr, group);
  group->hide();
  const RenderFrame& f = frame();
  EXPECT_EQ(renderer->stats().items, 3);
  EXPECT_EQ(renderer->stats().items_in_view, 1);
  EXPECT_EQ(f.passes.size(), 1u);
  group->show();
  frame();
  EXPECT_EQ(renderer->stats().items_in_view, 2);
}

TEST_F(RendererTest, CurrentCameraAndFallback) {
  auto* other = world->make_child<Camera3D>("Other");
  EXPECT_TRUE(camera->is_current());
  other->make_current();
  EXPECT_TRUE(other->is_current());
  EXPECT_FALSE(camera->is_current());
  other->queue_free();
  frame();  // frees the camera; the next frame falls back to the first camera in the tree
  frame();
  EXPECT_EQ(renderer->current_camera(), camera);
  EXPECT_TRUE(renderer->last_frame().has_camera);

  // A camera made current before it enters the tree becomes current when it does.
  auto later = std::make_unique<Camera3D>("Later");
  later->make_current();
  Camera3D* raw = world->add_child(std::move(later));
  EXPECT_TRUE(raw->is_current());
}

TEST_F(RendererTest, NoCameraDrawsNothing) {
  camera->queue_free();
  add_box({0, 0, 0});
  frame();
  const RenderFrame& f = frame();
  EXPECT_FALSE(f.has_camera);
  EXPECT_TRUE(f.passes.empty());
}

TEST_F(RendererTest, EachItemGetsTheNearestPointLightsThatReachIt) {
  auto* near_box = add_box({0, 0, 0});
  add_box({3, 0, 0});
  (void)near_box;
  for (int i = 0; i < 10; ++i) {
    auto* l = world->make_child<OmniLight3D>();
    l->set_position({-0.5f - 0.2f * float(i), 0.0f, 0.0f});  // lights 0..9 ever further left
    l->range = 1.5f;
  }
  auto* off = world->make_child<OmniLight3D>();
  off->set_position({0, 0, 0});
  off->energy = 0.0f;  // switched off: gives no light and takes no slot
  const RenderFrame& f = frame();
  ASSERT_EQ(f.items.size(), 2u);
  EXPECT_EQ(f.omni_lights.size(), 10u);
  const auto& a = f.items[0];
  EXPECT_EQ(a.omni_count, RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM);
  for (int k = 0; k < a.omni_count; ++k) EXPECT_EQ(a.omni[std::size_t(k)], k) << "nearest first";
  EXPECT_EQ(f.items[1].omni_count, 0) << "out of every light's range";
}

TEST_F(RendererTest, NextPassFollowsItsBaseAndTransparentDrawsLastFarToNear) {
  auto outlined = StandardMaterials::lit(Color(1, 0, 0));
  outlined->next_pass = StandardMaterials::outline(Color(0, 0, 0), 0.02f);
  auto glass = StandardMaterials::water(Color(0.3f, 0.6f, 1.0f, 0.5f));
  add_box({0, 0, -5}, glass);
  add_box({0, 0, 2}, glass);
  add_box({1, 0, 0}, outlined);
  auto overlay = StandardMaterials::lines(true);
  add_box({-1, 0, 0}, overlay);
  const RenderFrame& f = frame();
  ASSERT_EQ(f.passes.size(), 5u);
  // Opaque first (the lit base before its outline), then the see-through lines (priority 100)
  // come after; transparent water far to near.
  std::vector<const Material*> order;
  for (const auto& p : f.passes) order.push_back(p.material);
  const auto base_at = std::find(order.begin(), order.end(), outlined.get()) - order.begin();
  const auto outline_at = std::find(order.begin(), order.end(), outlined->next_pass.get()) - order.begin();
  EXPECT_LT(base_at, outline_at);
  EXPECT_EQ(f.passes[3].material, glass.get());
  EXPECT_EQ(f.passes[4].material, glass.get());
  EXPECT_GT(f.items[f.passes[3].item].view_depth, f.items[f.passes[4].item].view_depth);
}

TEST_F(RendererTest, ABatchLitByAFewLightsHereAndThereTakesOnePassAndItsUnlitPartsAnother) {
  auto outlined = StandardMaterials::lit(Color(0.8f, 0.5f, 0.3f));
  outlined->next_pass = StandardMaterials::outline(Color(0, 0, 0), 0.02f);
  // A row of boxes in one batch cell, more than a part apart, three of them each under a
  // light of its own, two under none.
  for (int i = 0; i < 5; ++i) add_box({float(i) * 5.0f + 5.0f, 1, -20}, outlined)->set_static(true);
  for (int i : {0, 2, 4}) {
    auto* l = world->make_child<OmniLight3D>();
    l->set_position({float(i) * 5.0f + 5.0f, 2.5f, -20});
    l->range = 2.0f;
  }
  const RenderFrame& f = frame();
  // The batch draws with its own copies of the materials: told apart by their shaders.
  int lit_passes = 0, unlit_passes = 0, outline_passes = 0;
  for (const auto& p : f.passes) {
    if (!f.items[p.item].parts) continue;
    if (p.material->shader() == outlined->shader()) {
      (p.omni_count > 0 ? lit_passes : unlit_passes) += 1;
      if (p.omni_count > 0) {
        EXPECT_EQ(p.omni_count, 3) << "the three lights together";
      }
    }
    if (p.material->shader() == outlined->next_pass->shader()) ++outline_passes;
  }
  EXPECT_EQ(lit_passes, 1);
  EXPECT_EQ(unlit_passes, 1);
  EXPECT_EQ(outline_passes, 1) << "the outline takes no point lights: every part at once";
}

TEST_F(RendererTest, WorldEnvironmentNodeWinsOverTheRenderersOwn) {
  renderer->environment().fog_density = 0.5f;
  EXPECT_FLOAT_EQ(frame().environment.fog_density, 0.5f);
  auto* we = tree.root()->make_child<WorldEnvironment>();
  we->environment.fog_density = 0.0018f;
  EXPECT_FLOAT_EQ(frame().environment.fog_density, 0.0018f);
  we->queue_free();
  frame();
  EXPECT_FLOAT_EQ(frame().environment.fog_density, 0.5f);
}

TEST_F(RendererTest, DirectionalLightsAreCappedAndShadowCastersCounted) {
  for (int i = 0; i < 6; ++i) world->make_child<DirectionalLight3D>()->look_at({0, -1, -1});
  static_cast<DirectionalLight3D*>(world->find_child("DirectionalLight3D"))->shadow_enabled = true;
  add_box({0, 0, 0})->set_cast_shadow(false);
  add_box({1, 0, 0});
  const RenderFrame& f = frame();
  EXPECT_EQ(f.directional_lights.size(), std::size_t(RenderFrame::MAX_DIRECTIONAL_LIGHTS));
  EXPECT_NEAR(f.directional_lights[0].direction.y, -0.7071f, 1e-3f);
  EXPECT_EQ(renderer->stats().shadow_casters, 1);
}

TEST_F(RendererTest, OccludersHideWhatIsBehindThemFromWhereverTheCameraIs) {
  auto* wall = world->make_child<MeshInstance3D>(PrimitiveMesh::box({12, 12, 0.5f}), StandardMaterials::lit(Color(1, 1, 1)));
  wall->set_occluder(true);
  auto* behind = add_box({0, 0, -10});
  auto* before = add_box({0, 0, 5});
  auto in_view = [this](const MeshInstance3D* mi) {
    for (const auto& item : renderer->last_frame().items)
      if (item.mesh == mi->mesh().get() && item.world_aabb.has_point(mi->global_transform().origin)) return item.in_view;
    return false;
  };
  frame();
  EXPECT_TRUE(in_view(wall));
  EXPECT_TRUE(in_view(before));
  EXPECT_FALSE(in_view(behind));
  EXPECT_EQ(renderer->stats().occluded, 1);
  EXPECT_EQ(renderer->stats().items_in_view, 2);

  // From the other side the two swap; the wall itself is never hidden by its own buffer.
  camera->set_position({0, 0, -25});
  camera->look_at({0, 0, 0});
  frame();
  EXPECT_TRUE(in_view(behind));
  EXPECT_FALSE(in_view(before));
  EXPECT_TRUE(in_view(wall));

  // What draws without the depth test shows through (a name tag behind the wall).
  auto tag = StandardMaterials::lines(true);
  auto* tagged = world->make_child<MeshInstance3D>(PrimitiveMesh::box({0.5f, 0.5f, 0.5f}), tag);
  tagged->set_position({0, 0, 5});
  frame();
  EXPECT_TRUE(in_view(tagged));
  EXPECT_FALSE(in_view(before));

  // A transparent wall, or culling turned off, hides nothing.
  renderer->set_occlusion_culling(false);
  frame();
  EXPECT_EQ(renderer->stats().occluded, 0);
  renderer->set_occlusion_culling(true);
  wall->set_material(StandardMaterials::unshaded(Color(1, 1, 1, 0.5f)));
  frame();
  EXPECT_EQ(renderer->stats().occluded, 0);
  EXPECT_TRUE(in_view(before));
}

TEST_F(RendererTest, AStaticBatchDrawsOnlyItsPartsNotBehindAnOccluder) {
  // Small enough to be batched whole (a longer one is split into parts of its own).
  auto* wall = world->make_child<MeshInstance3D>(PrimitiveMesh::box({14, 14, 0.5f}), StandardMaterials::lit(Color(1, 1, 1)));
  wall->set_position({0, 0, 2});
  wall->set_occluder(true);
  wall->set_static(true);  // batched, and still an occluder
  // One batch of three boxes in two parts: one in front of the wall, two behind it.
  auto mat = StandardMaterials::unshaded(Color(1, 0, 0));
  for (const Vector3& at : {Vector3(1, 1, 5), Vector3(1, 1, 0.5f), Vector3(2, 1, 0.5f)}) add_box(at, mat)->set_static(true);
  const RenderFrame& f = frame();
  EXPECT_EQ(renderer->stats().occluded, 1);
  std::size_t drawn = 0;
  for (const RenderFrame::Pass& p : f.passes) {
    const RenderFrame::Item& item = f.items[p.item];
    if (!item.parts) drawn += item.mesh->element_count();
    for (std::uint32_t r = 0; r < p.range_count; ++r) drawn += f.ranges[p.first_range + r].count;
  }
  EXPECT_EQ(drawn, 2 * box->element_count()) << "the wall and the box in front of it";
}

TEST_F(RendererTest, ALongStaticMeshIsDrawnLitAndCastPieceByPiece) {
  // A path 200 m long, of many faces, from in front of the camera far off to its side; a
  // small light at the near end.
  auto wall = PrimitiveMesh::plane({200, 4}, 99, 1);
  auto* mi = world->make_child<MeshInstance3D>(wall, StandardMaterials::lit(Color(0.7f, 0.7f, 0.7f)));
  mi->set_position({100, -1, -5});
  mi->set_static(true);
  auto* l = world->make_child<OmniLight3D>();
  l->set_position({1, -0.5f, -5});
  l->range = 3.0f;
  const RenderFrame& f = frame();
  std::size_t lit = 0, unlit = 0;
  for (const RenderFrame::Pass& p : f.passes) {
    ASSERT_NE(f.items[p.item].parts, nullptr) << "the wall is in parts";
    std::size_t n = 0;
    for (std::uint32_t r = 0; r < p.range_count; ++r) n += f.ranges[p.first_range + r].count;
    (p.omni_count > 0 ? lit : unlit) += n;
  }
  EXPECT_GT(lit, 0u);
  EXPECT_LT(lit, wall->element_count() / 10) << "only the pieces the light reaches pay for it";
  EXPECT_LT(lit + unlit, wall->element_count() / 2) << "the end out of view is left out";
  // Its shadow casters are in pieces too, each box far smaller than the wall.
  for (const RenderFrame::Item& item : f.items)
    if (item.shadow_only && item.parts)
      for (const RenderFrame::Part& part : *item.parts) EXPECT_LT(part.aabb.longest_edge(), 40.0f);
}

TEST_F(RendererTest, AMovingPieceStandingStillIsBatchedUntilItMovesAgain) {
  auto mat = StandardMaterials::lit(Color(0.6f, 0.4f, 0.2f));
  MeshInstance3D* a = add_box({0, 0, 0}, mat);
  MeshInstance3D* b = add_box({2, 0, 0}, mat);
  // A shader moving its own vertices keeps its local frame: never batched.
  auto waving = std::make_shared<Material>(
      Shader::from_source("test/wave", "@vertex\nvoid main() { tez_vertex(a_position, a_normal, 0.1); }\n@fragment\nvoid main() {}\n"));
  add_box({-2, 0, 0}, waving);
  auto drawn_alone = [&](const MeshInstance3D* mi) {
    for (const auto& item : renderer->last_frame().items)
      if (!item.parts && item.mesh == mi->mesh().get() && glm::vec3(item.model[3]) == mi->global_position()) return true;
    return false;
  };
  const int rest = renderer->settings().rest_frames;
  ASSERT_GT(rest, 1);
  for (int i = 0; i < rest; ++i) frame();
  EXPECT_EQ(renderer->stats().static_members, 0);
  EXPECT_TRUE(drawn_alone(a));
  frame();
  EXPECT_EQ(renderer->stats().static_members, 2);
  EXPECT_FALSE(drawn_alone(a));
  EXPECT_FALSE(drawn_alone(b));
  EXPECT_EQ(renderer->stats().items, 4) << "one batch of the two boxes, their shadow and depth batches, the waving box alone";
  // The frame it moves it is drawn alone where it now is; the other stays batched.
  a->set_position({0, 1, 0});
  frame();
  EXPECT_TRUE(drawn_alone(a));
  EXPECT_EQ(renderer->stats().static_members, 1);
  // Hidden and shown again, a piece counts its stillness afresh.
  b->hide();
  frame();
  b->show();
  for (int i = 0; i < rest - 1; ++i) frame();
  EXPECT_TRUE(drawn_alone(b));
  frame();
  frame();
  EXPECT_EQ(renderer->stats().static_members, 2);
}

TEST_F(RendererTest, NullBackendHasNoPixels) {
  frame();
  Image img;
  std::string error;
  EXPECT_FALSE(renderer->read_back(img, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(renderer->read_back_png("/nonexistent/x.png"));
}

}  // namespace
}  // namespace eng
