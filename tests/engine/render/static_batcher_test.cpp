// Static batching: static instances merge by material and grid cell, rebuild when a member
// changes, and draw the same picture as the unbatched scene in far fewer calls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/directional_light_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "tests/support/gl_test_scene.h"

namespace eng {
namespace {

class StaticBatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Renderer::Settings s;
    s.static_cell_size = 32.0f;
    s.static_shadow_cell_size = 32.0f;
    s.static_merge_colors = false;
    renderer = tree.add_service(Renderer::create_null(s));
    world = tree.root()->make_child<Node3D>("World");
    auto* cam = world->make_child<Camera3D>();
    cam->set_position({0, 5, 30});
    cam->look_at({0, 0, 0});
    cam->make_current();
  }
  MeshInstance3D* add_static(const Vector3& at, std::shared_ptr<Material> mat) {
    auto* mi = world->make_child<MeshInstance3D>(box, std::move(mat));
    mi->set_position(at);
    mi->set_static(true);
    return mi;
  }
  const StaticBatcher& batcher() { return renderer->static_batcher(); }

  SceneTree tree;
  Renderer* renderer = nullptr;
  Node3D* world = nullptr;
  std::shared_ptr<Mesh> box = PrimitiveMesh::box({1, 1, 1});
  std::shared_ptr<Material> red = StandardMaterials::lit(Color(1, 0, 0));
  std::shared_ptr<Material> blue = StandardMaterials::lit(Color(0, 0, 1));
};

TEST_F(StaticBatcherTest, MergesByMaterialAndCellAndRebuildsOnlyWhatChanged) {
  std::vector<MeshInstance3D*> boxes;
  for (int i = 0; i < 100; ++i) boxes.push_back(add_static(Vector3(float(i % 10) + 1.0f, 1, float(i / 10) + 1.0f), i % 2 ? red : blue));
  tree.frame(0.016);
  // Two material batches, one of shadow casters and one of depth, all in one cell.
  EXPECT_EQ(batcher().member_count(), 100);
  EXPECT_EQ(batcher().batch_count(), 4);
  EXPECT_EQ(renderer->stats().draw_calls, 2);
  EXPECT_EQ(renderer->last_frame().items.size(), 4u);
  tree.frame(0.016);
  EXPECT_EQ(batcher().rebuilt_last_frame(), 0) << "nothing changed";

  struct Case {
    const char* what;
    std::function<void()> change;
    int rebuilt;
    int members;
  };
  MeshInstance3D* victim = boxes[3];  // red
  const Case cases[] = {
      // Each with the depth batch: every member is in it.
      {"move", [&] { victim->set_position(victim->position() + Vector3(0, 0.5f, 0)); }, 3, 100},
      {"recolour", [&] { victim->set_instance_color(Color(0.5f, 0.5f, 0.5f)); }, 3, 100},
      {"no shadow", [&] { victim->set_cast_shadow(false); }, 3, 100},
      {"other material", [&] { victim->set_material(blue); }, 3, 100},  // leaves red, joins blue
      {"hide", [&] { victim->hide(); }, 2, 99},                        // blue batch; shadows were off
      {"show", [&] { victim->show(); }, 2, 100},
      {"unique copy", [&] { victim->set_material(blue->duplicate()); }, 2, 99},  // drawn alone
      {"free", [&] { world->remove_child(boxes[4]); }, 3, 98},          // blue batch and shadows
  };
  for (const Case& c : cases) {
    c.change();
    tree.frame(0.016);
    EXPECT_EQ(batcher().rebuilt_last_frame(), c.rebuilt) << c.what;
    EXPECT_EQ(batcher().member_count(), c.members) << c.what;
  }
  // The unique one is an item of its own: three passes now.
  EXPECT_EQ(renderer->stats().draw_calls, 3);
}

TEST_F(StaticBatcherTest, CellsKeepCullingAndSomeThingsAreNeverBatched) {
  for (int i = 0; i < 20; ++i) add_static(Vector3(float(i) * 0.5f, 0, 0), red);
  for (int i = 0; i < 20; ++i) add_static(Vector3(float(i) * 0.5f, 0, 200), red);  // behind the camera
  auto water = StandardMaterials::water(Color(0, 0, 1, 0.5f));
  add_static(Vector3(0, 0, 0), water);
  auto dynamic = Mesh::make(PrimitiveMesh::box_arrays({1, 1, 1}), true);
  world->make_child<MeshInstance3D>(dynamic, red)->set_static(true);
  auto* lines = world->make_child<MeshInstance3D>(
      Mesh::make(PrimitiveMesh::lines_arrays({{0, 0, 0}, {1, 1, 1}})), StandardMaterials::lines(false));
  lines->set_static(true);
  tree.frame(0.016);
  EXPECT_EQ(batcher().member_count(), 40);
  // Red in two cells, and two shadow and two depth batches.
  EXPECT_EQ(batcher().batch_count(), 6);
  // In view: the near red batch, the water, the dynamic box, the lines.
  EXPECT_EQ(renderer->stats().draw_calls, 4);
  renderer->set_static_batching(false);
  tree.frame(0.016);
  EXPECT_EQ(batcher().member_count(), 0);
  EXPECT_EQ(renderer->stats().draw_calls, 23);
}

// The elements a pass draws: its ranges, or the whole mesh.
std::uint32_t drawn_elements(const RenderFrame& f, const RenderFrame::Pass& p) {
  if (p.range_count == 0) return std::uint32_t(f.items[p.item].mesh->element_count());
  std::uint32_t n = 0;
  for (std::uint32_t r = 0; r < p.range_count; ++r) n += f.ranges[p.first_range + r].count;
  return n;
}

TEST_F(StaticBatcherTest, ABatchDrawsOnlyItsPartsInViewAndItsOutlineOnlyWithinReach) {
  auto outlined = StandardMaterials::lit(Color(1, 0, 0));
  outlined->next_pass = StandardMaterials::outline(Color(0, 0, 0), 0.03f);
  outlined->next_pass->max_distance = 10.0f;
  // One 32 m cell, three 8 m parts: near the camera (about 7 m), far (about 26 m), and off
  // to the side out of view.
  const Vector3 spots[6] = {{1, 1, 24}, {2, 1, 24}, {1, 1, 4}, {2, 1, 4}, {28, 1, 28}, {29, 1, 28}};
  for (const Vector3& at : spots) add_static(at, outlined);
  tree.frame(0.016);
  const RenderFrame& f = renderer->last_frame();
  const std::uint32_t per_box = std::uint32_t(box->element_count());
  const RenderFrame::Pass* base = nullptr;
  const RenderFrame::Pass* outline = nullptr;
  // The batches draw with their own copies of the materials: told apart by their shaders.
  for (const RenderFrame::Pass& p : f.passes) {
    if (p.material->shader() == outlined->shader()) base = &p;
    if (p.material->shader() == outlined->next_pass->shader()) outline = &p;
  }
  ASSERT_NE(base, nullptr);
  ASSERT_NE(outline, nullptr);
  ASSERT_NE(f.items[base->item].parts, nullptr);
  EXPECT_EQ(f.items[base->item].parts->size(), 3u);
  EXPECT_EQ(drawn_elements(f, *base), 4 * per_box) << "the boxes out of view are left out";
  EXPECT_EQ(drawn_elements(f, *outline), 2 * per_box) << "only the near boxes are outlined";
  EXPECT_EQ(renderer->stats().draw_calls, 2) << "each pass one call, whatever its parts";
  // Every range lies inside the batch's elements.
  for (const RenderFrame::Range& r : f.ranges) EXPECT_LE(r.first + r.count, f.items[base->item].mesh->element_count());

  // Turned toward the side boxes, those are what is drawn.
  auto* cam = renderer->current_camera();
  cam->set_position({20, 3, 28});
  cam->look_at({28.5f, 1, 28});
  tree.frame(0.016);
  for (const RenderFrame::Pass& p : renderer->last_frame().passes)
    if (p.material->shader() == outlined->shader() || p.material->shader() == outlined->next_pass->shader()) {
      EXPECT_EQ(drawn_elements(renderer->last_frame(), p), 2 * per_box);
    }
}

TEST_F(StaticBatcherTest, LooksOfACellShareOneOutlinePassAndOneDepthPass) {
  // Two looks that differ beyond their colour, with the same outline.
  auto lit = StandardMaterials::lit(Color(1, 0, 0));
  auto flat = StandardMaterials::unshaded(Color(0, 1, 0));
  for (const auto& m : {lit, flat}) m->next_pass = StandardMaterials::outline(Color(0, 0, 0), 0.03f);
  for (int i = 0; i < 6; ++i) add_static(Vector3(float(i) + 1.0f, 1, 4), i % 2 ? lit : flat);
  tree.frame(0.016);
  const RenderFrame& f = renderer->last_frame();
  int bases = 0, outlines = 0;
  for (const RenderFrame::Pass& p : f.passes) {
    if (p.material->shader() == lit->shader() || p.material->shader() == flat->shader()) ++bases;
    if (p.material->shader() == lit->next_pass->shader()) ++outlines;
  }
  EXPECT_EQ(bases, 2);
  EXPECT_EQ(outlines, 1) << "one outline pass for both looks";
  ASSERT_EQ(f.depth_passes.size(), 1u) << "one depth pass for the cell";
  EXPECT_EQ(f.items[f.depth_passes[0].item].mesh->element_count(), 6 * box->element_count());
  // Every outline is drawn after every first pass.
  std::size_t last_base = 0, first_outline = f.passes.size();
  for (std::size_t i = 0; i < f.passes.size(); ++i) {
    if (f.passes[i].material->shader() == lit->next_pass->shader()) first_outline = std::min(first_outline, i);
    else last_base = i;
  }
  EXPECT_LT(last_base, first_outline);
}

TEST_F(StaticBatcherTest, ACellsShadowCastersAreLaidOutInPartsLargeOnesFirst) {
  // In one 32 m shadow cell: pebbles and slabs mixed over two 8 m parts.
  auto slab = PrimitiveMesh::box({3, 0.5f, 2});
  auto pebble = PrimitiveMesh::box({0.5f, 0.5f, 0.5f});
  const Vector3 spots[4] = {{1, 1, 4}, {1, 1, 20}, {2, 1, 4}, {2, 1, 20}};
  for (int i = 0; i < 4; ++i) {
    auto* small = world->make_child<MeshInstance3D>(pebble, red);
    small->set_position(spots[i]);
    small->set_static(true);
    auto* big = world->make_child<MeshInstance3D>(slab, red);
    big->set_position(spots[i] + Vector3(0, 2, 0));
    big->set_static(true);
  }
  tree.frame(0.016);
  const RenderFrame::Item* casters = nullptr;
  for (const RenderFrame::Item& item : renderer->last_frame().items)
    if (item.shadow_only) casters = &item;
  ASSERT_NE(casters, nullptr);
  ASSERT_NE(casters->parts, nullptr);
  const std::vector<RenderFrame::Part>& parts = *casters->parts;
  ASSERT_EQ(parts.size(), 4u) << "two parts of slabs, then two of pebbles";
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].first, next) << "the parts cover the elements in order, without gaps";
    next = parts[i].first + parts[i].count;
    EXPECT_NEAR(parts[i].size, i < 2 ? 3.0f : 0.5f, 1e-3f);
    EXPECT_GT(parts[i].count, 0u);
  }
  EXPECT_EQ(next, casters->mesh->element_count());
  // Each part's bounds hold its members: the slabs' parts reach up to their tops.
  EXPECT_NEAR(parts[0].aabb.end().y, 3.25f, 1e-3f);
  EXPECT_NEAR(parts[3].aabb.end().y, 1.25f, 1e-3f);
}

TEST_F(StaticBatcherTest, ABatchsPartsAreLitOnlyByTheLightsThatReachThem) {
  // One cell, two parts (boxes at z 4 and at z 24); a short-range light by those at z 4.
  const Vector3 spots[4] = {{1, 1, 24}, {2, 1, 24}, {1, 1, 4}, {2, 1, 4}};
  for (const Vector3& at : spots) add_static(at, red);
  auto* lamp = world->make_child<OmniLight3D>();
  lamp->set_position({1.5f, 2, 4});
  lamp->range = 3.0f;
  tree.frame(0.016);
  const RenderFrame& f = renderer->last_frame();
  const std::uint32_t per_box = std::uint32_t(box->element_count());
  int lit = 0, unlit = 0;
  for (const RenderFrame::Pass& p : f.passes) {
    if (p.material->shader() != red->shader()) continue;
    EXPECT_EQ(drawn_elements(f, p), 2 * per_box) << "each pair of boxes in a pass of its own";
    if (p.omni_count == 1 && p.omni[0] == 0) ++lit;
    else if (p.omni_count == 0) ++unlit;
  }
  EXPECT_EQ(lit, 1) << "the boxes by the lamp";
  EXPECT_EQ(unlit, 1) << "the boxes out of its reach run no light";
  EXPECT_EQ(renderer->stats().draw_calls, 2);
}

TEST(StaticBatcherMergeTest, MaterialsThatDifferOnlyInAlbedoShareABatch) {
  SceneTree tree;
  Renderer::Settings s;
  s.static_cell_size = 32.0f;
  s.static_shadow_cell_size = 32.0f;
  Renderer* renderer = tree.add_service(Renderer::create_null(s));
  auto* world = tree.root()->make_child<Node3D>("World");
  auto* cam = world->make_child<Camera3D>();
  cam->set_position({0, 5, 30});
  cam->look_at({0, 0, 0});
  cam->make_current();
  auto box = PrimitiveMesh::box({1, 1, 1});
  auto outlined = [](const Color& c, float width) {
    auto m = StandardMaterials::lit(c);
    m->next_pass = StandardMaterials::outline(Color(0, 0, 0), width);
    return m;
  };
  // Two plain colours, two outlined colours with equal outlines, one outline of another
  // width, an unshaded one and a half-transparent albedo alpha (opaque blend): three looks
  // of first passes (the lit colours together, their outlines batched apart), two outlines.
  const std::shared_ptr<Material> mats[] = {StandardMaterials::lit(Color(1, 0, 0)),
                                            StandardMaterials::lit(Color(0, 0, 1)),
                                            outlined(Color(0, 1, 0), 0.03f),
                                            outlined(Color(1, 1, 0), 0.03f),
                                            outlined(Color(1, 1, 0), 0.05f),
                                            StandardMaterials::unshaded(Color(1, 0, 0)),
                                            StandardMaterials::lit(Color(1, 0, 0, 0.5f))};
  mats[6]->blend = Material::Blend::OPAQUE;
  std::vector<MeshInstance3D*> nodes;
  for (int i = 0; i < 70; ++i) {
    auto* mi = world->make_child<MeshInstance3D>(box, mats[i % 7]);
    mi->set_position(Vector3(float(i % 10) + 1.0f, 1, float(i / 10) + 1.0f));
    mi->set_static(true);
    nodes.push_back(mi);
  }
  tree.frame(0.016);
  const StaticBatcher& b = renderer->static_batcher();
  EXPECT_EQ(b.batch_count(), 3 + 2 + 2) << "three looks, two outlines, the shadow casters and the depth";
  EXPECT_EQ(renderer->stats().draw_calls, 3 + 2);
  tree.frame(0.016);
  EXPECT_EQ(b.rebuilt_last_frame(), 0);
  // A new albedo on a shared material is baked again: its look's batch is rebuilt.
  mats[1]->set_param("albedo", Color(0, 1, 1));
  tree.frame(0.016);
  EXPECT_EQ(b.rebuilt_last_frame(), 3) << "its batch, the shadow casters and the depth";
  EXPECT_EQ(b.batch_count(), 7);
  // Another outline width on a shared next pass moves its boxes to that outline's batch.
  mats[3]->next_pass = StandardMaterials::outline(Color(0, 0, 0), 0.05f);
  tree.frame(0.016);
  EXPECT_EQ(b.batch_count(), 7) << "joins the 5 cm outline's batch";
  EXPECT_EQ(renderer->stats().draw_calls, 3 + 2);
  // Off: one batch per material object again.
  renderer->set_static_batching(false);
  tree.frame(0.016);
  EXPECT_EQ(renderer->stats().draw_calls, 70 + 30);
}

class StaticBatcherGlTest : public GlTestScene {};

TEST_F(StaticBatcherGlTest, BatchedSceneLooksLikeTheUnbatchedOneInFewerCalls) {
  renderer->environment().clear_color = Color(0.6f, 0.7f, 0.8f);
  auto* sun = world->make_child<DirectionalLight3D>();
  sun->look_at(Vector3(-0.4f, -1.0f, -0.3f));
  sun->shadow_enabled = true;
  add_camera(world, Vector3(0, 9, 14), Vector3(0, 0, 0), 55.0f);
  const std::shared_ptr<Mesh> meshes[3] = {PrimitiveMesh::box({0.8f, 0.8f, 0.8f}), PrimitiveMesh::sphere(0.5f, 12, 6),
                                           PrimitiveMesh::cylinder(0.3f, 0.4f, 1.2f, 10)};
  std::shared_ptr<Material> mats[4];
  for (int k = 0; k < 4; ++k) {
    mats[k] = StandardMaterials::lit(Color(0.3f + 0.2f * k, 0.8f - 0.15f * k, 0.4f));
    if (k % 2 == 0) mats[k]->next_pass = StandardMaterials::outline(Color(0.05f, 0.05f, 0.05f), 0.04f);
  }
  auto* ground = add_mesh(world, PrimitiveMesh::box({24, 0.4f, 24}), StandardMaterials::lit(Color(0.7f, 0.7f, 0.65f)),
                          Vector3(0, -0.2f, 0));
  ground->set_static(true);
  for (int i = 0; i < 144; ++i) {
    const float x = float(i % 12) * 1.6f - 8.8f, z = float(i / 12) * 1.6f - 8.8f;
    auto* mi = add_mesh(world, meshes[i % 3], mats[(i / 3) % 4], Vector3(x, 0.6f, z));
    mi->set_rotation(Vector3(0, float(i) * 0.37f, 0));
    mi->set_instance_color(i % 5 == 0 ? Color(1.0f, 0.7f, 0.7f) : Color(1, 1, 1));
    mi->set_static(true);
  }
  Image batched = draw("render_batched.png");
  const int batched_calls = renderer->stats().draw_calls;
  renderer->set_static_batching(false);
  Image plain = draw("render_unbatched.png");
  const int plain_calls = renderer->stats().draw_calls;
  // Batches also draw their depth once more before they are shaded; the unbatched scene
  // draws no such pass, so the picture below shows that pass hides nothing it should not.
  EXPECT_LT(batched_calls * 5, plain_calls) << batched_calls << " vs " << plain_calls;

  ASSERT_EQ(batched.width(), plain.width());
  double total = 0.0;
  int off = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color a = batched.pixel(x, y), b = plain.pixel(x, y);
      const float d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      total += d;
      off += d > 0.15f ? 1 : 0;
    }
  EXPECT_LT(total / (width * height), 0.01) << "mean difference";
  EXPECT_LT(off, width * height / 100) << "pixels clearly different";
}

}  // namespace
}  // namespace eng
