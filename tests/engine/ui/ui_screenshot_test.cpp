// A headless image of a sample screen (EGL surfaceless) drawn over the renderer's frame:
// buttons with style boxes, an outlined Russian title, a clipped scroll list and custom-drawn
// circles, checked for text and shape pixels where they belong.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/gl/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_service.h"
#include "engine/ui/v_box_container.h"

namespace eng {
namespace {

constexpr int W = 640;
constexpr int H = 400;
const Color BACKGROUND(0.05f, 0.1f, 0.2f, 1.0f);

bool near(const Color& a, const Color& b, float tolerance = 0.12f) {
  return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
}

// Pixels of a rectangle that are close to a colour.
int count(const Image& img, const Rect2& r, const Color& c, float tolerance = 0.12f) {
  int n = 0;
  for (int y = int(r.position.y); y < int(r.end().y); ++y)
    for (int x = int(r.position.x); x < int(r.end().x); ++x) n += near(img.pixel(x, y), c, tolerance) ? 1 : 0;
  return n;
}

TEST(UiScreenshotTest, SampleScreenShowsTextBoxesListAndCircles) {
  std::string error;
  std::unique_ptr<GlContext> context = GlContext::create_headless(&error);
  ASSERT_NE(context, nullptr) << error;
  SceneTree tree;
  auto fonts = FontService::create_default(&error);
  ASSERT_NE(fonts, nullptr) << error;
  tree.add_service(std::move(fonts));
  Renderer::Settings settings;
  settings.width = W;
  settings.height = H;
  auto renderer = Renderer::create_gl(settings, &error);
  ASSERT_NE(renderer, nullptr) << error;
  Renderer* r = tree.add_service(std::move(renderer));
  r->environment().clear_color = BACKGROUND;
  UiService* ui = tree.add_service(std::make_unique<UiService>(tree));
  auto* layer = tree.root()->make_child<UiLayer>("Menu", 1);

  auto* title = layer->make_child<Label>("Title", "ВЕРШИНА");
  title->font_size = 72.0f;
  title->font_color = Color(1, 1, 1, 1);
  title->outline_size = 6.0f;
  title->outline_color = Color(0, 0, 0, 1);
  title->set_anchors_and_offsets_preset(Control::LayoutPreset::CENTER_TOP, 16);

  auto* buttons = layer->make_child<VBoxContainer>("Buttons");
  buttons->separation = 12.0f;
  buttons->set_position(Vector2(40, 140));
  buttons->set_size(Vector2(220, 10));
  auto theme = Theme::make();
  StyleBox normal = StyleBox::flat(Color(0.8f, 0.15f, 0.1f, 1.0f), 10.0f);
  normal.set_content_margin_all(12.0f);
  normal.set_border_width_all(3.0f);
  normal.border_color = Color(1.0f, 0.85f, 0.2f, 1.0f);
  normal.shadow_color = Color(0, 0, 0, 0.6f);
  normal.shadow_size = 8.0f;
  theme->button_normal = normal;
  theme->font_size = 24.0f;
  buttons->set_theme(theme);
  for (const char* text : {"Играть", "Настройки", "Выход"}) buttons->make_child<Button>("B", text);

  auto* scroll = layer->make_child<ScrollContainer>("List");
  scroll->set_position(Vector2(380, 140));
  scroll->set_size(Vector2(220, 120));
  auto* rows = scroll->make_child<VBoxContainer>("Rows");
  for (int i = 0; i < 12; ++i) {
    auto* row = rows->make_child<Label>("Row", "Лагерь " + std::to_string(i + 1));
    row->font_size = 22.0f;
    row->font_color = Color(0.2f, 1.0f, 0.3f, 1.0f);
  }

  auto* gauge = layer->make_child<Control>("Gauge");
  gauge->set_rect(Rect2(40, 320, 300, 70));
  gauge->mouse_filter = Control::MouseFilter::IGNORE;
  gauge->draw_hook = [](Control&, Canvas& c) {
    c.draw_circle(Vector2(35, 35), 30.0f, Color(0.1f, 0.9f, 0.2f, 1.0f));
    c.draw_circle_outline(Vector2(115, 35), 30.0f, Color(1.0f, 1.0f, 0.0f, 1.0f), 4.0f);
    c.draw_arc(Vector2(195, 35), 30.0f, 0.0f, 3.14159f, Color(1.0f, 0.4f, 1.0f, 1.0f), 6.0f);
    const Vector2 tri[3] = {Vector2(240, 65), Vector2(270, 5), Vector2(300, 65)};
    c.draw_polygon(tri, Color(0.3f, 0.6f, 1.0f, 1.0f));
  };

  tree.frame(1.0 / 60.0);
  Image img;
  ASSERT_TRUE(r->read_back(img, &error)) << error;
  const std::string path = ::testing::TempDir() + "ui_sample_screen.png";
  ASSERT_TRUE(img.save_png(path, &error)) << error;
  std::printf("sample screen: %s\n", path.c_str());
  EXPECT_TRUE(ui->drawer() != nullptr) << "no GL drawer";

  // The title: white fill with its black outline around, in its rectangle only.
  const Rect2 tr = title->global_rect();
  EXPECT_GT(tr.size.x, 200.0f);
  EXPECT_GT(count(img, tr, Color(1, 1, 1, 1)), 300);
  EXPECT_GT(count(img, tr, Color(0, 0, 0, 1), 0.08f), 300);
  EXPECT_EQ(count(img, Rect2(0, tr.end().y + 6, 300, 20), Color(1, 1, 1, 1)), 0);

  // Buttons: the red fill inside, the gold border along the edge, the caption in white.
  for (std::size_t i = 0; i < buttons->child_count(); ++i) {
    const Rect2 b = static_cast<Control*>(buttons->child(i))->global_rect();
    EXPECT_TRUE(near(img.pixel(int(b.position.x) + 8, int(b.center().y)), Color(0.8f, 0.15f, 0.1f))) << i;
    EXPECT_TRUE(near(img.pixel(int(b.position.x) + 1, int(b.center().y)), Color(1.0f, 0.85f, 0.2f), 0.2f)) << i;
    EXPECT_GT(count(img, b.grow(-12, -8, -12, -8), Color(0.95f, 0.95f, 0.95f), 0.15f), 40) << i;
  }
  // The shadow darkens below the last button's bottom edge.
  const Rect2 last = static_cast<Control*>(buttons->child(2))->global_rect();
  const Color under = img.pixel(int(last.center().x), int(last.end().y) + 3);
  EXPECT_LT(under.b, BACKGROUND.b - 0.03f);

  // The list: green text inside its window, none below it (clipped).
  const Rect2 lr = scroll->global_rect();
  EXPECT_GT(count(img, lr, Color(0.2f, 1.0f, 0.3f), 0.2f), 200);
  EXPECT_EQ(count(img, Rect2(lr.position.x, lr.end().y + 1, lr.size.x, 50), Color(0.2f, 1.0f, 0.3f), 0.3f), 0);

  // Circles: filled at the centre, a ring with a hollow middle, an arc on its lower half only.
  EXPECT_TRUE(near(img.pixel(75, 355), Color(0.1f, 0.9f, 0.2f)));
  EXPECT_TRUE(near(img.pixel(75 + 28, 355), Color(0.1f, 0.9f, 0.2f)));
  EXPECT_TRUE(near(img.pixel(75 + 34, 355), BACKGROUND));
  EXPECT_TRUE(near(img.pixel(155 + 28, 355), Color(1, 1, 0)));
  EXPECT_TRUE(near(img.pixel(155, 355), BACKGROUND));
  EXPECT_TRUE(near(img.pixel(235, 355 + 30), Color(1.0f, 0.4f, 1.0f)));
  EXPECT_TRUE(near(img.pixel(235, 355 - 30), BACKGROUND));
  EXPECT_TRUE(near(img.pixel(310, 380), Color(0.3f, 0.6f, 1.0f)));
  // Antialiased: round the filled circle's edge lie pixels between the two colours.
  const Color background = img.pixel(5, 395);
  int blended = 0;
  for (int y = 355 - 32; y <= 355 + 32; ++y)
    for (int x = 75 - 32; x <= 75 + 32; ++x) {
      const Color c = img.pixel(x, y);
      if (!near(c, background, 0.04f) && !near(c, Color(0.1f, 0.9f, 0.2f), 0.04f)) ++blended;
    }
  EXPECT_GT(blended, 40);
  EXPECT_LT(blended, 2 * 3.1416f * 30 * 2);
}

}  // namespace
}  // namespace eng
