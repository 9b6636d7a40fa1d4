// A small headless GL scene for tests that draw: on the GL context of GlTestContext, a tree
// with a GL renderer and a "World" node, helpers to place a camera and meshes, and a draw that
// reads the picture back. A suite may set width, height and shadow_map_size, or add services
// that must come before the renderer, and then call GlTestScene::SetUp().
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/gl_test_context.h"

namespace eng {

class GlTestScene : public GlTestContext {
 protected:
  void SetUp() override {
    ASSERT_NE(context, nullptr);
    renderer = add_renderer(tree, width, height, shadow_map_size);
    ASSERT_NE(renderer, nullptr);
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

  // A sun nearly straight down casting shadows up to 60 m, over a dim white ambient (no sky
  // light): shade under things reads plainly darker than the open ground.
  DirectionalLight3D* add_sun() {
    renderer->environment().ambient_from_sky = false;
    renderer->environment().ambient_color = Color(1, 1, 1);
    renderer->environment().ambient_energy = 0.25f;
    auto* sun = world->make_child<DirectionalLight3D>();
    sun->look_at(Vector3(0.0f, -1.0f, -0.15f));
    sun->shadow_enabled = true;
    sun->shadow_max_distance = 60.0f;
    return sun;
  }

  // Draws frames and reads the main output back (saved under /tmp when named).
  Image draw(const char* save_as = nullptr, int frames = 1) {
    return GlTestContext::draw(tree, renderer, save_as ? save_as : "", frames);
  }

  int width = 160;
  int height = 120;
  int shadow_map_size = 512;
  SceneTree tree;
  Renderer* renderer = nullptr;
  Node3D* world = nullptr;
};

}  // namespace eng
