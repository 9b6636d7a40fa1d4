// A headless image of a small wall built with the kit: holds of every kind, a beam, a ramp
// and a sign post with a Russian label, checked for the holds' outlines and the label's ink.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "tests/support/asset_scene.h"
#include "tests/support/image_count.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using test::count_in;
using eng::Color;
using eng::Vector3;
using Kind = Hold::Kind;

constexpr int W = 480;
constexpr int H = 360;

// The outline's colour (0.13, 0.09, 0.12) after lighting-free drawing: dark, with red and blue
// above green (a shadowed grey rock has blue below green).
bool is_outline(const Color& c) {
  return c.r < 0.22f && c.g < 0.18f && c.b < 0.22f && c.r > c.g + 0.015f && c.b > c.g + 0.01f;
}

// The label's unshaded ink (0.25, 0.14, 0.08).
bool is_ink(const Color& c) {
  return std::abs(c.r - 0.25f) < 0.06f && std::abs(c.g - 0.14f) < 0.05f && std::abs(c.b - 0.08f) < 0.05f;
}

// The sign's label needs the font service.
class WorldKitRenderTest : public test::AssetScene {
 protected:
  WorldKitRenderTest() : test::AssetScene(W, H, 1024, true) {}
};

TEST_F(WorldKitRenderTest, WallOfHoldsShowsOutlinesAndTheSignsLabel) {
  EXPECT_TRUE(fonts->has_glyph(U'Л'));
  renderer->environment().clear_color = Color(0.62f, 0.78f, 0.92f);
  renderer->environment().ambient_from_sky = false;
  renderer->environment().ambient_color = Color(0.7f, 0.72f, 0.8f);
  renderer->environment().ambient_energy = 0.5f;

  auto* sun = world->make_child<eng::DirectionalLight3D>();
  sun->look_at(Vector3(0.35f, -0.8f, -0.6f));
  sun->shadow_enabled = true;
  sun->shadow_max_distance = 30.0f;
  eng::Camera3D* cam = add_camera(Vector3(0.0f, 2.0f, 6.5f), Vector3(0.0f, 1.6f, 0.0f), 50.0f);

  WorldKit::solid_box(world, Vector3(16, 0.5f, 16), WorldKit::xf(Vector3(0, -0.25f, 0)), Color(0.45f, 0.6f, 0.35f));
  WorldKit::solid_box(world, Vector3(7, 4.2f, 0.6f), WorldKit::xf(Vector3(0, 2.1f, -0.3f)), Color(0.58f, 0.54f, 0.5f));
  eng::Pcg32 rng(20261104);
  struct Placed {
    Kind kind;
    Vector3 at;
    Color color;
  };
  const Placed holds[] = {
      {Kind::JUG, {-1.5f, 1.9f, 0}, {0.95f, 0.55f, 0.15f}},  {Kind::CRIMP, {-0.3f, 2.0f, 0}, {0.9f, 0.25f, 0.3f}},
      {Kind::KNOB, {0.8f, 1.9f, 0}, {0.3f, 0.6f, 0.95f}},    {Kind::SLOPER, {1.9f, 2.1f, 0}, {0.95f, 0.85f, 0.3f}},
      {Kind::BEAM, {-1.0f, 2.9f, 0}, {0.55f, 0.35f, 0.2f}},  {Kind::LIP, {1.0f, 2.9f, 0}, {0.7f, 0.45f, 0.85f}},
  };
  for (const Placed& p : holds) WorldKit::hold(world, p.kind, p.at, Vector3(0, 0, 1), p.color, rng);
  WorldKit::beam(world, Vector3(-3.2f, 3.5f, 0.35f), Vector3(3.2f, 3.5f, 0.35f), 0.09f, Color(0.6f, 0.4f, 0.22f));
  WorldKit::ramp(world, Vector3(-2.6f, 0.0f, 2.4f), Vector3(-2.6f, 1.1f, 0.05f), 1.2f, 0.2f, Color(0.65f, 0.5f, 0.35f));
  eng::Node3D* sign = WorldKit::sign_post(world, Vector3(1.3f, 0.0f, 2.2f), -15.0f, "Лагерь — вверх!");

  const eng::Image img = draw("world_kit_wall.png");

  const eng::Vector2 view(W, H);
  // Every hold is ringed by its outline; a sloper's dome meets the wall at its widest, where
  // the inverted hull lies behind the rock, so it shows as its own colour instead.
  for (const Placed& p : holds) {
    SCOPED_TRACE(static_cast<int>(p.kind));
    const eng::Vector2 c = cam->unproject_position(p.at, view);
    if (p.kind == Kind::SLOPER) {
      const Color dome = img.pixel(int(c.x), int(c.y));
      EXPECT_GT(dome.r, 0.6f);
      EXPECT_GT(dome.g, 0.5f);
      EXPECT_LT(dome.b, 0.4f);
      continue;
    }
    EXPECT_GE(count_in(img, int(c.x), int(c.y), 36, 16, is_outline), 12);
  }
  // The bare wall away from any hold has none.
  const eng::Vector2 bare = cam->unproject_position(Vector3(0.25f, 2.45f, 0.0f), view);
  EXPECT_LT(count_in(img, int(bare.x), int(bare.y), 12, 12, is_outline), 3);

  // The label's ink shows on the board, and goes when the label is emptied.
  const eng::Vector2 board = cam->unproject_position(sign->to_global(Vector3(0, 1.45f, 0.04f)), view);
  const int ink = count_in(img, int(board.x), int(board.y), 70, 18, is_ink);
  EXPECT_GE(ink, 40);
  for (const auto& child : sign->children())
    if (auto* label = dynamic_cast<ControlLabel*>(child.get())) label->text.clear();
  const eng::Image blank = draw();
  EXPECT_LT(count_in(blank, int(board.x), int(board.y), 70, 18, is_ink), ink / 10);
}

}  // namespace
}  // namespace tez
