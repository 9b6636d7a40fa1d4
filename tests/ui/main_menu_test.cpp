// The menu layer on its real controls: each screen's texts and focus, the keyboard and the
// gamepad through every screen, back, the camps and difficulty screens, the black fade and its
// blocked clicks, and the tap heard in the pause menu.
#include "ui/main_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/gear_catalog.h"
#include "engine/audio/audio_player.h"
#include "tests/ui/menu_fixture.h"
#include "ui/fire_dot.h"
#include "ui/menu_theme.h"

namespace tez::test {
namespace {

using ::testing::ElementsAre;

// Adds nothing to MenuFixture; the separate type only gives these tests their own suite name.
// gtest builds a new fixture object for each test, but SaveGame's fields are static, so values
// written there do not go away with the object.
class MainMenuTest : public MenuFixture {};

// With no climb in the save, "continue" and the two pause buttons are hidden, so the focus lands
// on "new" and one RETURN reaches the flow without the confirm screen.
TEST_F(MainMenuTest, TitleMenuWithoutAClimbStartsAtOnce) {
  open(false);
  EXPECT_TRUE(menu->is_open());
  EXPECT_EQ(menu->screen(), "main");
  EXPECT_EQ(menu->title_label()->text, "ТЕЗ-0: СПИРАЛЬ");
  EXPECT_EQ(menu->subtitle_label()->text, "Физическое скалолазание по спирали до обсерватории — 162 м вверх");
  EXPECT_FALSE(menu->button("continue")->is_visible());
  EXPECT_FALSE(menu->button("resume")->is_visible());
  EXPECT_FALSE(menu->button("to_menu")->is_visible());
  EXPECT_EQ(menu->big_button("new")->subtitle(), "С базового лагеря у подножия");
  EXPECT_EQ(focused_name(), "new");
  press(eng::Key::RETURN);
  EXPECT_THAT(flow->calls, ElementsAre("start_new"));
  EXPECT_EQ(menu->screen(), "main") << "no confirm without a climb to lose";
}

// Either cause alone must bring up the question: a lit camp, or a run time over 20 s (21 s here).
// The first RETURN on the confirm screen hits the preselected "no", so a hasty double press cannot
// lose a climb; starting over takes a deliberate LEFT.
TEST_F(MainMenuTest, AClimbInProgressAsksBeforeStartingOver) {
  for (const char* why : {"a lit camp", "more than 20 s"}) {
    SCOPED_TRACE(why);
    // Reset in each pass, or the camp lit in the first would still be there in the second and the
    // 21 s would not be tested alone.
    SaveGame::reset_memory();
    SaveGame::climbing = true;
    if (std::string(why) == "a lit camp") SaveGame::lit_camps = {"t2"};
    else SaveGame::run_time = 21.0;
    // The first pass ends with "start_new" recorded, which would fail the empty check in the
    // second.
    flow->calls.clear();
    open(false);
    EXPECT_EQ(focused_name(), "continue");
    EXPECT_EQ(menu->big_button("new")->subtitle(), "Заново с базового лагеря · находки останутся");
    press(eng::Key::UP);
    ASSERT_EQ(focused_name(), "new");
    press(eng::Key::RETURN);
    EXPECT_EQ(menu->screen(), "confirm");
    EXPECT_EQ(focused_name(), "confirm_no");
    EXPECT_TRUE(flow->calls.empty());
    press(eng::Key::RETURN);
    EXPECT_EQ(menu->screen(), "main") << "Отмена goes back";
    press(eng::Key::UP);
    press(eng::Key::RETURN);
    press(eng::Key::LEFT);
    EXPECT_EQ(focused_name(), "confirm_yes");
    press(eng::Key::RETURN);
    EXPECT_THAT(flow->calls, ElementsAre("start_new"));
  }
}

// Back depends on both the screen and the kind of menu: on the pause menu's main screen it
// resumes, on a sub-screen it returns to main, and on the title menu's main screen it does
// nothing.
TEST_F(MainMenuTest, ThePauseMenuFocusesResumeAndBackResumes) {
  open(true);
  EXPECT_EQ(menu->title_label()->text, "ПАУЗА");
  EXPECT_EQ(menu->subtitle_label()->text, "Игра остановлена · прогресс сохранён");
  EXPECT_TRUE(menu->button("resume")->is_visible());
  EXPECT_TRUE(menu->button("to_menu")->is_visible());
  EXPECT_EQ(menu->button("to_menu")->text, "В главное меню");
  // The title menu does have this button: the difficulty test below passes it on its way down the
  // column.
  EXPECT_FALSE(menu->button("coop")->is_visible());
  EXPECT_EQ(focused_name(), "resume");
  menu->back();
  EXPECT_THAT(flow->calls, ElementsAre("resume"));
  // Back on another screen only returns to the main one; the title menu's main screen stays.
  menu->show_screen("difficulty");
  menu->back();
  EXPECT_EQ(menu->screen(), "main");
  // Drops the "resume" recorded earlier, so the empty check covers only the title menu.
  flow->calls.clear();
  open(false);
  menu->back();
  EXPECT_TRUE(flow->calls.empty());
  EXPECT_EQ(menu->screen(), "main");
}

// The climb is set so that "continue" is a stop in the column. One starting name, three arrow
// steps and four pad steps give the eight names expected; the last step goes right because
// "controls", "to_menu" and "quit" follow each other sideways.
TEST_F(MainMenuTest, KeysAndPadWalkTheMainScreen) {
  SaveGame::climbing = true;
  open(true);
  // Down the column with the arrows, then the d-pad; pad A presses.
  std::vector<std::string> seen = {focused_name()};
  for (int i = 0; i < 3; ++i) {
    press(eng::Key::DOWN);
    seen.push_back(focused_name());
  }
  for (eng::PadButton b : {eng::PadButton::DPAD_DOWN, eng::PadButton::DPAD_DOWN, eng::PadButton::DPAD_DOWN,
                           eng::PadButton::DPAD_RIGHT}) {
    press_pad(b);
    seen.push_back(focused_name());
  }
  EXPECT_THAT(seen,
              ElementsAre("resume", "new", "continue", "camps", "wardrobe", "difficulty", "controls", "to_menu"));
  press_pad(eng::PadButton::A);
  frames(0.2);
  EXPECT_TRUE(flow->calls.empty()) << "the title menu comes behind the black fade";
  frames(0.2);
  EXPECT_THAT(flow->calls, ElementsAre("open_main_menu"));
  press_pad(eng::PadButton::DPAD_RIGHT);
  EXPECT_EQ(focused_name(), "quit");
  // Quitting needs no wait: its call is recorded straight after the key, unlike the one for the
  // title menu above.
  press(eng::Key::RETURN);
  EXPECT_THAT(flow->calls, ElementsAre("open_main_menu", "quit_game"));
}

// Times are shown as hours, minutes and seconds, with the hours left out when there are none: 3909
// s = 3600 + 5 * 60 + 9 reads 1:05:09, and 754 s = 12 * 60 + 34 reads 12:34.
TEST_F(MainMenuTest, TheMainScreenSaysWhereTheClimbStands) {
  SaveGame::climbing = true;
  SaveGame::last_camp = "t2";
  SaveGame::run_time = 3909.0;
  // An edited file: a repeat and an unknown id count nothing extra.
  SaveGame::lit_camps = {"t2", "t2", "zz", "v2a"};
  SaveGame::mark_found(GearCatalog::CACHES[0].id);
  // Pushed straight into the list, past mark_found. The stats line still says 1/16, so only ids
  // the catalog knows are counted as finds.
  SaveGame::found.push_back("forged");
  SaveGame::summits = 3;
  SaveGame::best_time = 754.0;
  open(false);
  EXPECT_EQ(menu->big_button("continue")->subtitle(), "Лагерь «Скальный» · в пути 1:05:09");
  // The same four lit_camps entries give 2 of 9 here and 1 of 6 in the stats line: the two
  // counters work over different sets of fires, so a change to one need not show in the other.
  EXPECT_EQ(menu->big_button("camps")->subtitle(), "Разожжено 2 из 9 · перенос к любому горящему");
  EXPECT_EQ(menu->big_button("difficulty")->title(), "Сложность: Обычный");
  EXPECT_EQ(menu->big_button("difficulty")->subtitle(), "Обычный · Лёгкий мобильный · Хардкор");
  EXPECT_EQ(menu->button("controls")->text, "Управление: мышь и клавиатура");
  EXPECT_EQ(menu->stats_label()->text, "Костры 1/6 · Находки 1/16 · На вершине: 3 раз · Рекорд: 12:34");
  EXPECT_EQ(menu->big_button("wardrobe")->subtitle(),
            "Открыто " + std::to_string(GearCatalog::default_items().size()) + " из 33");

  // A change of the save while open redraws it; a missing last fire reads as the base camp.
  SaveGame::last_camp = "t7";
  // Zero stands for no record yet, so the stats line must say so in words instead of showing a
  // time of 0:00.
  SaveGame::best_time = 0.0;
  SaveGame::vorn2_summits = 2;
  SaveGame::unlock("hat_top");
  // One call redraws everything shown here: the wardrobe's count and its "new" tally follow too,
  // though the argument names only the summit.
  menu->on_save_changed("summit");
  EXPECT_EQ(menu->big_button("continue")->subtitle(), "Базовый лагерь · в пути 1:05:09");
  EXPECT_EQ(menu->stats_label()->text,
            "Костры 1/6 · Находки 1/16 · На вершине: 3 раз · Рекорда пока нет · Игла: 2 раз");
  EXPECT_EQ(menu->big_button("wardrobe")->subtitle(),
            "Открыто " + std::to_string(GearCatalog::default_items().size() + 1) + " из 33 · новых: 1");
}

// In touch mode only the main screen leaves the focus empty. The difficulty and confirm screens
// still set one, on the level in force and on the "no" button.
TEST_F(MainMenuTest, TheControlsButtonSwitchesTouchModeAndTouchModeGivesNoFocus) {
  open(false);
  menu->button("controls")->pressed.emit();
  frames();
  EXPECT_TRUE(TouchMode::enabled());
  EXPECT_EQ(menu->button("controls")->text, "Управление: сенсор") << "the listener redraws";
  // Cleared first, so that the null below proves show_screen set no focus, not that an old one was
  // lost.
  ui->set_focus(nullptr);
  menu->show_screen("main");
  frames();
  EXPECT_EQ(focused(), nullptr);
  menu->show_screen("difficulty");
  frames();
  EXPECT_EQ(focused(), menu->difficulty_cards()[1]) << "easy is in force in touch mode, and takes the focus";
  menu->show_screen("confirm");
  frames();
  EXPECT_EQ(focused_name(), "confirm_no");
}

// The base camp counts as lit though lit_camps holds only "t2", and the "last" mark follows
// last_camp alone. An unlit camp keeps its row, disabled and with a hint instead of a height line.
TEST_F(MainMenuTest, TheCampsScreenListsEveryFireLitOrNot) {
  SaveGame::lit_camps = {"t2"};
  SaveGame::last_camp = "t2";
  open(true, "camps");
  EXPECT_EQ(menu->camp_row_ids(), (std::vector<std::string>{"base", "t2", "t3"}));
  const std::vector<BigButton*> rows = menu->camp_rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->title(), "Базовый лагерь");
  EXPECT_EQ(rows[0]->subtitle(), "подножие · старт восхождения");
  EXPECT_EQ(rows[1]->title(), "Лагерь «Скальный»");
  EXPECT_EQ(rows[1]->subtitle(), "ярус 2 · высота 20 м · последний костёр");
  EXPECT_EQ(rows[2]->title(), "Лагерь «Ледовый» — не разожжён");
  EXPECT_EQ(rows[2]->subtitle(), "ярус 3 · 40 м · дойди до лагеря, чтобы разжечь");
  EXPECT_FALSE(rows[0]->is_disabled());
  EXPECT_FALSE(rows[1]->is_disabled());
  EXPECT_TRUE(rows[2]->is_disabled());
  EXPECT_EQ(*rows[2]->title_label()->font_color, MenuTheme::GREY);
  auto dot = [](BigButton* row) { return row->get_node_as<FireDot>("FireDot"); };
  EXPECT_TRUE(dot(rows[0])->lit && !dot(rows[0])->last);
  EXPECT_TRUE(dot(rows[1])->lit && dot(rows[1])->last);
  EXPECT_FALSE(dot(rows[2])->lit);
  for (BigButton* row : rows) EXPECT_GE(row->combined_minimum_size().y, 64.0f);

  // The first enabled row has the focus; down leads past the unlit row to the back button.
  EXPECT_EQ(focused(), rows[0]);
  press(eng::Key::DOWN);
  EXPECT_EQ(focused(), rows[1]);
  press(eng::Key::DOWN);
  EXPECT_EQ(focused_name(), "camps_back");
  // Up from the back button skips the disabled row as well, so RETURN lands on "t2".
  press(eng::Key::UP);
  press(eng::Key::RETURN);
  EXPECT_THAT(flow->calls, ElementsAre("travel_to t2"));
  // The click must not take the focus either: the next pad step down still goes from "t2" to the
  // back button, which A then presses.
  click(rows[2]);
  EXPECT_EQ(flow->calls.size(), 1u) << "an unlit camp cannot be chosen";
  press_pad(eng::PadButton::DPAD_DOWN);
  press_pad(eng::PadButton::A);
  EXPECT_EQ(menu->screen(), "main");

  // Shown again, the list follows the save.
  SaveGame::lit_camps = {"t2", "t3"};
  // Showing the screen rebuilds its rows, so the pointers in `rows` are not to be used from here
  // on; the checks below ask for the rows again.
  menu->show_screen("camps");
  frames();
  EXPECT_EQ(menu->camp_rows()[2]->title(), "Лагерь «Ледовый»");
  EXPECT_EQ(menu->camp_rows().size(), 3u) << "the old rows are gone";
}

// The walk down starts at "new", since "continue" is hidden without a climb. Choosing a card keeps
// the screen open and restyles the same three cards, so the pointers taken before the choice stay
// good for the checks after it.
TEST_F(MainMenuTest, TheDifficultyCardsChooseTheLevel) {
  open(false);
  press(eng::Key::DOWN);
  press(eng::Key::DOWN);
  ASSERT_EQ(focused_name(), "coop") << "the co-op screens sit above the difficulty";
  press(eng::Key::DOWN);
  ASSERT_EQ(focused_name(), "wardrobe");
  press(eng::Key::DOWN);
  ASSERT_EQ(focused_name(), "difficulty");
  press(eng::Key::RETURN);
  EXPECT_EQ(menu->screen(), "difficulty");
  const std::vector<eng::Button*> cards = menu->difficulty_cards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(focused(), cards[0]) << "the level in force";
  auto mark = [](eng::Button* card) { return card->get_node_as<eng::Label>("Box/Mark")->text; };
  EXPECT_EQ(mark(cards[0]), "✓ Выбрано");
  EXPECT_EQ(mark(cards[2]), "");
  EXPECT_EQ(cards[0]->get_node_as<eng::Label>("Box/Name")->text, "Обычный");
  EXPECT_EQ(cards[1]->get_node_as<eng::Label>("Box/Name")->text, "Лёгкий мобильный");
  EXPECT_EQ(cards[2]->get_node_as<eng::Label>("Box/Name")->text, "Хардкор");
  press(eng::Key::RIGHT);
  press(eng::Key::RIGHT);
  EXPECT_EQ(focused(), cards[2]);
  press(eng::Key::RETURN);
  EXPECT_EQ(Difficulty::level(), Difficulty::HARD);
  // The choice must reach both places: the level in force and the save.
  EXPECT_EQ(SaveGame::difficulty, Difficulty::HARD);
  EXPECT_EQ(mark(cards[2]), "✓ Выбрано");
  EXPECT_EQ(mark(cards[0]), "");
  // The chosen card is also told apart by its border, 5 wide against 3 for the others.
  EXPECT_EQ(cards[2]->style_for(eng::Button::DrawState::NORMAL).border_width[0], 5.0f);
  EXPECT_EQ(cards[0]->style_for(eng::Button::DrawState::NORMAL).border_width[0], 3.0f);
  EXPECT_EQ(menu->big_button("difficulty")->title(), "Сложность: Хардкор");
  // The cards share the row, inside the screen.
  for (eng::Button* card : cards) {
    EXPECT_GE(card->global_rect().position.x, 69.0f);
    EXPECT_LE(card->global_rect().end().x, W - 69.0f);
    EXPECT_GE(card->size().y, 330.0f);
  }
  press(eng::Key::DOWN);
  EXPECT_EQ(focused_name(), "diff_back");
  press(eng::Key::RETURN);
  EXPECT_EQ(menu->screen(), "main");
}

// Calls the menu's own open instead of the fixture's helper, to see the fade from its first
// moment. Black is half gone after 0.7 s and fully gone by 1.45 s.
TEST_F(MainMenuTest, TheFirstOpeningFadesInFromBlack) {
  menu->open(false);
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 1.0f);
  frames(0.7);
  EXPECT_NEAR(menu->fade_alpha(), 0.5f, 0.03f);
  frames(0.75);
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 0.0f);
  menu->close();
  EXPECT_FALSE(menu->is_open());
  menu->open(true);
  EXPECT_FALSE(menu->is_fading()) << "later openings fade only what is left";
}

// The fade in time: at 0.2 s it is still darkening, by 0.35 s it is black and the action has run,
// at 0.45 s it still holds, around 0.75 s it is partly clear, and by 1.05 s it is gone.
TEST_F(MainMenuTest, TheBlackFadeHoldsClicksAndRunsItsActionBehindBlack) {
  open(false);
  std::vector<std::string> done;
  menu->fade_through([&] { done.push_back("warp"); });
  EXPECT_TRUE(menu->fade_blocks_mouse());
  frames(0.2);
  click(menu->button("new"));
  EXPECT_TRUE(flow->calls.empty()) << "clicks are held mid-fade";
  frames(0.15);
  EXPECT_THAT(done, ElementsAre("warp"));
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 1.0f);
  frames(0.1);
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 1.0f) << "a short hold";
  frames(0.3);
  EXPECT_GT(menu->fade_alpha(), 0.3f);
  EXPECT_LT(menu->fade_alpha(), 0.8f);
  frames(0.3);
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 0.0f);
  EXPECT_FALSE(menu->fade_blocks_mouse());
  // The same click as the one held above; that it now starts a game shows the fade alone had
  // stopped it.
  click(menu->button("new"));
  EXPECT_THAT(flow->calls, ElementsAre("start_new"));
}

// Starting a fade over a running one must lose neither action: callers hang real work on them,
// such as opening the title menu. Each runs exactly once, and the picture goes on darkening from
// the present opacity.
TEST_F(MainMenuTest, ASecondFadeStartsFromWhereTheFirstStands) {
  open(false);
  int first = 0, second = 0;
  menu->fade_through([&] { ++first; });
  frames(0.2);
  const float mid = menu->fade_alpha();
  ASSERT_GT(mid, 0.3f);
  menu->fade_through([&] { ++second; });
  EXPECT_NEAR(menu->fade_alpha(), mid, 1e-5f) << "no jump";
  frames(0.35);
  EXPECT_EQ(first, 1) << "the cut fade still did its work";
  EXPECT_EQ(second, 1);
  // Long enough for both fades to end, so an action run a second time would show in the sum.
  frames(1.0);
  EXPECT_EQ(first + second, 2);
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 0.0f);
}

// Unlike fade_through, a flash never takes the mouse. Its action is due after the given 0.45 s,
// and the screen is clear again by 1.1 s.
TEST_F(MainMenuTest, AFlashLetsClicksThroughAndRunsAtOnceDuringAFade) {
  open(false);
  int cuts = 0;
  menu->flash_fade(0.45, [&] { ++cuts; });
  EXPECT_FALSE(menu->fade_blocks_mouse());
  frames(0.46);
  EXPECT_EQ(cuts, 1);
  frames(0.64);
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 0.0f);
  menu->fade_through([] {});
  // No frame is stepped before the check: with a fade already running, the flash calls its action
  // inside this very call instead of queueing it.
  menu->flash_fade(0.45, [&] { ++cuts; });
  EXPECT_EQ(cuts, 2);
}

// With the tree paused, the sound must still advance and the fades must still run, or a fade begun
// from the pause menu would never reach its action.
TEST_F(MainMenuTest, ATapIsHeardInThePauseMenu) {
  open(true);
  tree.set_paused(true);
  press(eng::Key::DOWN);
  press(eng::Key::RETURN);  // "new" with no climb: straight to the flow
  eng::AudioPlayer* tap = nullptr;
  // The tap's player hangs directly under the root, not under the menu. If there are several
  // players, the last one is taken.
  for (const auto& c : tree.root()->children())
    if (auto* p = dynamic_cast<eng::AudioPlayer*>(c.get())) tap = p;
  ASSERT_NE(tap, nullptr);
  frames(0.05);
  EXPECT_GT(tap->playback_position(), 0.02);
  EXPECT_FLOAT_EQ(tap->volume_db(), -8.0f);
  // The fades run while paused too.
  menu->fade_through([] {});
  frames(0.35);
  EXPECT_FLOAT_EQ(menu->fade_alpha(), 1.0f);
}

}  // namespace
}  // namespace tez::test
