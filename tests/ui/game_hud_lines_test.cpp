// What the overlay's lines say and how long: a toast for every climber and rope event and for
// each kind of checkpoint, the height line by place (the ground, past the observatory, by the
// second mountain above and below 100 m, hard mode), the progress counters with and without
// run time, the toast and title fades with what cuts them, and binding to the local climber
// (also again after it is freed).
#include <gtest/gtest.h>

#include <functional>

#include "coop/team.h"
#include "core/gear_catalog.h"
#include "engine/core/format.h"
#include "tests/ui/hud_fixture.h"
#include "world/vorn2.h"

namespace tez::test {
namespace {

// Adds nothing to the fixture; the name groups the tests. Most of them call build() and then work
// on hud, climber and rope. A signal or show_event() changes the toast at once, while fades, the
// height line and the binding to a climber move on only in frames(). Checks of an exact toast time
// therefore come before the next frame, and checks of what a frame computes come after it.
class GameHudLinesTest : public HudFixture {};

TEST_F(GameHudLinesTest, AToastForEveryClimberAndRopeEvent) {
  build();
  struct Row {
    const char* name;
    std::function<void(Climber&, BelayRope&)> emit;
    const char* text;
    float seconds;
  };
  // The rows run in order on one climber and one rope, so state set by a row stays for those after
  // it. Numbers are rounded to one decimal: a catch of 3.26 reads as 3.3 м. An unclip with an
  // empty reason still replaces the old toast, with a blank one.
  const Row rows[] = {
      {"exhausted", [](Climber& c, BelayRope&) { c.exhausted_changed.emit(true); }, "Руки забиты — отдыхай!", 2.0f},
      {"left slip", [](Climber& c, BelayRope&) { c.hand_slipped.emit(0); }, "Левая рука соскользнула!", 1.8f},
      {"right slip", [](Climber& c, BelayRope&) { c.hand_slipped.emit(1); }, "Правая рука соскользнула!", 1.8f},
      {"no hand for chalk", [](Climber& c, BelayRope&) { c.chalk_denied.emit(); }, "Освободи руку для магнезии", 1.5f},
      {"knocked", [](Climber& c, BelayRope&) { c.knocked.emit("Бревно сбило с ног!"); }, "Бревно сбило с ног!", 2.2f},
      {"left burn", [](Climber& c, BelayRope&) { c.hand_burned.emit(0); }, "Левая рука обожглась о горячую трубу!", 2.0f},
      {"right burn", [](Climber& c, BelayRope&) { c.hand_burned.emit(1); }, "Правая рука обожглась о горячую трубу!",
       2.0f},
      {"feet blown", [](Climber& c, BelayRope&) { c.feet_blown.emit(); }, "Ветер сдул ноги со стены!", 1.6f},
      {"clipped", [](Climber&, BelayRope& r) { r.clipped_to.emit("Кольцо у жёлоба"); }, "Пристегнулся: Кольцо у жёлоба",
       2.5f},
      {"unclipped", [](Climber&, BelayRope& r) { r.unclipped.emit("Верёвка кончилась — отстегнулся"); },
       "Верёвка кончилась — отстегнулся", 2.0f},
      {"unclipped by a warp", [](Climber&, BelayRope& r) { r.unclipped.emit(""); }, "", 2.0f},
      {"caught", [](Climber&, BelayRope& r) { r.caught.emit(3.26f); }, "Верёвка поймала! (3.3 м)", 2.0f},
      {"station", [](Climber& c, BelayRope&) { c.checkpoint_reached.emit("Канатная станция у вершины"); },
       "Канатка на ТЕЗ-1 «Игла»: прыгни и хватай ручку. Сорвёшься — вернёшься сюда", 5.0f},
      {"summit", [](Climber& c, BelayRope&) { c.checkpoint_reached.emit("Вершина ТЕЗ-0"); },
       "ВЕРШИНА! Загляни в бинокль на смотровой площадке", 7.0f},
      {"camp", [](Climber& c, BelayRope&) { c.checkpoint_reached.emit("Лагерь «Скальный»"); },
       "Лагерь «Скальный» — отдохни у костра", 3.5f},
      {"camp in hard mode",
       [](Climber& c, BelayRope&) {
         // Stays on for the next row, which emits a plain checkpoint and expects the hard-mode
         // wording. Moving or removing this row changes what that one tests. The camp's own text
         // is the same as in normal mode.
         c.hard_active = true;
         c.checkpoint_reached.emit("Лагерь «Ледовый»");
       },
       "Лагерь «Ледовый» — отдохни у костра", 3.5f},
      {"checkpoint in hard mode", [](Climber& c, BelayRope&) { c.checkpoint_reached.emit("Кольцо у жёлоба"); },
       "Кольцо у жёлоба · Хардкор: возврат только к костру", 3.0f},
      {"checkpoint",
       [](Climber& c, BelayRope&) {
         // Ends the hard mode begun two rows above; without it this checkpoint would get the
         // hard-mode text.
         c.hard_active = false;
         c.checkpoint_reached.emit("Кольцо у жёлоба");
       },
       "Чекпоинт: Кольцо у жёлоба", 3.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A long-lived old toast shows that the event replaces both text and time. Without it a row
    // could pass on what the row before left behind.
    hud->show_event("прежний", 9.0f);
    r.emit(*climber, *rope);
    EXPECT_EQ(hud->toast_label()->text, r.text);
    // Read before frames(), since a frame uses up some of the time.
    EXPECT_FLOAT_EQ(hud->toast_time(), r.seconds);
    frames();
    // The shortest toast here lasts 1.5 s, so after one frame each is still outside its fading
    // last second.
    EXPECT_FLOAT_EQ(hud->toast_label()->modulate.a, 1.0f);
  }
  // Getting strength back says nothing.
  hud->show_event("прежний", 9.0f);
  climber->exhausted_changed.emit(false);
  EXPECT_EQ(hud->toast_label()->text, "прежний");
  // No frame has run since show_event(), so the full 9 seconds must remain.
  EXPECT_FLOAT_EQ(hud->toast_time(), 9.0f);
}

TEST_F(GameHudLinesTest, ToastsReplaceEachOtherAndSpeakTouch) {
  build();
  hud->show_event("Первый", 4.0f);
  hud->show_event("Второй", 1.5f);
  EXPECT_EQ(hud->toast_label()->text, "Второй");
  // The newest toast wins even when it is shorter: 1.5 s replaces 4 s, with no queue and no
  // keeping of the longer time.
  EXPECT_FLOAT_EQ(hud->toast_time(), 1.5f);
  hud->show_event("Третий");
  // The time a toast gets when the caller names none.
  EXPECT_FLOAT_EQ(hud->toast_time(), 2.2f);
  set_touch(true);
  // In touch mode a text that names keys is swapped for touch wording on its way to the label, so
  // the label differs from what the signal carried.
  climber->knocked.emit("Поджимай ноги (Ctrl/Q)");
  EXPECT_EQ(hud->toast_label()->text, "ноги поджимаются сами");
}

TEST_F(GameHudLinesTest, TheHeightLineByPlace) {
  build();
  struct Row {
    const char* name;
    eng::Vector3 at;
    bool hard;
    const char* text;
  };
  const eng::Vector3 peak = Vorn2::CENTER;
  // The printed height is y less 0.6, held at zero: 45 gives 44.4 and 0.3 gives 0.0. The distance
  // left stops at 0 above either top. The second mountain takes over the line only when the
  // climber is both near and high: 20 m aside at y = 150 counts, 60 m aside does not, and neither
  // does y = 100 right at its centre.
  const Row rows[] = {
      {"below the floor offset", {0.0f, 0.3f, 20.0f}, false,
       "Высота: 0.0 м · Солнечное подножие\nДо обсерватории: 162 м"},
      {"the mining belt", {0.0f, 45.0f, -40.0f}, false, "Высота: 44.4 м · Шахтёрский пояс\nДо обсерватории: 117 м"},
      {"above the observatory", {0.0f, 170.0f, -62.0f}, false,
       "Высота: 169.4 м · Ледяная вершина\nДо обсерватории: 0 м"},
      {"hard mode", {0.0f, 120.0f, -62.0f}, true,
       "Высота: 119.4 м · Снежные синие скалы · Хардкор\nДо обсерватории: 42 м"},
      {"by the second mountain, high", {peak.x, 150.0f, peak.z}, false,
       "Высота: 149.4 м · ТЕЗ-1 «Игла»\nДо вершины Иглы: 54 м"},
      {"by the second mountain, hard", {peak.x + 20.0f, 150.0f, peak.z}, true,
       "Высота: 149.4 м · ТЕЗ-1 «Игла» · Хардкор\nДо вершины Иглы: 54 м"},
      {"above the second peak", {peak.x, 210.0f, peak.z}, false, "Высота: 209.4 м · ТЕЗ-1 «Игла»\nДо вершины Иглы: 0 м"},
      {"by the second mountain at 100 m", {peak.x, 100.0f, peak.z}, false,
       "Высота: 99.4 м · Шахтёрский пояс\nДо обсерватории: 62 м"},
      {"high, away from the second mountain", {peak.x + 60.0f, 150.0f, peak.z}, false,
       "Высота: 149.4 м · Ледяная вершина\nДо обсерватории: 12 м"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The level is static, not a member of the climber, so it must be set before the frame that
    // writes the line.
    Difficulty::set_level_raw(r.hard ? Difficulty::HARD : Difficulty::NORMAL);
    climber->set_global_position(r.at);
    frames();
    EXPECT_EQ(hud->altitude_label()->text, std::string(r.text) + " · Костры 0/6 · Тайники 0/16");
    // This call gets no climber, yet the hard rows expect the hard-mode mark from it too: the mark
    // comes from the level set above.
    EXPECT_EQ(GameHUD::altitude_text(r.at, ""), r.text);
  }
  // The level would otherwise outlast this test and reach whatever runs next in the process.
  Difficulty::set_level_raw(Difficulty::AUTOMATIC);
}

TEST_F(GameHudLinesTest, CountersOfMainCampsCatalogueCachesAndRunTime) {
  struct Row {
    const char* name;
    std::function<void()> set;
    const char* text;
  };
  const std::string cache_a(GearCatalog::CACHES[0].id);
  const std::string cache_b(GearCatalog::CACHES[5].id);
  // Each row changes the static save and leaves it changed, so the rows build on each other: the
  // camps lit in the second are still counted in the last.
  const Row rows[] = {
      {"a fresh save", [] {}, "Костры 0/6 · Тайники 0/16"},
      {"main camps only",
       [] {
         // Five entries count as 2: a repeated id adds nothing, and not every id belongs to the
         // six.
         SaveGame::lit_camps = {"t2", "t5", "v2a", "base", "t5"};
       },
       "Костры 2/6 · Тайники 0/16"},
      {"catalogue caches found alone",
       [&] {
         // Four entries count as 2: the repeat and the id outside the catalogue are left out, and
         // the team's cache on the next line does not add to the number either.
         SaveGame::found = {cache_a, cache_b, "made_up", cache_a};
         SaveGame::team_found = {std::string(GearCatalog::TEAM_CACHES[0].id)};
       },
       "Костры 2/6 · Тайники 2/16"},
      {"a fresh climb", [] { SaveGame::climbing = true; SaveGame::run_time = 0.5; }, "Костры 2/6 · Тайники 2/16"},
      {"run time", [] { SaveGame::run_time = 75.9; }, "Костры 2/6 · Тайники 2/16 · 1:15"},
      {"over an hour", [] { SaveGame::run_time = 3725.0; }, "Костры 2/6 · Тайники 2/16 · 1:02:05"},
      {"not climbing", [] { SaveGame::climbing = false; }, "Костры 2/6 · Тайники 2/16"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.set();
    EXPECT_EQ(GameHUD::counters_text(), r.text);
  }

  // The line rebuilds them every half second, the first time on the first bound frame.
  SaveGame::reset_memory();
  build(eng::Vector3(0.0f, 0.3f, 20.0f));
  const std::string first = hud->altitude_label()->text;
  EXPECT_NE(first.find("Костры 0/6"), std::string::npos) << first;
  SaveGame::lit_camps = {"t2"};
  // At 60 frames a second the half second is 30 frames. After 28 the old count must still show,
  // and three more pass the rebuild, so a change to the interval or to the frame step breaks one
  // of the two checks.
  frames(28);
  EXPECT_NE(hud->altitude_label()->text.find("Костры 0/6"), std::string::npos);
  frames(3);
  EXPECT_NE(hud->altitude_label()->text.find("Костры 1/6"), std::string::npos) << hud->altitude_label()->text;
}

TEST_F(GameHudLinesTest, ToastAndTitleFadeAndWhatCutsThem) {
  build();
  hud->show_event("Тост", 2.5f);
  hud->show_zone("ШАХТЁРСКИЙ ПОЯС", "облака, штольни и паровые трубы");
  EXPECT_EQ(hud->title_label()->text, "ШАХТЁРСКИЙ ПОЯС");
  EXPECT_EQ(hud->subtitle_label()->text, "облака, штольни и паровые трубы");
  EXPECT_FLOAT_EQ(hud->title_time(), 4.5f);
  struct Step {
    double dt;
    float toast, title;
  };
  // Full until the last second of each; the title ends half a second before its time.
  const Step steps[] = {{1.0, 1.0f, 1.0f}, {1.0, 0.5f, 1.0f}, {1.5, 0.0f, 0.5f}, {0.5, 0.0f, 0.0f}};
  for (const Step& s : steps) {
    frames(1, s.dt);
    EXPECT_NEAR(hud->toast_label()->modulate.a, s.toast, 1e-5f);
    EXPECT_NEAR(hud->title_label()->modulate.a, s.title, 1e-5f);
  }

  // The team's finale cuts the toast and the title; a race cuts the title only.
  auto* team_hud = scene.root()->make_child<TeamHudStub>();
  team_hud->finale = true;
  hud->show_event("Тост", 2.5f);
  hud->show_title();
  frames();
  EXPECT_FLOAT_EQ(hud->toast_time(), 0.0f);
  EXPECT_FLOAT_EQ(hud->title_time(), 0.0f);
  EXPECT_FALSE(hud->cursor_label()->is_visible()) << "no notice over the finale";
  // Has to be cleared before the race part, because the finale would also cut the toast that must
  // survive there.
  team_hud->finale = false;
  auto* team = scene.root()->make_child<Team>();
  team->mode = std::string(Team::RACE_MODE);
  team->race_phase = Team::COUNTDOWN;
  hud->show_event("Тост", 2.5f);
  hud->show_title();
  frames();
  // The cut ends the title's time and alpha but leaves its text in the label, so the text alone
  // does not tell whether a title shows.
  EXPECT_EQ(hud->title_label()->text, "ТЕЗ-0: СПИРАЛЬ");
  EXPECT_FLOAT_EQ(hud->title_time(), 0.0f);
  EXPECT_FLOAT_EQ(hud->title_label()->modulate.a, 0.0f);
  EXPECT_GT(hud->toast_time(), 2.0f);
  // Once the race is done, a title shows again even though the team is still in race mode.
  team->race_phase = Team::DONE;
  hud->show_zone("ЛЕДЯНАЯ ВЕРШИНА", "порывы ветра");
  frames();
  EXPECT_FLOAT_EQ(hud->title_label()->modulate.a, 1.0f);
}

TEST_F(GameHudLinesTest, TheCursorNoticeShowsWhileThePointerIsFreeOnPc) {
  build();
  input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
  frames();
  EXPECT_FALSE(hud->cursor_label()->is_visible());
  input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);
  frames();
  EXPECT_TRUE(hud->cursor_label()->is_visible());
  set_touch(true);
  // Switching to touch hides the notice without waiting for a frame. The check after the next
  // frame shows that the update does not bring it back while the pointer is still free.
  EXPECT_FALSE(hud->cursor_label()->is_visible());
  frames();
  EXPECT_FALSE(hud->cursor_label()->is_visible());
}

TEST_F(GameHudLinesTest, BindsToTheLocalClimberThenItsRopeAndAgainWhenItIsGone) {
  // Made by hand instead of by build(), so that the overlay first runs with no climber in the
  // scene.
  hud = scene.root()->make_child<GameHUD>("HUD");
  hud->show_event("Тост", 2.0f);
  frames(10);
  EXPECT_EQ(hud->climber.get(), nullptr);
  EXPECT_FLOAT_EQ(hud->toast_time(), 2.0f) << "nothing updates unbound";

  // A climber with no rope yet: bound on the next frame, which does nothing else.
  auto* bare = scene.root()->make_child<Climber>("Climber");
  frames();
  EXPECT_EQ(hud->climber.get(), bare);
  EXPECT_EQ(hud->gauge()->climber.get(), bare);
  // The frame that binds returns early: the toast has lost no time and the state line is still
  // empty. The second frame is the first to fill the lines.
  EXPECT_FLOAT_EQ(hud->toast_time(), 2.0f);
  EXPECT_EQ(hud->state_label()->text, "");
  frames();
  EXPECT_EQ(hud->state_label()->text, "В полёте");
  // The climber's signals are hooked at binding and do not wait for a rope.
  bare->hand_slipped.emit(1);
  EXPECT_EQ(hud->toast_label()->text, "Правая рука соскользнула!");

  // Its rope is hooked on the first frame it exists, once.
  auto* own_rope = scene.root()->make_child<BelayRope>("Rope");
  bare->tether = eng::Handle<eng::Node>(own_rope);
  // No frame has run since the tether was set, so the overlay does not hear this catch yet.
  own_rope->caught.emit(1.0f);
  EXPECT_EQ(hud->toast_label()->text, "Правая рука соскользнула!");
  frames(3);
  own_rope->caught.emit(1.0f);
  EXPECT_EQ(hud->toast_label()->text, "Верёвка поймала! (1.0 м)");
  // Three frames have passed with the rope in place; a count of 1 shows that it is not hooked
  // again on each of them.
  EXPECT_EQ(own_rope->caught.connection_count(), 1u);

  // The climber is freed: the lines clear, its rope says nothing more, the next climber binds.
  scene.root()->remove_child(bare);
  frames();
  EXPECT_EQ(hud->climber.get(), nullptr);
  EXPECT_EQ(hud->state_label()->text, "");
  EXPECT_EQ(hud->hint_label()->text, "");
  EXPECT_EQ(hud->altitude_label()->text, "");
  hud->show_event("Тост", 2.0f);
  own_rope->caught.emit(2.0f);
  EXPECT_EQ(hud->toast_label()->text, "Тост");
  spawn(eng::Vector3(0.0f, 1.0f, 0.0f));
  // One frame binds the new climber and does nothing else; the next one hooks its rope, which the
  // catch below needs.
  frames(2);
  EXPECT_EQ(hud->climber.get(), climber);
  rope->caught.emit(2.0f);
  EXPECT_EQ(hud->toast_label()->text, "Верёвка поймала! (2.0 м)");
}

}  // namespace
}  // namespace tez::test
