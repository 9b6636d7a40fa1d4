// The menu fixture drawing for real: a headless GL context per suite and a 1280 x 720 GL
// renderer over a plain sky, with frames drawn and read back into pictures under /tmp.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/gl/gl_context.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "tests/ui/menu_fixture.h"

namespace tez::test {

class MenuPictureFixture : public MenuFixture {
 public:
  static constexpr eng::Color SKY{0.45f, 0.62f, 0.82f, 1.0f};
  using Pred = std::function<bool(const eng::Color&)>;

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
    eng::Renderer::Settings s;
    s.width = int(W);
    s.height = int(H);
    s.shadow_map_size = 512;
    std::string error;
    auto r = eng::Renderer::create_gl(s, &error);
    ASSERT_NE(r, nullptr) << error;
    renderer = tree.add_service(std::move(r));
    renderer->environment().clear_color = SKY;
    MenuFixture::SetUp();
  }
  // Draws a frame and reads it back, saved under /tmp when named.
  eng::Image shot(const std::string& name) {
    frames(1.0 / 60.0);
    eng::Image img;
    std::string error;
    EXPECT_TRUE(renderer->read_back(img, &error)) << error;
    if (!name.empty()) img.save_png("/tmp/" + name);
    return img;
  }
  // The control's rectangle on screen, grown or shrunk by d pixels.
  static eng::Rect2 rect_of(const eng::Control* c, float d = 0.0f) {
    eng::Rect2 r = c->global_rect();
    return eng::Rect2(r.position - eng::Vector2(d), r.size + eng::Vector2(2.0f * d));
  }
  // Pixels of the rectangle (clipped to the picture) that pass pred.
  static int count(const eng::Image& img, const eng::Rect2& r, const Pred& pred) {
    int n = 0;
    for (int y = std::max(0, int(r.position.y)); y < std::min(img.height(), int(r.end().y)); ++y)
      for (int x = std::max(0, int(r.position.x)); x < std::min(img.width(), int(r.end().x)); ++x)
        n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
  }

  static inline eng::GlContext* context = nullptr;
  eng::Renderer* renderer = nullptr;
};

}  // namespace tez::test
