// Headless pictures of the team overlay at 1280 x 720 over a plain sky: a countdown digit, the
// start burst, the race timer with the player's place, the height bar of four climbers (two of
// them side by side), the emote wheel on each choice, and the race and co-op finales with four
// cards. Checked for what must show where; the PNGs land in /tmp (team_hud_*.png).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "coop/emotes.h"
#include "coop/team.h"
#include "engine/core/format.h"
#include "tests/support/image_count.h"
#include "tests/ui/hud_picture_fixture.h"
#include "ui/team_hud.h"

namespace tez::test {
namespace {

// Puts the overlay into a known state, draws it, and counts the pixels of a colour class inside a
// rectangle taken from a control or worked out from the overlay's own constants. Lower bounds
// prove that something is drawn there, and zero counts prove that something else is not. Tests
// start with team_at, which builds the scene and a team of four, then set race fields, the wheel
// or a finale, run enough frames for fades and bursts, and take a shot. Text and visibility are
// checked beside the pixels, so a failure tells a wrong state from a wrong picture.
constexpr eng::Color SKY = HudPictureFixture::SKY;
constexpr std::array<const char*, 4> NAMES{"Аня", "Борис", "Вера", "Глеб"};

using Pred = std::function<bool(const eng::Color&)>;

float luma(const eng::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
// Near-white text passes, while a pure green pixel has a luma of 0.587 and does not.
bool bright(const eng::Color& c) { return luma(c) > 0.85f; }
// The last clause asks for real warmth: (0.8, 0.6, 0.48) passes the first three limits but is
// rejected, since red leads blue by 0.32 only.
bool golden(const eng::Color& c) { return c.r > 0.75f && c.g > 0.55f && c.b < 0.5f && c.r - c.b > 0.35f; }
// Red below 0.6 here and above 0.75 in golden keep the two classes apart, so one pixel cannot
// count for both. The countdown test relies on that when gold gives way to green.
bool greenish(const eng::Color& c) { return c.g > 0.75f && c.r < 0.6f && c.b < 0.6f; }
bool dark(const eng::Color& c) { return luma(c) < 0.2f; }
Pred like(const eng::Color& want) {
  // The colour is captured by value, since the returned predicate outlives the reference it was
  // made from.
  return [want](const eng::Color& c) { return near_rgb(c, want, 0.08f); };
}

class TeamHudRenderTest : public HudPictureFixture {
 public:
  void SetUp() override {
    HudPictureFixture::SetUp();
    // The flag is static and outlives a test, so a wheel left open by a failed assertion would
    // leak into the next one. It is cleared before and after each test for that reason.
    TeamHud::wheel_open = false;
  }
  void TearDown() override {
    TeamHud::wheel_open = false;
    HudPictureFixture::TearDown();
  }
  static int count(const eng::Image& img, const eng::Rect2& r, const Pred& pred) {
    // The corners are cut to whole pixels, so a rectangle with fractional edges may shift by up to
    // a pixel. The count limits leave room for that.
    return find_pixels(img, pred, int(r.position.x), int(r.position.y), int(r.end().x), int(r.end().y)).count;
  }
  // A team of four at those heights; the player's climber is slot 0. The camera looks away
  // from them into the sky.
  void team_at(const std::array<float, 4>& heights) {
    build(eng::Vector3(0.0f, heights[0], 0.0f));
    team = scene.root()->make_child<Team>();
    climber->player_name = NAMES[0];
    team->add_member(climber, 0);
    for (int i = 1; i < 4; ++i) {
      // The mates stand at x = 42, 44 and 46 with z = 40, away from the player at the origin, and
      // differ in height as the caller asks.
      Climber* c = spawn(eng::Vector3(40.0f + 2.0f * float(i), heights[std::size_t(i)], 40.0f), false);
      c->player_name = NAMES[std::size_t(i)];
      team->add_member(c, i);
    }
    player->camera_rig->pitch = 0.6f;
    frames();
  }
  TeamHud* team_hud() const { return dynamic_cast<TeamHud*>(hud->team_hud.get()); }
  static eng::Rect2 rect_of(const eng::Control* c) { return c->global_rect(); }

  // Cards come in finishing order while slots do not: order {2, 0, 3, 1} puts slot 2 first, and it
  // is also the race winner. The co-op summary has no winner, hence -1.
  TeamSummary summary(bool race) const {
    TeamSummary s;
    s.mode = race ? "race" : "coop";
    s.winner = race ? 2 : -1;
    s.time = race ? 312.4 : 2710.0;
    const std::array<int, 4> order{2, 0, 3, 1};
    const std::array<const char*, 4> titles{"Король горы", "Спаситель", "Штурман", "Неваляшка"};
    const std::array<const char*, 4> descs{"раньше всех у Обсерватории", "поймал друзей 3 раза",
                                           "отметил уступов для команды: 5", "сорвался 4 раза — и снова в строю"};
    for (std::size_t i = 0; i < 4; ++i) {
      TeamSummary::Card c;
      c.slot = order[i];
      c.name = NAMES[std::size_t(order[i])];
      c.place = int(i) + 1;
      // The first three places get 312.4, 332.4 and 352.4 s. The fourth gets -1, the mark of a
      // climber who has not arrived, and its height line below reads 131 m instead of 162 m to
      // match.
      c.time = i < 3 ? 312.4 + 20.0 * double(i) : -1.0;
      c.title = titles[i];
      c.desc = descs[i];
      c.lines = {eng::fmt("Высота: %d м", i < 3 ? 162 : 131), "Поймал друзей: 1 · срывов: 2", "Сигналов команде: 4"};
      s.cards.push_back(c);
    }
    return s;
  }

  Team* team = nullptr;
};

TEST_F(TeamHudRenderTest, CountdownDigitBurstAndTimer) {
  team_at({2.0f, 30.0f, 31.0f, 90.0f});
  team->mode = std::string(Team::RACE_MODE);
  team->race_phase = Team::COUNTDOWN;
  // With 2.5 s left the digit is 3: the countdown shows the seconds rounded up.
  team->race_time = 2.5;
  frames(20);
  TeamHud* th = team_hud();
  eng::Image img = shot("team_hud_count.png");
  ASSERT_EQ(th->count_label()->text, "3");
  // The digit's rectangle is kept for the later shots too, so the burst and its absence are looked
  // for in the same part of the screen even once the label is hidden.
  const eng::Rect2 box = rect_of(th->count_label());
  EXPECT_GT(count(img, box, golden), 3000) << "a big gold digit";
  EXPECT_EQ(count(img, box, greenish), 0);
  EXPECT_GT(count(img, rect_of(th->timer_label()), bright), 300) << "the timer at the top left";

  // The burst comes from the overlay having seen the countdown and then the run, so the phases
  // must be set in this order with frames between them.
  team->race_phase = Team::RUN;
  team->race_time = 0.1;
  frames(10);
  img = shot("team_hud_go.png");
  ASSERT_EQ(th->count_label()->text, "ВПЕРЁД!");
  EXPECT_GT(count(img, box, greenish), 3000) << "the green burst";
  EXPECT_EQ(count(img, box, golden), 0);

  team->race_time = 75.3;
  // 80 frames are about 1.33 s, longer than the 1.2 s burst. The race clock does not move with
  // them: the timer still reads 1:15.3 for 75.3 s, so the test alone sets the time.
  frames(80);
  img = shot("team_hud_timer.png");
  EXPECT_FALSE(th->count_label()->is_visible());
  EXPECT_EQ(count(img, box, greenish), 0) << "the burst has gone";
  // The player stands at 2 m below mates at 30, 31 and 90 m, which makes fourth place.
  EXPECT_EQ(th->timer_label()->text, "Гонка 1:15.3 · ты 4-й по высоте");
  const eng::Rect2 timer = rect_of(th->timer_label());
  EXPECT_GT(count(img, timer, bright), 1500);
  EXPECT_GT(count(img, timer, dark), 500) << "its dark outline";
}

TEST_F(TeamHudRenderTest, HeightBarWithFourClimbersTwoOfThemClose) {
  team_at({20.0f, 60.0f, 61.0f, 140.0f});
  const eng::Image img = shot("team_hud_bar.png");
  ASSERT_TRUE(team_hud()->bar_shown());
  // At 720 px the factor is 0.8, so the bar stands at x = 1280 - 43.2 = 1236.8 and runs from y0 =
  // 446.4 at the bottom up to y1 = 134.4.
  const float s = TeamHud::size_factor(H);
  const float x = W - 54.0f * s;
  const float y0 = 0.62f * H;
  const float y1 = 168.0f * s;
  // Screen y grows downwards, so a greater height gives a smaller y. There is no clamping, so
  // heights passed here must lie between 0 and H_MAX.
  auto y_at = [&](float h) { return y0 + (y1 - y0) * h / TeamHud::H_MAX; };
  auto around = [](float cx, float cy, float r) { return eng::Rect2(cx - r, cy - r, 2.0f * r, 2.0f * r); };
  // The bar itself between the dots, and the gold dome on top.
  EXPECT_GT(count(img, eng::Rect2(x - 2.0f, y_at(100.0f), 4.0f, 30.0f), [](const eng::Color& c) { return !near_rgb(c, SKY, 0.1f); }), 100);
  EXPECT_GT(count(img, around(x, y1 - 8.0f * s, 7.0f * s), golden), 60);
  // Each dot in its colour: slot 0 (the player) and 3 on the bar, slot 1 on it, slot 2 (just
  // above slot 1) moved to the left.
  const float d = TeamHud::DOT_SHIFT * s;
  EXPECT_GT(count(img, around(x, y_at(20.0f), 6.0f * s), like(Team::color_of(0))), 20);
  EXPECT_GT(count(img, around(x, y_at(60.0f), 5.0f * s), like(Team::color_of(1))), 15);
  EXPECT_GT(count(img, around(x - d, y_at(61.0f), 5.0f * s), like(Team::color_of(2))), 15);
  // The same colour must be missing at the unshifted place, which proves that the dot was moved
  // and not drawn twice.
  EXPECT_EQ(count(img, around(x, y_at(61.0f), 4.0f * s), like(Team::color_of(2))), 0);
  EXPECT_GT(count(img, around(x, y_at(140.0f), 5.0f * s), like(Team::color_of(3))), 15);
  // The player's height to the left of its dot.
  EXPECT_GT(count(img, eng::Rect2(x - 74.0f * s, y_at(20.0f) - 10.0f * s, 50.0f * s, 20.0f * s), [](const eng::Color& c) { return luma(c) > 0.7f; }), 8);
}

TEST_F(TeamHudRenderTest, TheWheelOnEachChoice) {
  team_at({2.0f, 10.0f, 20.0f, 30.0f});
  TeamHud* th = team_hud();
  const eng::Vector2 c(W * 0.5f, H * 0.5f);
  // The disc centres lie at 0.78 of the wheel's radius: up, left and right. Below there is no
  // disc, since that direction cancels.
  const float r = 0.78f * TeamHud::WHEEL_R;
  struct Case {
    eng::Vector2 pointer;
    int choice;
    const char* file;
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, Emotes::SMART, "team_hud_wheel_smart.png"},
      {{0.0f, -100.0f}, Emotes::PING, "team_hud_wheel_ping.png"},
      {{-100.0f, 10.0f}, Emotes::WAVE, "team_hud_wheel_wave.png"},
      {{100.0f, 10.0f}, Emotes::HELP, "team_hud_wheel_help.png"},
      {{0.0f, 100.0f}, Emotes::NONE, "team_hud_wheel_cancel.png"},
  };
  const std::array<eng::Vector2, 3> discs{c + eng::Vector2(0.0f, -r), c + eng::Vector2(-r, 0.0f),
                                          c + eng::Vector2(r, 0.0f)};
  // Runs parallel to discs: entry i names the choice drawn at centre i, so the two lists must
  // change together.
  const std::array<int, 3> kinds{Emotes::PING, Emotes::WAVE, Emotes::HELP};
  for (const Case& k : cases) {
    // Opening puts the pointer back to the centre, so the single move that follows is also the
    // pointer's final offset.
    th->open_wheel();
    TeamHud::move_wheel(k.pointer);
    ASSERT_EQ(TeamHud::wheel_choice, k.choice) << k.file;
    const eng::Image img = shot(k.file);
    for (std::size_t i = 0; i < 3; ++i) {
      // The disc's ring between the unchosen and the chosen radius is gold only when chosen.
      const int gold = count(img, eng::Rect2(discs[i].x + 39.0f, discs[i].y - 3.0f, 6.0f, 6.0f), golden);
      // The sample is 6 by 6 pixels, 36 at most, so more than 20 means mostly gold. The smart and
      // cancel cases match no disc, and there all three must stay without gold.
      if (kinds[i] == k.choice) {
        EXPECT_GT(gold, 20) << k.file << " disc " << i;
      } else {
        EXPECT_EQ(gold, 0) << k.file << " disc " << i;
      }
    }
    // The white pointer dot, and the line under the wheel.
    EXPECT_GT(count(img, eng::Rect2(c + k.pointer * 0.6f - eng::Vector2(5.0f), eng::Vector2(10.0f)), bright), 40);
    EXPECT_GT(count(img, eng::Rect2(c.x - 200.0f, c.y + TeamHud::WHEEL_R + 50.0f, 400.0f, 26.0f), bright), 100);
    // Closing ends this case, so the next pass opens a fresh wheel. The drawn state follows on the
    // next frame, hence the extra frame before wheel_shown is checked after the loop.
    th->close_wheel();
  }
  frames();
  EXPECT_FALSE(th->wheel_shown());
}

TEST_F(TeamHudRenderTest, RaceAndCoopFinalesWithFourCards) {
  team_at({2.0f, 10.0f, 20.0f, 30.0f});
  TeamHud* th = team_hud();
  for (bool race : {true, false}) {
    th->show_finale(summary(race));
    // The finale takes a third of a second to fade in. 30 frames are half a second, so colours are
    // measured at full strength.
    frames(30);
    const eng::Image img = shot(race ? "team_hud_finale_race.png" : "team_hud_finale_coop.png");
    // Must be fatal, since the loop below indexes four children.
    ASSERT_EQ(th->cards()->child_count(), 4u);
    EXPECT_EQ(th->finale_head()->text, race ? "ПОБЕДА: Вера!" : "ВСЯ КОМАНДА НА ВЕРШИНЕ!");
    EXPECT_GT(count(img, rect_of(th->finale_head()), golden), 2000) << "the gold head";
    // The sky behind is dimmed everywhere.
    EXPECT_LT(luma(img.average(0, 0, 40, 40)), 0.45f);
    // Each card framed in its climber's colour, in the summary's order.
    const std::array<int, 4> order{2, 0, 3, 1};
    float last_x = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto* card = dynamic_cast<const eng::Control*>(th->cards()->children()[i].get());
      const eng::Rect2 r = rect_of(card);
      EXPECT_GE(r.size.x, 290.0f);
      EXPECT_GE(r.size.y, 330.0f);
      EXPECT_GT(r.position.x, last_x);
      last_x = r.position.x;
      // A strip 4 px wide over the middle 40 % of the card's height, clear of the corners. On a
      // card 330 px high that is about 528 pixels, of which 100 must have the frame's colour.
      const eng::Rect2 left_edge(r.position.x, r.position.y + r.size.y * 0.3f, 4.0f, r.size.y * 0.4f);
      EXPECT_GT(count(img, left_edge, like(Team::color_of(order[i]))), 100) << "card " << i;
      EXPECT_GT(count(img, r, golden), 300) << "its gold award title, card " << i;
    }
    // Holds for the race finale as well: the button depends on a co-op session and not just on the
    // mode.
    EXPECT_EQ(th->restart_button()->is_visible(), false) << "no co-op session in this picture";
    EXPECT_GT(count(img, rect_of(th->close_button()), bright), 300);
    th->hide_finale();
  }
}

}  // namespace
}  // namespace tez::test
