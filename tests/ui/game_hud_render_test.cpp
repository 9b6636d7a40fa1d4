// Headless pictures of the in-game overlay at 1280 x 720 over a plain sky with the climber in
// view: PC play with the help, a toast and the title; the touch layout; split play; the summit
// view through the binoculars at full and half mask with its card; and the aim gauge's colours
// and hand markers. Checked for what must show where; the PNGs land in /tmp (hud_*.png) for
// the developer to look at.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/format.h"
#include "engine/render/environment.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "tests/support/image_count.h"
#include "tests/ui/hud_picture_fixture.h"
#include "ui/hud_text.h"

namespace tez::test {
namespace {

constexpr eng::Color SKY = HudPictureFixture::SKY;
constexpr eng::Color MASK{0.02f, 0.02f, 0.05f, 1.0f};

using Pred = std::function<bool(const eng::Color&)>;

float luma(const eng::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
bool bright(const eng::Color& c) { return luma(c) > 0.85f; }
bool golden(const eng::Color& c) { return c.r > 0.75f && c.g > 0.55f && c.b < 0.5f && c.r - c.b > 0.35f; }
bool pale_yellow(const eng::Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.5f && c.b < 0.8f; }
bool dark(const eng::Color& c) { return luma(c) < 0.3f; }
bool greenish(const eng::Color& c) { return c.g > 0.75f && c.r < 0.6f && c.b < 0.7f; }
bool reddish(const eng::Color& c) { return c.r > 0.7f && c.g < 0.5f && c.b < 0.5f; }
bool sky_like(const eng::Color& c) { return near_rgb(c, SKY, 0.06f); }

int count(const eng::Image& img, const eng::Rect2& r, const Pred& pred) {
  return find_pixels(img, pred, int(r.position.x), int(r.position.y), int(r.end().x), int(r.end().y)).count;
}

class GameHudRenderTest : public HudPictureFixture {
 public:
  // The control's rectangle on screen, grown (or shrunk) by d pixels.
  static eng::Rect2 rect_of(const eng::Control* c, float d = 0.0f) { return c->global_rect().grow(d, d, d, d); }
  // The frame band along a button's left and top edges.
  static int frame_pixels(const eng::Image& img, const eng::Control* c, const Pred& pred) {
    const eng::Rect2 r = rect_of(c);
    return count(img, eng::Rect2(r.position + eng::Vector2(0.0f, r.size.y * 0.3f), eng::Vector2(4.0f, r.size.y * 0.4f)),
                 pred) +
           count(img, eng::Rect2(r.position + eng::Vector2(r.size.x * 0.3f, 0.0f), eng::Vector2(r.size.x * 0.4f, 4.0f)),
                 pred);
  }
  // A climber on the wall in view: left hand on a hold, the wall under the right in reach.
  void climbing_scene() {
    build(eng::Vector3(0.0f, 1.0f, 0.0f));
    scene.root()->make_child<FlowRecorder>();
    auto* hold = scene.root()->make_child<eng::Node3D>("Hold");
    hold->set_position(eng::Vector3(-0.3f, 2.0f, -0.4f));
    climber->hands[0].attach(hold, hold->global_position(), eng::Vector3(0, 0, 1), 0.6f);
    climber->hands[0].chalk = 1.0f;
    climber->state = Climber::WALL;
    climber->aim_hold_in_reach = true;
  }

};

TEST_F(GameHudRenderTest, PcPlayWithHelpToastAndTitle) {
  climbing_scene();
  hud->show_event("Пристегнулся: Кольцо у жёлоба", 2.5f);
  hud->show_zone("ШАХТЁРСКИЙ ПОЯС", "облака, штольни и паровые трубы");
  frames(2);
  const eng::Image img = shot("hud_pc.png");

  // The help panel: dark behind its fifteen lines, bright text inside.
  const eng::Rect2 help = rect_of(hud->help_panel());
  EXPECT_GT(help.size.y, 15 * 17.0f);
  EXPECT_GT(count(img, help, dark), int(help.size.x * help.size.y * 0.4f));
  EXPECT_GT(count(img, help, bright), 2000);
  // The gold toast, the big white title with its subtitle.
  EXPECT_GT(count(img, rect_of(hud->toast_label()), golden), 300);
  EXPECT_GT(count(img, rect_of(hud->title_label(), 0.0f), bright), 3000);
  EXPECT_GT(count(img, rect_of(hud->subtitle_label()), bright), 400);
  // The state line and the pale yellow hint at the bottom, the height line at the top right.
  EXPECT_EQ(hud->state_label()->text, "На стене · ноги в упоре");
  EXPECT_GT(count(img, rect_of(hud->state_label()), bright), 300);
  EXPECT_GT(count(img, rect_of(hud->hint_label()), pale_yellow), 200);
  EXPECT_GT(count(img, eng::Rect2(640, 18, 620, 60), bright), 800);
  EXPECT_EQ(count(img, eng::Rect2(640, 18, 620, 60), golden), 0);
  // The mode and menu buttons with their gold frames and captions; no touch buttons.
  for (const char* key : {"mode", "menu"}) {
    SCOPED_TRACE(key);
    const eng::Button* b = hud->button(key);
    EXPECT_GT(frame_pixels(img, b, golden), 20);
    EXPECT_GT(count(img, rect_of(b, -8.0f), bright), 60);
  }
  EXPECT_FALSE(hud->button("checkpoint")->is_visible_in_tree());
  // The aim ring, green for a hold within reach, and the gripping left hand's green disc.
  EXPECT_GT(count_in(img, 640, 360, 12, 12, greenish), 30);
  EXPECT_TRUE(greenish(img.pixel(640 - 34, 360)));
}

TEST_F(GameHudRenderTest, TouchLayout) {
  climbing_scene();
  set_touch(true);
  hud->toggle_help();  // the help was open from the start on PC
  frames(1, 5.0);      // the start title has gone
  const eng::Image img = shot("hud_touch.png");
  EXPECT_FALSE(hud->help_panel()->is_visible());
  // Both lines under the top bar, nothing written where the PC lines were.
  EXPECT_GT(count(img, eng::Rect2(240, 142, 800, 28), pale_yellow), 150);
  EXPECT_GT(count(img, eng::Rect2(340, 174, 600, 30), bright), 250);
  EXPECT_EQ(count(img, eng::Rect2(240, 574, 620, 64), pale_yellow), 0);  // left of the touch buttons
  // Four buttons along the top bar, right to left: menu, mode, help, checkpoint.
  float left_edge = W;
  for (const char* key : {"menu", "mode", "help", "checkpoint"}) {
    SCOPED_TRACE(key);
    const eng::Button* b = hud->button(key);
    ASSERT_TRUE(b->is_visible_in_tree());
    EXPECT_LT(b->global_rect().end().x, left_edge + 0.5f);
    left_edge = b->global_rect().position.x;
    EXPECT_GT(frame_pixels(img, b, golden), 20);
    EXPECT_GT(count(img, rect_of(b, -8.0f), bright), 60);
  }
  // No aim gauge in touch mode.
  EXPECT_EQ(count_in(img, 640, 360, 12, 12, greenish), 0);
}

TEST_F(GameHudRenderTest, SplitPlay) {
  climbing_scene();
  hud->set_split(true);
  frames(2);
  const eng::Image img = shot("hud_split.png");
  EXPECT_EQ(count(img, eng::Rect2(340, 560, 600, 90), bright), 0) << "no state line";
  EXPECT_EQ(count(img, eng::Rect2(240, 560, 800, 90), pale_yellow), 0) << "no hint";
  EXPECT_EQ(count_in(img, 640, 360, 50, 12, greenish), 0) << "no gauge";
  EXPECT_FALSE(hud->button("mode")->is_visible_in_tree());
  EXPECT_GT(frame_pixels(img, hud->button("menu"), golden), 20);
  EXPECT_GT(count(img, eng::Rect2(640, 18, 620, 60), bright), 800) << "the height line stays";
}

TEST_F(GameHudRenderTest, SummitViewThroughTheBinoculars) {
  climbing_scene();
  player->set_visible(false);  // the finale's own camera looks away from the climber
  hud->finale_begin();
  hud->finale_mask(1.0f);
  const eng::Image full = shot("hud_summit_mask.png");
  // Opaque near-black blue outside both eyepieces, clear sky at their centres.
  for (const eng::Vector2 p : {eng::Vector2(8, 8), eng::Vector2(1271, 711), eng::Vector2(640, 4), eng::Vector2(640, 715),
                               eng::Vector2(60, 360), eng::Vector2(1220, 360)}) {
    SCOPED_TRACE(eng::fmt("%.0f,%.0f", p.x, p.y));
    EXPECT_TRUE(near_rgb(full.pixel(int(p.x), int(p.y)), MASK, 0.03f));
  }
  const int left_eye = int(640.0f - 0.29f / (W / H) * W);
  const int right_eye = int(640.0f + 0.29f / (W / H) * W);
  EXPECT_TRUE(sky_like(full.pixel(left_eye, 360)));
  EXPECT_TRUE(sky_like(full.pixel(right_eye, 360)));
  EXPECT_GT(luma(full.pixel(640, 360)), luma(SKY) * 0.8f) << "the eyepieces overlap in the middle";
  // Darker toward the rim of an eyepiece than at its centre.
  EXPECT_LT(luma(full.pixel(left_eye - 250, 360)), luma(full.pixel(left_eye - 60, 360)) - 0.1f);
  // Nothing of the overlay shows.
  EXPECT_EQ(count(full, eng::Rect2(0, 0, W, H), golden), 0);

  hud->finale_mask(0.5f);
  hud->finale_card("Время: 12:34 · Падений: 3\nРекорд!");
  frames(90);
  const eng::Image half = shot("hud_summit_card.png");
  // The mask half transparent: the corners halfway between the sky and the mask colour.
  const eng::Color corner = half.pixel(8, 8);
  EXPECT_NEAR(corner.b, (SKY.b + MASK.b) * 0.5f, 0.08f);
  EXPECT_GT(luma(corner), luma(MASK) + 0.1f);
  EXPECT_LT(luma(corner), luma(SKY) - 0.1f);
  // The card at the centre: gold head and frame, white text, pale blue foot.
  SummitView* view = hud->summit_view();
  EXPECT_FLOAT_EQ(view->card_opacity(), 1.0f);
  EXPECT_GT(count(half, rect_of(view->head_label()), golden), 800);
  EXPECT_GT(count(half, rect_of(view->text_label()), bright), 300);
  EXPECT_GT(count(half, rect_of(view->foot_label()), [](const eng::Color& c) {
              return c.b > 0.85f && c.r > 0.55f && c.r < 0.85f;
            }),
            150);
  EXPECT_GT(frame_pixels(half, view->card(), golden), 30);
  EXPECT_NEAR(view->card()->global_rect().position.y, H * 0.5f - 40.0f, 0.5f);
}

TEST_F(GameHudRenderTest, GaugeColoursAndHandMarkers) {
  climbing_scene();
  player->set_visible(false);
  hud->toggle_help();
  hud->show_title();
  hud->title_label()->hide();
  struct Pose {
    const char* file;
    std::function<void(Climber&)> set;
    Pred ring, left, right;
    bool left_filled, right_filled;
  };
  auto white_ring = [](const eng::Color& c) { return luma(c) > 0.78f && std::abs(c.r - c.g) < 0.1f; };
  auto gold_ring = [](const eng::Color& c) { return golden(c); };
  // White at 30 % over the marker's dark disc.
  auto faint = [](const eng::Color& c) { return luma(c) > 0.48f && c.b > c.r; };
  auto pale_red = [](const eng::Color& c) { return c.r > c.g + 0.15f && c.r > c.b; };
  const Pose poses[] = {
      {"hud_gauge_grip.png",
       [](Climber& c) {
         c.aim_hold_in_reach = true;
         c.hands[1].phase = HandGrip::REACHING;
       },
       greenish, greenish, gold_ring, true, false},
      {"hud_gauge_slip.png",
       [](Climber& c) {
         c.aim_hold_in_reach = false;
         c.aim_hit_hold = true;
         c.hands[0].slip = 0.9f;
         c.hands[1].phase = HandGrip::IDLE;
         c.hands[1].tired = true;
       },
       gold_ring, reddish, pale_red, true, false},
      {"hud_gauge_idle.png",
       [](Climber& c) {
         c.aim_hit_hold = false;
         c.hands[0].detach();
         c.hands[1].tired = false;
       },
       white_ring, faint, faint, false, false},
  };
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.file);
    p.set(*climber);
    const eng::Image img = shot(p.file);
    EXPECT_GT(count_in(img, 640, 360, 12, 12, p.ring), 20);
    for (int side : {0, 1}) {
      SCOPED_TRACE(side);
      const int x = 640 + (side == 0 ? -34 : 34);
      const Pred& col = side == 0 ? p.left : p.right;
      const bool filled = side == 0 ? p.left_filled : p.right_filled;
      EXPECT_GT(count_in(img, x, 360, 8, 8, col), filled ? 80 : 12);
      if (!filled) {
        EXPECT_FALSE(col(img.pixel(x, 360))) << "a ring, open in the middle";
      }
      // Its letter below it, white at 80 %.
      const PixelRegion letter =
          find_pixels(img, [](const eng::Color& c) { return luma(c) > 0.75f; }, x - 8, 371, x + 8, 390);
      EXPECT_GT(letter.count, 6);
      EXPECT_GE(letter.x0, x - 6);
      EXPECT_GE(letter.y0, 360 + 24 - 13);
      EXPECT_LE(letter.y1, 360 + 24 + 1);
    }
  }
}

}  // namespace
}  // namespace tez::test
