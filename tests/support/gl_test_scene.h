// A small headless GL scene for tests that draw: an EGL surfaceless context per suite, a tree
// with a GL renderer and a "World" node, helpers to place a camera and meshes, and a draw that
// reads the picture back. A suite may set width, height and shadow_map_size, or add services
// that must come before the renderer, and then call GlTestScene::SetUp().
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"

namespace eng {

class GlTestScene : public ::testing::Test {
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
    s.width = width;
    s.height = height;
    s.shadow_map_size = shadow_map_size;
    std::string error;
    auto r = Renderer::create_gl(s, &error);
    ASSERT_NE(r, nullptr) << error;
    renderer = tree.add_service(std::move(r));
    world = tree.root()->make_child<Node3D>("World");
  }

  Camera3D* add_camera(Node* parent, const Vector3& at, const Vector3& look, float fov = 50.0f) {
    auto* cam = parent->make_child<Camera3D>();
    cam->set_position(at);
    cam->look_at(look);
    cam->fov = fov;
    cam->make_current();
    return cam;
  }
  Camera3D* add_camera(const Vector3& at, const Vector3& look, float fov = 50.0f) {
    return add_camera(world, at, look, fov);
  }

  MeshInstance3D* add_mesh(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                           const Vector3& at) {
    auto* mi = parent->make_child<MeshInstance3D>(std::move(mesh), std::move(mat));
    mi->set_position(at);
    return mi;
  }
  MeshInstance3D* add_mesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Vector3& at) {
    return add_mesh(world, std::move(mesh), std::move(mat), at);
  }

  // Draws frames and reads the main output back (saved under /tmp when named).
  Image draw(const char* save_as = nullptr, int frames = 1) {
    for (int i = 0; i < frames; ++i) tree.frame(1.0 / 60.0);
    Image img;
    std::string error;
    EXPECT_TRUE(renderer->read_back(img, &error)) << error;
    EXPECT_EQ(renderer->stats().shader_errors, 0) << renderer->last_error();
    if (save_as) img.save_png(std::string("/tmp/") + save_as);
    return img;
  }

  static inline GlContext* context = nullptr;
  int width = 160;
  int height = 120;
  int shadow_map_size = 512;
  SceneTree tree;
  Renderer* renderer = nullptr;
  Node3D* world = nullptr;
};

}  // namespace eng
