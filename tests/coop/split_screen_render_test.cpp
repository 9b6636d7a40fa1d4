// Headless pictures of local split-screen play at 1280 x 720 before an orange wall at the
// base camp: two players side by side, three in quarters with the team view in the fourth,
// and four in quarters. Checked for the black gaps between the views, the world in each view,
// each name line in its player's colour, the hint lines and the team view's label; the PNGs
// land in /tmp (split_*.png) for the developer to look at.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "coop/coop_session.h"
#include "coop/split_screen.h"
#include "coop/team.h"
#include "engine/core/format.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/renderer.h"
#include "engine/ui/label.h"
#include "tests/support/hold_wall.h"
#include "tests/support/image_count.h"
#include "tests/ui/hud_picture_fixture.h"
#include "world/world_kit.h"

namespace tez::test {
namespace {

using eng::Color;
using eng::Vector3;

float luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
bool black(const Color& c) { return luma(c) < 0.02f; }
bool wall(const Color& c) { return c.r > 0.55f && c.g > 0.2f && c.g < 0.55f && c.b < 0.3f; }
bool ground(const Color& c) { return c.g > c.r + 0.05f && c.g > c.b + 0.05f && c.g > 0.2f; }
bool pale_yellow(const Color& c) { return c.r > 0.85f && c.g > 0.8f && c.b > 0.5f && c.b < 0.85f; }
bool bright(const Color& c) { return luma(c) > 0.85f; }

int count(const eng::Image& img, const eng::Rect2& r, const std::function<bool(const Color&)>& pred) {
  return find_pixels(img, pred, int(r.position.x), int(r.position.y), int(r.end().x), int(r.end().y)).count;
}

class SplitScreenRenderTest : public HudPictureFixture {
 public:
  void SetUp() override {
    HudFixture::SetUp();
    if (HasFatalFailure()) return;
    build(Vector3(0.0f, 1.0f, 20.0f));
    climber->config.gravity_scale = 1.0f;
    hud->toggle_help();  // open at the start, over the first view
    frames(1, 5.0);      // the start title has gone
    // Ground round the base camp, an orange wall ahead and a few blocks to tell views apart.
    HoldWall::rock(scene.root(), Vector3(0.0f, -0.5f, 18.0f), Vector3(60.0f, 1.0f, 60.0f));
    WorldKit::add_mesh(scene.root(), WorldKit::box(Vector3(60.0f, 0.2f, 60.0f)), WorldKit::xf(Vector3(0.0f, -0.1f, 18.0f)),
                       Color(0.38f, 0.52f, 0.32f));
    WorldKit::solid_box(scene.root(), Vector3(24.0f, 9.0f, 1.0f), WorldKit::xf(Vector3(0.0f, 4.5f, 11.0f)),
                        Color(0.85f, 0.45f, 0.2f));
    const Color blocks[] = {Color(0.2f, 0.4f, 0.9f), Color(0.9f, 0.85f, 0.2f), Color(0.7f, 0.2f, 0.6f)};
    for (int i = 0; i < 3; ++i)
      WorldKit::solid_box(scene.root(), Vector3(1.2f), WorldKit::xf(Vector3(-3.0f + 3.0f * float(i), 0.6f, 14.5f)),
                          blocks[i]);
    auto* sun = scene.root()->make_child<eng::DirectionalLight3D>("Sun");
    sun->set_rotation(Vector3(-0.9f, 0.5f, 0.0f));
    auto made = std::make_unique<CoopSession>();
    made->setup(scene.root(), player, nullptr);
    session = scene.root()->add_child(std::move(made));
  }

  // Local play of the keyboard player and that many gamepads, settled, drawn to /tmp/<name>.
  eng::Image play(int pads, const std::string& name) {
    session->begin_local();
    for (int d = 0; d < pads; ++d) session->local_join(d);
    session->start_game();
    return shot(name, 40);
  }
  SplitScreen* view() const { return dynamic_cast<SplitScreen*>(session->split.get()); }

  // Each climber view shows the world, its name in its colour and its hint line.
  void expect_views(const eng::Image& img, int climbers) {
    SplitScreen* split = view();
    ASSERT_NE(split, nullptr);
    for (int i = 0; i < climbers; ++i) {
      SCOPED_TRACE(i);
      const eng::SubViewport::Rect r = split->view_rect(i);
      const eng::Rect2 box(float(r.x), float(r.y), float(r.width), float(r.height));
      const int area = r.width * r.height;
      EXPECT_GT(count(img, box, wall), area / 20) << "the wall ahead";
      EXPECT_GT(count(img, box, ground), area / 20) << "the ground";
      EXPECT_LT(count(img, box, black), area / 100) << "the view covers its rectangle";
      const Color colour = Team::color_of(i).lightened(0.25f);
      const eng::Rect2 name = split->name_line(i)->global_rect();
      EXPECT_GT(name.size.x, 150.0f);
      const PixelRegion got = find_pixels(img, [&](const Color& c) { return near_rgb(c, colour, 0.12f); }, int(name.position.x),
                                          int(name.position.y), int(name.end().x), int(name.end().y));
      EXPECT_GT(got.count, 60) << eng::fmt("%.2f %.2f %.2f / %.2f %.2f %.2f", colour.r, colour.g, colour.b,
                                           img.pixel(int(name.position.x) + 20, int(name.center().y)).r,
                                           img.pixel(int(name.position.x) + 20, int(name.center().y)).g,
                                           img.pixel(int(name.position.x) + 20, int(name.center().y)).b);
      EXPECT_GT(count(img, split->hint_line(i)->global_rect(), pale_yellow), 60);
    }
  }

  CoopSession* session = nullptr;
};

TEST_F(SplitScreenRenderTest, TwoPlayersSideBySide) {
  const eng::Image img = play(1, "split_two.png");
  expect_views(img, 2);
  EXPECT_EQ(count(img, eng::Rect2(638, 90, 4, H - 90), [](const Color& c) { return !black(c); }), 0) << "the gap";
}

TEST_F(SplitScreenRenderTest, ThreePlayersAndTheTeamView) {
  const eng::Image img = play(2, "split_three.png");
  expect_views(img, 3);
  SplitScreen* split = view();
  ASSERT_TRUE(split->has_overview());
  const eng::SubViewport::Rect r = split->view_rect(3);
  EXPECT_EQ(r.x, 642);
  EXPECT_EQ(r.y, 362);
  const eng::Rect2 quarter(float(r.x), float(r.y), float(r.width), float(r.height));
  EXPECT_EQ(count(img, quarter, black), 0);
  EXPECT_GT(count(img, split->name_line(3)->global_rect(), bright), 60) << "«Вся команда»";
  EXPECT_EQ(count(img, eng::Rect2(638, 90, 4, H - 90), [](const Color& c) { return !black(c); }), 0);
  // The horizontal gap, short of the right edge where the team's height bar crosses it.
  EXPECT_EQ(count(img, eng::Rect2(0, 358, W - 100.0f, 4), [](const Color& c) { return !black(c); }), 0);
}

TEST_F(SplitScreenRenderTest, FourPlayersInQuarters) {
  const eng::Image img = play(3, "split_four.png");
  expect_views(img, 4);
  EXPECT_FALSE(view()->has_overview());
  EXPECT_EQ(count(img, eng::Rect2(638, 90, 4, H - 90), [](const Color& c) { return !black(c); }), 0);
  // The horizontal gap, short of the right edge where the team's height bar crosses it.
  EXPECT_EQ(count(img, eng::Rect2(0, 358, W - 100.0f, 4), [](const Color& c) { return !black(c); }), 0);
}

}  // namespace
}  // namespace tez::test
