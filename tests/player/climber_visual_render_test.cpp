// Headless images of the drawn climber (EGL surfaceless): standing, hanging by both hands and
// in mid-jump, in two outfits, checked by what they must show: a figure of the right size
// inside the frame, its outline, its jacket and skin colours, arms raised above the head
// when hanging, arms spread when jumping. The PNGs go to /tmp/climber_visual_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "player/climber.h"
#include "player/climber_visual.h"
#include "tests/player/figure_picture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/physics_scene.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

using test::mint_like;
using test::near_background;
using test::orange_like;
using test::skin_like;

// Some checks scale with the frame (W * H is 83200 pixels), but others are plain pixel counts,
// such as 60 rows or 400 jacket pixels, so a new frame size means retuning those.
constexpr int W = 260;
constexpr int H = 320;

// Row 0 is the top of the picture. The bounds start inside out (top at H, bottom at -1), so the
// first figure pixel sets all four through min and max. With no figure they stay that way and
// would pass the margin checks, which leaves the pixel counts to report an empty picture.
struct Shot {
  eng::Image image;
  int figure = 0;  // pixels unlike the background
  int top_row = H;
  int bottom_row = -1;
  int left_col = W;
  int right_col = -1;
  int orange = 0;
  int mint = 0;
  int skin = 0;
  int jacket_top = H;  // highest pixel of the jacket's colour (torso and arms)
  int outline = 0;   // pixels of the outline's dark plum
};

bool outline_like(const Color& c) { return c.r < 0.2f && c.g < 0.16f && c.b < 0.2f; }

enum class Pose { STAND, HANG, JUMP };

class ClimberVisualRenderTest : public test::FigurePictureTest {
 protected:
  // Writes the public state directly instead of simulating. The climber must already be in place,
  // since the ground point and the hand anchors are offsets from its current position.
  static void pose(Climber& c, Pose p) {
    const Vector3 at = c.global_position();
    switch (p) {
      case Pose::STAND:
        c.state = Climber::GROUNDED;
        c.grounded = true;
        c.ground_point = at + Vector3(0, -0.6f, 0);
        break;
      case Pose::HANG:
        c.state = Climber::HANGING;
        for (int side = 0; side < 2; ++side) {
          HandGrip& h = c.hands[static_cast<std::size_t>(side)];
          h.phase = HandGrip::GRIPPED;
          // For a climber at (0, 1, 0) the anchors land at (-0.28, 1.75, -0.3) and (0.28, 1.75,
          // -0.3), side 0 on negative x.
          h.anchor_world = at + Vector3(side == 0 ? -0.28f : 0.28f, 0.75f, -0.3f);
          h.anchor_normal = Vector3(0, 0, 1);  // the wall face toward the climber
        }
        break;
      case Pose::JUMP:
        c.state = Climber::AIRBORNE;
        c.legs_tucked = true;
        c.puppet = true;
        c.net_velocity = Vector3(0.0f, 2.5f, -1.5f);
        break;
    }
  }

  // Each call builds its own scene, which dies on return, so the result carries only the image and
  // plain numbers.
  Shot shoot(Pose p, const eng::Dictionary& outfit, const std::string& file) {
    Shot shot;
    test::PhysicsScene scene;
    eng::Renderer* renderer = add_renderer(scene.tree, W, H, 1024);
    // The untouched Shot has a figure of 0, so the size check in the test fails.
    if (!renderer) return shot;
    auto* world = test::figure_stage(scene.tree, renderer, Vector3(1.1f, 1.5f, -3.2f), Vector3(0.0f, 1.2f, 0.0f));

    auto c = std::make_unique<Climber>();
    // Without gravity the climber does not fall away from the ground point or anchors that were
    // computed from its starting position.
    c->config.gravity_scale = 0.0f;
    c->set_position(Vector3(0.0f, 1.0f, 0.0f));
    c->outfit_override = outfit;
    Climber* climber = world->add_child(std::move(c));
    pose(*climber, p);
    // The visual comes last, so it is built on a climber that is already placed, dressed and
    // posed.
    climber->make_child<ClimberVisual>();
    shot.image = draw(scene.tree, renderer, "climber_visual_" + file + ".png", 60);
    for (int y = 0; y < shot.image.height(); ++y) {
      for (int x = 0; x < shot.image.width(); ++x) {
        const Color px = shot.image.pixel(x, y);
        // Background pixels are skipped before any measuring, so they neither widen the bounds nor
        // enter the colour counts.
        if (near_background(px)) continue;
        ++shot.figure;
        shot.top_row = std::min(shot.top_row, y);
        shot.bottom_row = std::max(shot.bottom_row, y);
        shot.left_col = std::min(shot.left_col, x);
        shot.right_col = std::max(shot.right_col, x);
        if (orange_like(px)) ++shot.orange;
        if (mint_like(px)) ++shot.mint;
        // Either jacket colour counts, so one measure serves both outfits.
        if (orange_like(px) || mint_like(px)) shot.jacket_top = std::min(shot.jacket_top, y);
        if (outline_like(px)) ++shot.outline;
        if (skin_like(px)) ++shot.skin;
      }
    }
    return shot;
  }
};

TEST_F(ClimberVisualRenderTest, ThreePosesInTwoOutfits) {
  const eng::Dictionary plain;
  const eng::Dictionary fancy{{"hat", "hat_viking"},       {"jacket", "jacket_mint"}, {"pack", "pack_rocket"},
                              {"gloves", "gloves_sticky"}, {"chalk", "chalk_big"},    {"rope", "rope_rainbow"}};
  const Pose poses[3] = {Pose::STAND, Pose::HANG, Pose::JUMP};
  const char* names[3] = {"stand", "hang", "jump"};
  // All six pictures are taken before any check, because the last checks compare poses within one
  // outfit.
  Shot shots[2][3];
  for (int o = 0; o < 2; ++o)
    for (int i = 0; i < 3; ++i)
      shots[o][i] = shoot(poses[i], o == 0 ? plain : fancy, std::string(names[i]) + (o == 0 ? "_plain" : "_fancy"));

  for (int o = 0; o < 2; ++o) {
    for (int i = 0; i < 3; ++i) {
      const Shot& s = shots[o][i];
      SCOPED_TRACE(std::string(names[i]) + (o == 0 ? " plain" : " fancy"));
      // Integer division gives 5942, so the figure needs at least 5943 pixels and, by the next
      // check, fewer than 41600.
      EXPECT_GT(s.figure, W * H / 14) << "the climber fills a good part of the frame";
      EXPECT_LT(s.figure, W * H / 2);
      // Together these four bounds keep a border of three pixels clear on every side, rows 0 to 2
      // and 317 to 319 for instance; a cropped figure would spoil the comparisons between poses.
      EXPECT_GT(s.top_row, 2) << "the whole figure is in the frame";
      EXPECT_LT(s.bottom_row, H - 3);
      EXPECT_GT(s.left_col, 2);
      EXPECT_LT(s.right_col, W - 3);
      EXPECT_GT(s.outline, s.figure / 40) << "the toon outline is drawn";
      EXPECT_GT(s.skin, 60) << "face and hands show";
      if (o == 0) {
        EXPECT_GT(s.orange, 400);
        EXPECT_LT(s.mint, 40);
      } else {
        EXPECT_GT(s.mint, 400);
        EXPECT_LT(s.orange, s.mint / 4);
      }
    }
    const Shot& stand = shots[o][0];
    const Shot& hang = shots[o][1];
    const Shot& jump = shots[o][2];
    // Smaller rows are higher: if the standing jacket starts at row 150, the hanging one must
    // start above row 90.
    EXPECT_LT(hang.jacket_top, stand.jacket_top - 60) << "hanging arms reach above the head";
    EXPECT_LT(hang.top_row, stand.top_row) << "the hands are the highest part";
    EXPECT_GT(jump.right_col - jump.left_col, stand.right_col - stand.left_col + 10) << "arms spread in the jump";
  }
}

}  // namespace
}  // namespace tez
