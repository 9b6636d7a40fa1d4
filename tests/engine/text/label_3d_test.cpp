// Headless images (EGL surfaceless) of 3D text labels, checked by what they must show: text
// pixels where the label is, outline pixels around them, nothing elsewhere.
#include "engine/text/label_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/render/camera_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "tests/support/gl_test_scene.h"
#include "tests/support/image_count.h"

namespace eng {
namespace {

using tez::test::find_pixels;
using tez::test::PixelRegion;

constexpr int W = 480;
constexpr int H = 400;
constexpr float kFov = 50.0f;
const Color kBackground(0.3f, 0.3f, 0.3f);

float distance(const Color& a, const Color& b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

auto near_color(const Color& c, float tolerance = 0.12f) {
  return [c, tolerance](const Color& p) { return distance(p, c) < tolerance; };
}

class Label3DTest : public GlTestScene {
 protected:
  void SetUp() override {
    std::string error;
    auto fonts = FontService::create_default(&error);
    ASSERT_NE(fonts, nullptr) << error;
    this->fonts = tree.add_service(std::move(fonts));
    width = W;
    height = H;
    shadow_map_size = 256;
    GlTestScene::SetUp();
    if (HasFatalFailure()) return;
    renderer->environment().clear_color = kBackground;
  }

  Camera3D* add_camera(const Vector3& at, const Vector3& look) { return GlTestScene::add_camera(at, look, kFov); }

  // Metres per screen pixel for something `depth` metres in front of the camera.
  static float metres_per_pixel(float depth) { return 2.0f * depth * std::tan(glm::radians(kFov) * 0.5f) / H; }

  Label3D* add_label(const std::string& text, float size, const Vector3& at, const Color& color) {
    auto* l = world->make_child<Label3D>();
    l->text = text;
    l->font_size = size;
    l->color = color;
    l->set_position(at);
    return l;
  }

  FontService* fonts = nullptr;
};

TEST_F(Label3DTest, FlatLabelCoversWhereItsTextIs) {
  auto* cam = add_camera(Vector3(0, 0, 3), Vector3(0, 0, 0));
  const Color red(1.0f, 0.1f, 0.1f);
  Label3D* label = add_label("ЗАВАЛЕНО", 56, Vector3(0, 0, 0), red);
  label->pixel_size = 0.004f;
  const Image img = draw("tez-text-flat.png");
  const PixelRegion text = find_pixels(img, near_color(red, 0.15f));
  ASSERT_GT(text.count, 800);
  // Where the text's own rectangle lands on screen: the ink fills most of it and stays inside.
  const AABB b = label->text_bounds();
  const Vector2 size(W, H);
  const Vector2 lo = cam->unproject_position(b.position, size);
  const Vector2 hi = cam->unproject_position(b.end(), size);
  EXPECT_NEAR(text.center_x(), W / 2.0f, 3.0f);
  EXPECT_GE(text.x0, std::min(lo.x, hi.x) - 1);
  EXPECT_LE(text.x1, std::max(lo.x, hi.x) + 1);
  EXPECT_GE(text.y0, std::min(lo.y, hi.y) - 1);
  EXPECT_LE(text.y1, std::max(lo.y, hi.y) + 1);
  // Eight capitals of a 56 px font at 0.004 m per pixel, 3 m away.
  const float ink_width = fonts->measure("ЗАВАЛЕНО", TextStyle{56.0f}).x * 0.004f / metres_per_pixel(3.0f);
  EXPECT_NEAR(text.width(), ink_width, ink_width * 0.06f);
  // Cap height of DejaVu (1493 / 2048 em) on screen.
  EXPECT_NEAR(text.height(), 56.0f * 1493 / 2048 * 0.004f / metres_per_pixel(3.0f), 3.0f);
  // Nothing but background far from it.
  const auto not_background = [](const Color& c) { return distance(c, kBackground) > 0.05f; };
  EXPECT_EQ(find_pixels(img, not_background, 0, 0, W, text.y0 - 4).count, 0);

  // Text changes at run time; an empty text draws nothing.
  label->text = "I";
  const PixelRegion one = find_pixels(draw(), near_color(red, 0.15f));
  EXPECT_GT(one.count, 30);
  EXPECT_LT(one.count, text.count / 8);
  label->text = "";
  EXPECT_EQ(find_pixels(draw(), near_color(red, 0.15f)).count, 0);
  // Faded out, it is not drawn; half faded, it blends with the background.
  label->text = "ЗАВАЛЕНО";
  label->alpha = 0.0f;
  EXPECT_EQ(find_pixels(draw(), near_color(red, 0.15f)).count, 0);
  label->alpha = 0.5f;
  const Image half = draw();
  EXPECT_EQ(find_pixels(half, near_color(red, 0.15f)).count, 0);
  EXPECT_GT(find_pixels(half, [](const Color& c) { return c.r > 0.45f && c.g < 0.35f; }).count, text.count / 2);
}

TEST_F(Label3DTest, BillboardFacesTheCameraSeenFromAnAngle) {
  // The camera looks at the labels from 60 degrees off their facing direction.
  const float angle = glm::radians(60.0f);
  add_camera(Vector3(std::sin(angle), 0.0f, std::cos(angle)) * 3.0f, Vector3(0, 0, 0));
  const Color gold(1.0f, 0.92f, 0.45f);
  Label3D* label = add_label("★ ТЕЗ ★", 72, Vector3(0, 0, 0), gold);
  label->pixel_size = 0.004f;
  const PixelRegion flat = find_pixels(draw("tez-text-flat-angle.png"), near_color(gold, 0.15f));
  label->billboard = Label3D::Billboard::ENABLED;
  const PixelRegion facing = find_pixels(draw("tez-text-billboard.png"), near_color(gold, 0.15f));
  ASSERT_GT(flat.count, 300);
  ASSERT_GT(facing.count, 300);
  // Seen edge-on at 60 degrees the flat one is about half as wide; the billboard keeps its
  // full width and its height.
  EXPECT_NEAR(static_cast<float>(flat.width()) / facing.width(), std::cos(angle), 0.12f);
  EXPECT_NEAR(flat.height(), facing.height(), 3);
  EXPECT_GT(facing.count, flat.count * 1.6f);
  const float ink_width = fonts->measure("★ ТЕЗ ★", TextStyle{72.0f}).x * 0.004f / metres_per_pixel(3.0f);
  EXPECT_NEAR(facing.width(), ink_width, ink_width * 0.06f);
  // Turning about y only: the same width as the full billboard from this side.
  label->billboard = Label3D::Billboard::FIXED_Y;
  const PixelRegion turned = find_pixels(draw(), near_color(gold, 0.15f));
  EXPECT_NEAR(turned.width(), facing.width(), 3);
}

TEST_F(Label3DTest, OutlinedTitleAtThreeSizes) {
  add_camera(Vector3(0, 0, 3), Vector3(0, 0, 0));
  const float px = metres_per_pixel(3.0f);  // one font pixel is one screen pixel
  const Color white(1.0f, 1.0f, 1.0f);
  const Color violet(0.3f, 0.05f, 0.4f);
  const float sizes[] = {24.0f, 48.0f, 96.0f};
  const float rows[] = {150.0f, 95.0f, -35.0f};  // screen pixels above the centre
  for (int i = 0; i < 3; ++i) {
    Label3D* l = add_label("ТЕЗ-0!", sizes[i], Vector3(0, rows[i] * px, 0), white);
    l->pixel_size = px;
    l->outline_size = sizes[i] / 4;
    l->outline_color = violet;
    l->billboard = Label3D::Billboard::ENABLED;
  }
  const Image img = draw("tez-text-outlined.png");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(sizes[i]);
    const int cy = static_cast<int>(H / 2 - rows[i]);
    const int half = static_cast<int>(sizes[i] * 0.75f);
    const PixelRegion fill = find_pixels(img, near_color(white, 0.1f), 0, cy - half, W, cy + half);
    const PixelRegion outline = find_pixels(img, near_color(violet, 0.1f), 0, cy - half, W, cy + half);
    ASSERT_GT(fill.count, sizes[i] * sizes[i] * 0.5f);
    ASSERT_GT(outline.count, fill.count * 0.4f);
    // The outline reaches an eighth of the size beyond the fill on every side.
    const float reach = sizes[i] / 8;
    EXPECT_NEAR(fill.x0 - outline.x0, reach, 1.5f);
    EXPECT_NEAR(outline.x1 - fill.x1, reach, 1.5f);
    EXPECT_NEAR(fill.y0 - outline.y0, reach, 1.5f);
    EXPECT_NEAR(outline.y1 - fill.y1, reach, 1.5f);
    // No fill pixel touches the background: the outline is all around.
    int touching = 0;
    for (int y = fill.y0; y <= fill.y1; ++y)
      for (int x = fill.x0; x <= fill.x1; ++x) {
        if (!near_color(white, 0.1f)(img.pixel(x, y))) continue;
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
          if (distance(img.pixel(x + dx, y + dy), kBackground) < 0.05f) ++touching;
      }
    EXPECT_EQ(touching, 0);
  }
}

TEST_F(Label3DTest, DrawnOverEverythingWithoutDepthTest) {
  add_camera(Vector3(0, 0, 3), Vector3(0, 0, 0));
  const Color cyan(0.2f, 0.9f, 1.0f);
  Label3D* label = add_label("Ай!", 64, Vector3(0, 0, -1.0f), cyan);
  label->pixel_size = 0.006f;
  auto* wall = world->make_child<MeshInstance3D>(PrimitiveMesh::box(Vector3(3, 3, 0.2f)),
                                                 StandardMaterials::unshaded(Color(0.9f, 0.5f, 0.1f)));
  wall->set_position(Vector3(0, 0, 0));
  EXPECT_EQ(find_pixels(draw(), near_color(cyan, 0.15f)).count, 0) << "hidden behind the wall";
  label->no_depth_test = true;
  EXPECT_GT(find_pixels(draw("tez-text-over.png"), near_color(cyan, 0.15f)).count, 500);
}

TEST_F(Label3DTest, HigherRenderPriorityShowsOnTop) {
  add_camera(Vector3(0, 0, 3), Vector3(0, 0, 0));
  const Color red(1.0f, 0.1f, 0.1f), green(0.1f, 1.0f, 0.1f);
  Label3D* near = add_label("■", 90, Vector3(0, 0, 0.5f), red);
  Label3D* far = add_label("■", 90, Vector3(0, 0, -0.5f), green);
  for (Label3D* l : {near, far}) {
    l->no_depth_test = true;
    l->pixel_size = 0.006f;
  }
  auto center_color = [&] { return draw().pixel(W / 2, H / 2); };
  EXPECT_LT(distance(center_color(), red), 0.15f) << "same priority: far to near";
  far->render_priority = 6;
  EXPECT_LT(distance(center_color(), green), 0.15f);
}

TEST_F(Label3DTest, FixedSizeKeepsItsSizeOnScreen) {
  auto* cam = add_camera(Vector3(0, 0, 0), Vector3(0, 0, -1));
  (void)cam;
  const Color tag(0.9f, 0.8f, 1.0f);
  Label3D* label = add_label("Аня", 30, Vector3(0, 0, -2), tag);
  label->pixel_size = 0.0011f * 4;
  label->billboard = Label3D::Billboard::ENABLED;
  label->fixed_size = true;
  const PixelRegion at2 = find_pixels(draw(), near_color(tag, 0.15f));
  label->set_position(Vector3(0, 0, -8));
  const PixelRegion at8 = find_pixels(draw("tez-text-fixed.png"), near_color(tag, 0.15f));
  ASSERT_GT(at2.count, 100);
  EXPECT_NEAR(at8.width(), at2.width(), 2);
  EXPECT_NEAR(at8.height(), at2.height(), 2);
  // As wide as an ordinary label 1 m away.
  const float ink_width = fonts->measure("Аня", TextStyle{30.0f}).x * label->pixel_size / metres_per_pixel(1.0f);
  EXPECT_NEAR(at8.width(), ink_width, ink_width * 0.08f);
  label->fixed_size = false;
  const PixelRegion plain = find_pixels(draw(), near_color(tag, 0.15f));
  EXPECT_NEAR(plain.width(), at2.width() / 8.0f, 3);
}

TEST_F(Label3DTest, MultiLineTextStacksCentredLines) {
  add_camera(Vector3(0, 0, 3), Vector3(0, 0, 0));
  const Color ink(0.2f, 0.12f, 0.05f);
  renderer->environment().clear_color = Color(0.86f, 0.66f, 0.42f);
  Label3D* label = add_label("БИНОКЛЬ\nсмотреть — E", 40, Vector3(0, 0, 0), ink);
  label->pixel_size = metres_per_pixel(3.0f);
  const Image img = draw("tez-text-lines.png");
  const PixelRegion all = find_pixels(img, near_color(ink, 0.12f));
  ASSERT_GT(all.count, 500);
  // Two bands of ink a line height apart, both centred.
  const PixelRegion top = find_pixels(img, near_color(ink, 0.12f), 0, 0, W, H / 2);
  const PixelRegion bottom = find_pixels(img, near_color(ink, 0.12f), 0, H / 2, W, H);
  ASSERT_GT(top.count, 100);
  ASSERT_GT(bottom.count, 100);
  EXPECT_NEAR(top.center_x(), W / 2.0f, 2.0f);
  EXPECT_NEAR(bottom.center_x(), W / 2.0f, 2.0f);
  EXPECT_NEAR(all.center_y(), H / 2.0f, 6.0f);
  EXPECT_NEAR(bottom.y1 - top.y1, 40.0f * 2384 / 2048, 8.0f);
}

TEST_F(Label3DTest, WithoutAFontServiceNothingIsDrawnAndItSaysSo) {
  SceneTree bare;
  auto* l = bare.root()->make_child<Label3D>("Sign");
  l->text = "Привет";
  RenderFrame frame;
  Log::Capture capture;
  l->collect(frame);
  EXPECT_TRUE(frame.items.empty());
  EXPECT_TRUE(capture.contains(Log::Level::Warning, "Sign"));
}

}  // namespace
}  // namespace eng
