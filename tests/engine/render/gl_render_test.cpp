// Headless images of small scenes (EGL surfaceless), checked by what they must show.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"

namespace eng {
namespace {

constexpr int W = 160;
constexpr int H = 120;

float brightness(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

class GlRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    context = GlContext::create_headless(&error).release();
    ASSERT_NE(context, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete context;
    context = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(context, nullptr);
    Renderer::Settings s;
    s.width = W;
    s.height = H;
    s.shadow_map_size = 512;
    std::string error;
    auto r = Renderer::create_gl(s, &error);
    ASSERT_NE(r, nullptr) << error;
    renderer = tree.add_service(std::move(r));
    world = tree.root()->make_child<Node3D>("World");
  }

  Camera3D* add_camera(const Vector3& at, const Vector3& look, float fov = 50.0f) {
    auto* cam = world->make_child<Camera3D>();
    cam->set_position(at);
    cam->look_at(look);
    cam->fov = fov;
    cam->make_current();
    return cam;
  }

  MeshInstance3D* add_mesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Vector3& at) {
    auto* mi = world->make_child<MeshInstance3D>(std::move(mesh), std::move(mat));
    mi->set_position(at);
    return mi;
  }

  Image draw(const char* save_as = nullptr, int frames = 1) {
    for (int i = 0; i < frames; ++i) tree.frame(1.0 / 60.0);
    Image img;
    std::string error;
    EXPECT_TRUE(renderer->read_back(img, &error)) << error;
    EXPECT_EQ(renderer->stats().shader_errors, 0) << renderer->last_error();
    if (save_as) img.save_png(std::string("/tmp/") + save_as);
    return img;
  }

  static GlContext* context;
  SceneTree tree;
  Renderer* renderer = nullptr;
  Node3D* world = nullptr;
};

GlContext* GlRenderTest::context = nullptr;

TEST_F(GlRenderTest, OutlinePassDrawsADarkRingAroundABox) {
  renderer->environment().clear_color = Color(0.8f, 0.8f, 0.8f);
  auto* sun = world->make_child<DirectionalLight3D>();
  sun->look_at(Vector3(-0.3f, -1.0f, -0.5f));
  add_camera(Vector3(0, 0, 4), Vector3(0, 0, 0));
  auto mat = StandardMaterials::lit(Color(1.0f, 0.6f, 0.2f));
  mat->next_pass = StandardMaterials::outline(Color(0.05f, 0.02f, 0.04f), 0.08f);
  add_mesh(PrimitiveMesh::box(Vector3(1, 1, 1)), mat, Vector3(0, 0, 0));
  Image img = draw("render_outline.png");
  // Walk right from the centre: orange box, then a dark ring, then the light background.
  const int y = H / 2;
  int box_end = -1, ring_start = -1, ring_end = -1;
  for (int x = W / 2; x < W; ++x) {
    const Color c = img.pixel(x, y);
    const bool orange = c.r > 0.5f && c.b < 0.4f;
    const bool dark = brightness(c) < 0.2f;
    if (orange) box_end = x;
    if (dark && ring_start < 0 && box_end >= 0) ring_start = x;
    if (dark) ring_end = x;
  }
  ASSERT_GT(box_end, W / 2 + 5);
  ASSERT_GT(ring_start, box_end - 1);
  EXPECT_GE(ring_end - ring_start, 1) << "outline thickness in pixels";
  EXPECT_GT(brightness(img.pixel(W - 3, y)), 0.7f);
}

}  // namespace
}  // namespace eng
