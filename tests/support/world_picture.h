// Headless pictures of the whole built world: a GL renderer with fonts and physics, the world
// node built under the root, and a camera to look from one point at another, find where a
// world point lands in the picture and count what shows round it.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/physics/physics_world.h"
#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/image_count.h"
#include "world/level_builder.h"

namespace tez::test {

class WorldPicture : public eng::GlTestContext {
 protected:
  // The picture's size, the camera's field of view and the frames drawn before a picture.
  WorldPicture(int w, int h, float fov_deg, int frames_drawn) : width(w), height(h), fov(fov_deg), frames(frames_drawn) {}

  static void SetUpTestSuite() {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    eng::GlTestContext::SetUpTestSuite();
  }
  void SetUp() override {
    ASSERT_NE(context, nullptr);
    // Fonts before the renderer: the signs' labels.
    std::string error;
    auto fonts = eng::FontService::create_default(&error);
    ASSERT_NE(fonts, nullptr) << error;
    tree.add_service(std::move(fonts));
    renderer = add_renderer(tree, width, height, 2048);
    ASSERT_NE(renderer, nullptr);
    tree.add_service(std::make_unique<eng::PhysicsWorld>());
    world = tree.root()->make_child<LevelBuilder>();
    camera = tree.root()->make_child<eng::Camera3D>("Camera");
    camera->fov = fov;
    camera->make_current();
  }
  // Draws the world seen from `from` looking at `at`, saved as /tmp/<file>.
  eng::Image look(const eng::Vector3& from, const eng::Vector3& at, const std::string& file) {
    camera->set_position(from);
    camera->look_at(at);
    camera->make_current();
    return draw(tree, renderer, file, frames);
  }
  eng::Vector2 pixel(const eng::Vector3& p) const {
    return camera->unproject_position(p, eng::Vector2(float(width), float(height)));
  }
  // Pixels of the box of half size `half` around where p lands that pass pred.
  int around(const eng::Image& img, const eng::Vector3& p, int half, bool (*pred)(const eng::Color&)) const {
    const eng::Vector2 at = pixel(p);
    return count_in(img, int(at.x), int(at.y), half, half, pred);
  }

  const int width;
  const int height;
  const float fov;
  const int frames;
  eng::SceneTree tree;
  eng::Renderer* renderer = nullptr;
  LevelBuilder* world = nullptr;
  eng::Camera3D* camera = nullptr;
};

}  // namespace tez::test
