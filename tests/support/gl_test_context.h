// A headless GL context (EGL surfaceless) per test suite, with the two steps every drawing
// test takes: a GL renderer of a given size added to a tree, and frames drawn and read back.
// A suite that builds a tree of its own for each picture derives from this; one that draws in
// a single tree per test derives from GlTestScene.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/gl/gl_context.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"

namespace eng {

class GlTestContext : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    std::string error;
    context = GlContext::create_headless(&error).release();
    ASSERT_NE(context, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete context;
    context = nullptr;
  }

  // Adds a GL renderer of this size to the tree; nullptr (and a failed expectation) if it
  // cannot be made.
  static Renderer* add_renderer(SceneTree& tree, int width, int height, int shadow_map_size) {
    Renderer::Settings s;
    s.width = width;
    s.height = height;
    s.shadow_map_size = shadow_map_size;
    std::string error;
    auto r = Renderer::create_gl(s, &error);
    EXPECT_NE(r, nullptr) << error;
    if (!r) return nullptr;
    return tree.add_service(std::move(r));
  }

  // Draws frames of the tree and reads the renderer's main output back, saved under /tmp
  // when named.
  static Image draw(SceneTree& tree, Renderer* renderer, const std::string& save_as, int frames = 1) {
    for (int i = 0; i < frames; ++i) tree.frame(1.0 / 60.0);
    Image img;
    std::string error;
    EXPECT_TRUE(renderer->read_back(img, &error)) << error;
    EXPECT_EQ(renderer->stats().shader_errors, 0) << renderer->last_error();
    if (!save_as.empty()) img.save_png("/tmp/" + save_as);
    return img;
  }

  static inline GlContext* context = nullptr;
};

}  // namespace eng
