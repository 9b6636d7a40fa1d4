// What the pictures of the drawn climber and of the menu doll share: the test set-up (the
// asset root, a GL context, a fresh save), the plain backdrop and soft light they stand in,
// and the colour tests that tell background, skin and the orange and mint jackets apart.
#pragma once

#include <stdlib.h>

#include <cmath>

#include "core/save_game.h"
#include "engine/core/color.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/gl_test_context.h"

namespace tez::test {

// A headless GL test with the source tree's assets and a fresh save around each test.
class FigurePictureTest : public eng::GlTestContext {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    eng::GlTestContext::SetUpTestSuite();
  }
  void SetUp() override {
    SaveGame::reset_for_tests();
    SaveGame::ensure();
  }
  void TearDown() override { SaveGame::reset_for_tests(); }
};

inline const eng::Color kFigureBackground(0.55f, 0.62f, 0.7f);

// Lights the renderer's world flatly over the backdrop, adds a "World" node with a sun and a
// current camera at eye looking at look, and returns the world.
inline eng::Node3D* figure_stage(eng::SceneTree& tree, eng::Renderer* renderer, const eng::Vector3& eye,
                                 const eng::Vector3& look) {
  renderer->environment().clear_color = kFigureBackground;
  renderer->environment().ambient_from_sky = false;
  renderer->environment().ambient_color = eng::Color(1, 1, 1);
  renderer->environment().ambient_energy = 0.45f;
  auto* world = tree.root()->make_child<eng::Node3D>("World");
  auto* sun = world->make_child<eng::DirectionalLight3D>();
  sun->look_at(eng::Vector3(0.4f, -1.0f, 0.7f));
  auto* cam = world->make_child<eng::Camera3D>();
  cam->set_position(eye);
  cam->look_at(look);
  cam->fov = 40.0f;
  cam->make_current();
  return world;
}

inline bool near_background(const eng::Color& c) {
  return std::abs(c.r - kFigureBackground.r) < 0.04f && std::abs(c.g - kFigureBackground.g) < 0.04f &&
         std::abs(c.b - kFigureBackground.b) < 0.04f;
}
inline bool skin_like(const eng::Color& c) {
  return c.r > 0.7f && c.g > 0.5f && c.g < 0.85f && c.b > 0.35f && c.b < 0.7f && c.r > c.g + 0.1f;
}
inline bool orange_like(const eng::Color& c) {
  return c.r > 0.6f && c.g > 0.2f && c.g < 0.6f && c.b < 0.3f && c.r > c.g + 0.3f;
}
// The mint jacket, not the green scarf: blue nearly as strong as green.
inline bool mint_like(const eng::Color& c) { return c.g > 0.45f && c.g > c.r + 0.25f && c.b > 0.75f * c.g && c.b < c.g; }

}  // namespace tez::test
