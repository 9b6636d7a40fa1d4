// Headless pictures of the start area and the first spiral section as a player sees them: the
// base camp, the boulder and the bars, the deck with its ramp over the mine, the cliff and its
// roof, the first shelf, the section face-on, the second shelf and a wide shot. Each is checked
// for what must show there (hold yellow, wood, the tent, the fire, the cart, the trees).
#include <gtest/gtest.h>

#include "engine/core/math_funcs.h"
#include "tests/support/image_count.h"
#include "tests/support/world_picture.h"
#include "world/first_spiral.h"
#include "world/level_builder.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 640;
constexpr int H = 360;

// Hold yellow and the orange of hard holds, lit or in shade.
bool hold_yellow(const Color& c) { return c.r > 0.6f && c.g > 0.3f && c.r > c.b + 0.35f; }
// Rock and wood: warm, neither green nor blue.
bool warm(const Color& c) { return c.r > c.g + 0.05f && c.r > c.b + 0.1f; }
// Wood is redder than the route's rock, which is nearly as warm but paler.
bool wood(const Color& c) { return c.r > c.b + 0.4f && c.r > c.g + 0.1f && c.g > c.b + 0.15f; }
// Wet logs and the shaded sides of planks.
bool dark(const Color& c) { return c.r < 0.45f && c.g < 0.4f && c.b < 0.4f; }
bool tent_red(const Color& c) { return c.r > 0.7f && c.g < 0.55f && c.b < 0.45f && c.r > c.g + 0.3f; }
// The cart's blue-grey iron.
bool iron(const Color& c) { return c.b > c.g && c.g > c.r && c.b < c.r + 0.35f && c.b < 0.7f; }
// The wet log's dark wood, lit or not: darker than the rock behind it.
bool log_brown(const Color& c) { return c.r < 0.7f && c.r > c.b + 0.05f && c.g < 0.55f; }
bool tree_green(const Color& c) { return c.g > c.r + 0.15f && c.g > c.b + 0.05f; }
bool wet_blue(const Color& c) { return c.b > c.r + 0.2f && c.b > c.g; }
bool sloper_pale(const Color& c) { return c.r > 0.6f && c.g > 0.55f && c.b > 0.45f && c.r - c.b < 0.2f; }
bool hot(const Color& c) { return c.r > 0.9f && c.g > 0.5f && c.b < 0.5f; }

class StartAreaRenderTest : public test::WorldPicture {
 protected:
  StartAreaRenderTest() : test::WorldPicture(W, H, 60.0f, 3) {}
  void SetUp() override {
    test::WorldPicture::SetUp();
    camera->far = 2000.0f;
    c = world->cliff_z;
  }
  float c = 0.0f;
};

TEST_F(StartAreaRenderTest, TheBaseCampShowsItsTentAndItsBurningFire) {
  const eng::Image img = look(Vector3(1.0f, 2.4f, 27.0f), Vector3(7.0f, 0.6f, 18.0f), "start_base_camp.png");
  EXPECT_GT(test::share_around(img, pixel(Vector3(8.5f, 1.0f, 20.0f)), 4, tent_red), 0.5) << "the tent";
  EXPECT_GT(test::share_around(img, pixel(Vector3(5.5f, 0.5f, 17.0f)), 5, hot), 0.1) << "flames";
}

TEST_F(StartAreaRenderTest, TheBoulderShowsItsHoldsAndTheBarsHangBeyond) {
  const eng::Image img = look(Vector3(5.0f, 3.5f, 17.0f), Vector3(0.0f, 2.8f, 5.0f), "start_boulder_bars.png");
  for (const Vector3& h : {Vector3(-2.2f, 1.3f, 10.15f), Vector3(0.0f, 1.75f, 10.1f), Vector3(2.2f, 2.3f, 10.08f)})
    EXPECT_GT(test::share_around(img, pixel(h), 2, hold_yellow), 0.5) << h.x << " " << h.y;
  EXPECT_GT(test::share_around(img, pixel(Vector3(0.0f, 3.02f, 9.96f)), 1, hold_yellow), 0.5) << "the lip";
  int bar_seen = 0;
  for (float x : {-1.2f, -0.6f, 0.6f, 1.2f}) bar_seen += test::share_around(img, pixel(Vector3(x, 4.3f, 5.4f)), 0, wood) > 0.5 ? 1 : 0;
  EXPECT_GE(bar_seen, 2) << "the first bar over the boulder's back";
}

TEST_F(StartAreaRenderTest, TheDecksRampRunsOverTheMineCart) {
  const eng::Image img = look(Vector3(15.0f, 1.3f, 0.5f), Vector3(8.0f, 1.2f, -7.5f), "start_deck_mine.png");
  EXPECT_GT(test::share_around(img, pixel(Vector3(10.5f, 1.0f, -4.8f)), 2, wood), 0.5) << "the ramp's side";
  EXPECT_GT(test::share_around(img, pixel(Vector3(9.0f, 1.5f, c + 0.02f)), 3, [](const Color& k) { return dark(k) || wood(k); }), 0.8)
      << "the boarded-up mine";
  // From the mine's side, low: the cart stands on its track under the ramp.
  const eng::Image low = look(Vector3(11.5f, 0.9f, c + 1.6f), Vector3(9.0f, 0.6f, c + 5.0f), "start_mine_cart.png");
  EXPECT_GT(test::share_around(low, pixel(Vector3(9.0f, 0.55f, c + 5.0f - 0.66f)), 3, iron), 0.5) << "the cart";
}

TEST_F(StartAreaRenderTest, TheCliffsHoldsLeadUpToTheRoofAndItsUndersideJugs) {
  const eng::Image img = look(Vector3(2.5f, 5.5f, c + 9.0f), Vector3(0.0f, 7.5f, c), "start_cliff_roof.png");
  for (const Vector3& h : {Vector3(-0.55f, 4.85f, c + 0.13f), Vector3(0.45f, 6.6f, c + 0.13f)})
    EXPECT_GT(test::share_around(img, pixel(h), 2, hold_yellow), 0.5) << h.y;
  EXPECT_GT(test::share_around(img, pixel(Vector3(0.3f, 8.5f, c + 3.4f)), 2, hold_yellow), 0.5) << "a jug under the roof";
}

TEST_F(StartAreaRenderTest, TheFirstShelfShowsThePillarsHolds) {
  const eng::Image img = look(Vector3(3.0f, 14.5f, c + 3.0f), Vector3(1.5f, 14.0f, -17.0f), "start_first_shelf.png");
  EXPECT_GT(test::share_around(img, pixel(Vector3(1.75f, 12.95f, -16.08f)), 2, hold_yellow), 0.5) << "the pillar's first jug";
  EXPECT_GT(test::share_around(img, pixel(Vector3(2.8f, 14.9f, -16.05f)), 3, wet_blue), 0.15) << "a wet stone";
}

TEST_F(StartAreaRenderTest, TheSectionFaceOnShowsLogPlatformAndSlopers) {
  const eng::Image img = look(Vector3(-1.5f, 20.0f, -8.0f), Vector3(-1.5f, 19.5f, -19.0f), "start_section.png");
  const Vector3 n = LevelBuilder::_tier1_normal();
  EXPECT_GT(test::share_around(img, pixel(LevelBuilder::_f1(-5.3f, 24.35f) + 0.2f * n), 1, sloper_pale), 0.5) << "a sloper";
  // A third of the way along the log, clear of its moss.
  const Vector3 on_log = eng::lerp(LevelBuilder::_f1(-0.55f, 20.05f), LevelBuilder::_f1(-4.3f, 20.8f), 0.35f) + 0.17f * n;
  EXPECT_GT(test::share_around(img, pixel(on_log), 1, log_brown), 0.5) << "the wet log";
  EXPECT_GT(test::share_around(img, pixel(Vector3(-5.0f, 22.12f, LevelBuilder::_tier1_face_z(22.2f) + 1.3f)), 1, dark), 0.5)
      << "the platform's front";
  EXPECT_GT(test::share_around(img, pixel(Vector3(2.0f, 17.3f, -16.3f)), 1, hold_yellow), 0.5) << "the pillar deck's lip";
}

TEST_F(StartAreaRenderTest, TheSecondShelfShowsTheRimAndTheSign) {
  const float rim = LevelBuilder::_tier1_face_z(26.0f);
  const eng::Image img = look(Vector3(-3.0f, 28.0f, rim + 6.0f), Vector3(-3.0f, 26.5f, rim - 2.0f), "start_second_shelf.png");
  EXPECT_GT(test::share_around(img, pixel(Vector3(-4.0f, 26.02f, rim)), 1, hold_yellow), 0.5) << "the rim's lip";
  const Vector3 flag = FirstSpiral::second_shelf() + Vector3(2.5f - 0.3f + 0.3f, 1.9f, 0.0f);
  EXPECT_GT(test::share_around(img, pixel(flag), 2, [](const Color& k) { return k.r > 0.85f && k.g > 0.85f && k.b > 0.85f; }), 0.5)
      << "the checkpoint's flag";
}

TEST_F(StartAreaRenderTest, AWideShotShowsTheStationsAmongTrees) {
  const eng::Image img = look(Vector3(45.0f, 30.0f, 60.0f), Vector3(0.0f, 6.0f, -2.0f), "start_wide.png");
  int green = 0;
  for (int y = H / 2; y < H; y += 4)
    for (int x = 0; x < W; x += 4) green += tree_green(img.pixel(x, y)) ? 1 : 0;
  EXPECT_GT(green, 40) << "trees and bushes";
  EXPECT_GT(test::share_around(img, pixel(Vector3(0.0f, 3.0f, 8.0f)), 2, warm), 0.5) << "the boulder's top";
}

}  // namespace
}  // namespace tez
