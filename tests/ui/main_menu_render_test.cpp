// Headless pictures of the menu layer at 1280 x 720 with the engine's fonts over a plain sky:
// the pause menu, the confirm panel, the camps list (lit, unlit, last), the difficulty cards
// and a half-done black fade, checked for text, frames and icons where they belong. The PNGs
// land in /tmp (menu_*.png) for the developer to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/ui/ui_service.h"
#include "engine/render/image.h"
#include "tests/support/image_count.h"
#include "tests/ui/menu_picture_fixture.h"
#include "ui/fire_dot.h"
#include "ui/menu_theme.h"

namespace tez::test {
namespace {

using Pred = std::function<bool(const eng::Color&)>;

float luma(const eng::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
bool golden(const eng::Color& c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.5f && c.r - c.b > 0.35f; }
bool bright(const eng::Color& c) { return luma(c) > 0.8f; }
bool orange(const eng::Color& c) { return c.r > 0.85f && c.g > 0.3f && c.g < 0.75f && c.b < 0.3f; }
bool green(const eng::Color& c) { return c.g > 0.7f && c.r < 0.5f && c.b < 0.55f; }

class MainMenuRenderTest : public MenuPictureFixture {
 public:
  // The control's rectangle on screen, grown or shrunk by d pixels.
  static eng::Rect2 rect_of(const eng::Control* c, float d = 0.0f) {
    eng::Rect2 r = c->global_rect();
    return eng::Rect2(r.position - eng::Vector2(d), r.size + eng::Vector2(2.0f * d));
  }
  // A band just inside a button's edge: where its frame is drawn.
  int frame_pixels(const eng::Image& img, const eng::Control* c, const Pred& pred) {
    const eng::Rect2 r = rect_of(c);
    const eng::Rect2 left(r.position + eng::Vector2(0.0f, r.size.y * 0.3f), eng::Vector2(4.0f, r.size.y * 0.4f));
    const eng::Rect2 top(r.position + eng::Vector2(r.size.x * 0.3f, 0.0f), eng::Vector2(r.size.x * 0.4f, 4.0f));
    return count_in(img, left, pred) + count_in(img, top, pred);
  }
};

bool frame_gold(const eng::Color& c) { return c.r > 0.55f && c.g > 0.45f && c.b < 0.45f && c.r > c.b + 0.25f; }
bool focus_blue(const eng::Color& c) { return c.b > 0.8f && c.g > 0.6f && c.r < 0.6f; }

TEST_F(MainMenuRenderTest, ThePauseMenu) {
  SaveGame::climbing = true;
  SaveGame::run_time = 125.0;
  open(true);
  const eng::Image img = shot("menu_pause.png");
  // The gold title at the top of the column, the shade darkening the left of the sky.
  EXPECT_GT(count_in(img, rect_of(menu->title_label()), golden), 400);
  EXPECT_LT(luma(img.pixel(20, 700)), luma(img.pixel(1260, 700)) - 0.25f);
  EXPECT_NEAR(luma(img.pixel(1100, 40)), luma(SKY), 0.05f) << "the right of the screen is clear";
  // Every visible button has its frame and its text inside; the focused one its blue frame.
  for (const char* key : {"resume", "new", "continue", "camps", "difficulty", "controls", "to_menu", "quit"}) {
    SCOPED_TRACE(key);
    const eng::Button* b = menu->button(key);
    ASSERT_TRUE(b->is_visible_in_tree());
    EXPECT_GE(b->global_rect().position.x, 69.0f);
    EXPECT_GT(count_in(img, rect_of(b, -8.0f), bright), 60) << "a caption";
    if (std::string(key) == "resume") {
      EXPECT_GT(frame_pixels(img, b, focus_blue), 20);
    } else {
      EXPECT_GT(frame_pixels(img, b, frame_gold), 20);
    }
  }
  // The column runs top to bottom in its order, inside the screen.
  EXPECT_LT(menu->button("resume")->global_rect().position.y, menu->button("new")->global_rect().position.y);
  EXPECT_LT(menu->button("difficulty")->global_rect().end().y, menu->stats_label()->global_rect().position.y);
  EXPECT_LE(menu->stats_label()->global_rect().end().y, H - 30.0f);
  EXPECT_GT(count_in(img, rect_of(menu->stats_label()), [](const eng::Color& c) { return luma(c) > 0.55f; }), 100);
}

TEST_F(MainMenuRenderTest, TheConfirmPanel) {
  SaveGame::climbing = true;
  SaveGame::lit_camps = {"t2"};
  open(false, "confirm");
  const eng::Image img = shot("menu_confirm.png");
  const eng::Button* yes = menu->button("confirm_yes");
  const eng::Button* no = menu->button("confirm_no");
  EXPECT_NEAR(yes->global_rect().position.x + no->global_rect().end().x, W, 4.0f) << "the row is centred";
  EXPECT_GT(frame_pixels(img, no, focus_blue), 20) << "Отмена has the focus";
  EXPECT_GT(frame_pixels(img, yes, frame_gold), 20);
  EXPECT_GT(count_in(img, rect_of(yes, -8.0f), bright), 60);
  // The gold question above the buttons, in the middle of the screen.
  EXPECT_GT(count_in(img, eng::Rect2(eng::Vector2(W * 0.5f - 300.0f, 200.0f), eng::Vector2(600.0f, yes->global_rect().position.y - 200.0f)),
                  golden),
            300);
  EXPECT_FALSE(menu->button("new")->is_visible_in_tree());
}

TEST_F(MainMenuRenderTest, TheCampsList) {
  SaveGame::lit_camps = {"t2"};
  SaveGame::last_camp = "t2";
  open(true, "camps");
  const eng::Image img = shot("menu_camps.png");
  const std::vector<BigButton*> rows = menu->camp_rows();
  ASSERT_EQ(rows.size(), 3u);
  auto dot_rect = [](BigButton* row) { return rect_of(row->get_node_as<FireDot>("FireDot"), 2.0f); };
  EXPECT_GT(count_in(img, dot_rect(rows[0]), orange), 60) << "the base camp burns";
  EXPECT_EQ(count_in(img, dot_rect(rows[0]), green), 0);
  EXPECT_GT(count_in(img, dot_rect(rows[1]), orange), 60);
  EXPECT_GT(count_in(img, dot_rect(rows[1]), green), 40) << "the last camp's ring";
  EXPECT_EQ(count_in(img, dot_rect(rows[2]), orange), 0) << "cold logs";
  // Lit rows read in light text, the unlit one only in grey.
  EXPECT_GT(count_in(img, rect_of(rows[1]->title_label()), bright), 100);
  EXPECT_EQ(count_in(img, rect_of(rows[2]->title_label()), bright), 0);
  EXPECT_GT(count_in(img, rect_of(rows[2]->title_label()), [](const eng::Color& c) { return luma(c) > 0.4f; }), 50);
  EXPECT_GT(count_in(img, rect_of(menu->button("camps_back"), -8.0f), bright), 40);
}

TEST_F(MainMenuRenderTest, TheDifficultyCards) {
  Difficulty::set_level(Difficulty::HARD);
  open(false, "difficulty");
  EXPECT_EQ(focused(), menu->difficulty_cards()[2]);
  const eng::Image focused_img = shot("menu_difficulty.png");
  EXPECT_GT(frame_pixels(focused_img, menu->difficulty_cards()[2], focus_blue), 20);
  // Without the focus frame over it, the chosen card's own frame shows.
  ui->set_focus(nullptr);
  const eng::Image img = shot("");
  const std::vector<eng::Button*> cards = menu->difficulty_cards();
  ASSERT_EQ(cards.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const eng::Color colour = Difficulty::COLORS[std::size_t(i == 0 ? 0 : i == 1 ? 1 : 2)];
    auto near_colour = [colour](const eng::Color& c) {
      return std::abs(c.r - colour.r) < 0.12f && std::abs(c.g - colour.g) < 0.12f && std::abs(c.b - colour.b) < 0.12f;
    };
    const eng::Control* bar = cards[std::size_t(i)]->get_node_as<eng::Control>("Box/Bar");
    EXPECT_GT(count_in(img, rect_of(bar), near_colour), int(bar->size().x * 3.0f)) << "the level's bar";
    // Only the chosen card wears a frame in its level's colour.
    EXPECT_EQ(frame_pixels(img, cards[std::size_t(i)], near_colour) > 20, i == 2);
  }
  EXPECT_LT(cards[0]->global_rect().end().x, cards[1]->global_rect().position.x);
  EXPECT_LT(cards[1]->global_rect().end().x, cards[2]->global_rect().position.x);
  EXPECT_GT(count_in(img, rect_of(cards[2]->get_node_as<eng::Control>("Box/Mark")), green), 30) << "✓ Выбрано";
}

TEST_F(MainMenuRenderTest, HalfwayThroughTheBlackFade) {
  open(false);
  const eng::Image clear = shot("");
  menu->fade_through([] {});
  frames(0.16);
  const eng::Image img = shot("menu_mid_fade.png");
  const float a = menu->fade_alpha();
  ASSERT_GT(a, 0.35f);
  ASSERT_LT(a, 0.75f);
  // The clear sky on the right darkens by the fade's opacity; the menu under it dims too.
  EXPECT_NEAR(luma(img.pixel(1200, 60)), luma(clear.pixel(1200, 60)) * (1.0f - a), 0.06f);
  EXPECT_LT(count_in(img, rect_of(menu->title_label()), golden), count_in(clear, rect_of(menu->title_label()), golden) / 2);
}

}  // namespace
}  // namespace tez::test
