// The menu fixture drawing for real: a headless GL context per suite and a 1280 x 720 GL
// renderer over a plain sky, added before the menu layer, with frames drawn and read back
// into pictures under /tmp.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/environment.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "tests/support/gl_test_context.h"
#include "tests/ui/menu_fixture.h"

namespace tez::test {

class MenuPictureFixture : public MenuFixture {
 public:
  static constexpr eng::Color SKY{0.45f, 0.62f, 0.82f, 1.0f};

  static void SetUpTestSuite() {
    std::string error;
    context = eng::GlContext::create_headless(&error).release();
    ASSERT_NE(context, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete context;
    context = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(context, nullptr);
    renderer = eng::GlTestContext::add_renderer(tree, int(W), int(H), 512);
    ASSERT_NE(renderer, nullptr);
    renderer->environment().clear_color = SKY;
    MenuFixture::SetUp();
  }
  // Draws n frames and reads the picture back, saved as /tmp/<name> when named.
  eng::Image shot(const std::string& name, int n = 1) {
    frames(double(n) / 60.0);
    eng::Image img;
    std::string error;
    EXPECT_TRUE(renderer->read_back(img, &error)) << error;
    if (!name.empty()) img.save_png("/tmp/" + name);
    return img;
  }

  static inline eng::GlContext* context = nullptr;
  eng::Renderer* renderer = nullptr;
};

}  // namespace tez::test
