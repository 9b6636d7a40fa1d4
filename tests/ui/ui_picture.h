// An interface fixture drawing for real: a headless GL context per suite, a GL renderer over a
// plain sky added to the fixture's tree ahead of the interface's services, and the picture its
// frames left read back (saved under /tmp when named).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/environment.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/gl_test_context.h"

namespace tez::test {

template <class Fixture>
class UiPicture : public Fixture {
 public:
  static constexpr eng::Color SKY{0.45f, 0.62f, 0.82f, 1.0f};

  static void SetUpTestSuite() { eng::GlTestContext::SetUpTestSuite(); }
  static void TearDownTestSuite() { eng::GlTestContext::TearDownTestSuite(); }

  // The renderer, of this size, over the sky.
  void add_sky_renderer(eng::SceneTree& tree, int width, int height) {
    ASSERT_NE(eng::GlTestContext::context, nullptr);
    renderer = eng::GlTestContext::add_renderer(tree, width, height, 512);
    ASSERT_NE(renderer, nullptr);
    renderer->environment().clear_color = SKY;
  }
  // What the frames drawn so far left, saved as /tmp/<name> when named.
  eng::Image picture(const std::string& name) {
    eng::Image img;
    std::string error;
    EXPECT_TRUE(renderer->read_back(img, &error)) << error;
    EXPECT_EQ(renderer->stats().shader_errors, 0) << renderer->last_error();
    if (!name.empty()) img.save_png("/tmp/" + name);
    return img;
  }

  eng::Renderer* renderer = nullptr;
};

}  // namespace tez::test
