// The game's spine on a small main scene: what each way in and out of the menus leaves behind,
// new climbs, continue and travel, summits and collection rewards, the run timer, autosave,
// music and the system notifications.
#include "game/game_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/gear_catalog.h"
#include "engine/audio/audio_player.h"
#include "engine/core/math_funcs.h"
#include "engine/input/system_notifications.h"
#include "engine/platform/main_loop.h"
#include "engine/render/camera_3d.h"
#include "player/belay_rope.h"
#include "player/hero_doll.h"
#include "tests/game/flow_fixture.h"
#include "world/belay_ring.h"

namespace tez::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Mode = GameFlow::Mode;

// Checks the game flow as a state machine over MENU, PLAY and PAUSED, along with what it does to
// the player, save, music, overlay and rewards. A typical test calls build(), leaves the title
// with to_play(), acts through the flow, a key or a signal, and then lets the fade run out.
// SaveGame and Difficulty are static state shared by the scenes, so tests that build more than
// once call reset() in between. To see whether a step wrote the save, forget_save_file() comes
// right before it and saved() right after.
class GameFlowTest : public FlowFixture {};

TEST_F(GameFlowTest, ARealRunLoadsTheSaveAndOpensOnTheTitleMenu) {
  // A climb on disk is what the scene comes up with.
  SaveGame::reset_memory();
  // Saving to disk has to be switched on first, as the save below must really produce a file.
  SaveGame::persist = true;
  SaveGame::light_camp("t2");
  SaveGame::climbing = true;
  SaveGame::save();
  // Memory is wiped after the save, so the lit camp found after build() can only have come from
  // the file.
  SaveGame::reset_for_tests();

  build();
  EXPECT_TRUE(flow->real_run);
  EXPECT_TRUE(SaveGame::persist);
  EXPECT_TRUE(SaveGame::is_lit("t2"));
  EXPECT_EQ(flow->name(), "Game");
  EXPECT_EQ(GameFlow::get_active(), flow);
  EXPECT_TRUE(GameFlow::menu_is_available());
  EXPECT_TRUE(OrbitCamera::pause_opens_menu);
  EXPECT_EQ(flow->mode, Mode::MENU);
  ASSERT_NE(flow->menu(), nullptr);
  EXPECT_TRUE(flow->menu()->is_open());
  EXPECT_FALSE(flow->menu()->in_game());
  EXPECT_FALSE(player->is_visible());
  EXPECT_TRUE(flow->menu_camera()->is_current());
  EXPECT_TRUE(hud->menu_mode);
  EXPECT_FLOAT_EQ(flow->music_target, GameFlow::MUSIC_MENU);

  // The menu scene: a seated hero by the base fire facing it, four hidden lobby dolls.
  HeroDoll* hero = flow->doll();
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->is_sitting());
  EXPECT_TRUE(hero->is_visible());
  const eng::Vector3 seat = GameFlow::seat_for(BASE_FIRE);
  // The doll's origin lies 0.1 below the seat point.
  EXPECT_NEAR(glm::distance(hero->global_position(), seat - eng::Vector3(0.0f, 0.1f, 0.0f)), 0.0f, 1e-4f);
  // A node looks along its negative z axis, so the forward direction is the third basis column
  // negated.
  const eng::Vector3 facing = -hero->global_transform().basis.m[2];
  const eng::Vector3 to_fire = glm::normalize(BASE_FIRE - seat);
  // A dot product above 0.999 allows the hero to look at most about 2.6 degrees past the fire.
  EXPECT_GT(glm::dot(facing, to_fire), 0.999f);
  ASSERT_EQ(flow->lobby_dolls().size(), 4u);
  for (HeroDoll* d : flow->lobby_dolls()) {
    EXPECT_FALSE(d->is_visible());
    // Lobby dolls are dressed from the co-op roster, so they must not follow the own player's
    // saved outfit.
    EXPECT_FALSE(d->follow_save);
    EXPECT_TRUE(d->is_sitting());
  }
  EXPECT_EQ(flow->lobby_dolls()[2]->name(), "LobbyDoll2");
}

TEST_F(GameFlowTest, OutsideARealRunTheGameStartsInPlayAndNeverTouchesTheFile) {
  // The file holds 4 summits, so an accidental load would show up as a 4 in the check for 0 below.
  data_dir.write(std::string(SaveGame::FILE_NAME), "[progress]\nsummits = 4\n");
  // The write time is the witness: a save of identical content would still change it.
  const auto before = std::filesystem::last_write_time(save_file());
  build({.real_run = false});
  EXPECT_FALSE(flow->real_run);
  EXPECT_FALSE(SaveGame::persist);
  EXPECT_EQ(SaveGame::summits, 0) << "nothing is read";
  EXPECT_EQ(flow->mode, Mode::PLAY);
  EXPECT_EQ(flow->menu(), nullptr);
  EXPECT_EQ(flow->doll(), nullptr);
  EXPECT_FALSE(GameFlow::menu_is_available());
  EXPECT_FALSE(OrbitCamera::pause_opens_menu);
  EXPECT_TRUE(player->is_visible());
  EXPECT_TRUE(player->use_local_input);

  // Each of these calls could pause, reward or save in a real run; here the mode must stay PLAY
  // and the file untouched.
  flow->open_pause_menu();
  press(eng::Key::ESCAPE);
  flow->on_summit();
  flow->quit_game();
  run(1.0);
  EXPECT_EQ(flow->mode, Mode::PLAY);
  EXPECT_EQ(std::filesystem::last_write_time(save_file()), before) << "nothing is written";
  EXPECT_EQ(SaveGame::summits, 1) << "rewards live in memory only";
}

// What each way between the modes leaves: mode, pause, player, its input, music and the save.
TEST_F(GameFlowTest, EachWayBetweenTheModes) {
  // One transition: the mode it starts from, the action, and the state expected afterwards. The
  // last field says whether the action itself wrote the save file.
  struct Row {
    const char* name;
    Mode from;
    std::function<void(GameFlowTest&)> act;
    Mode mode;
    bool paused;
    bool player_shown;
    bool local_input;
    float music;
    bool saved;
  };
  // Short names keep the music targets readable in the table.
  const float MENU = GameFlow::MUSIC_MENU, PAUSE = GameFlow::MUSIC_PAUSE, SILENT = GameFlow::MUSIC_SILENT;
  const std::vector<Row> rows = {
      {"new climb from the title", Mode::MENU, [](GameFlowTest& t) { t.flow->start_new(); t.run(1.2); },
       Mode::PLAY, false, true, true, SILENT, true},
      {"resume from the title without a climb", Mode::MENU, [](GameFlowTest& t) { t.flow->resume(); t.run(1.2); },
       Mode::PLAY, false, true, true, SILENT, true},
      {"continue from the title", Mode::MENU, [](GameFlowTest& t) { t.flow->continue_last(); t.run(1.2); },
       Mode::PLAY, false, true, true, SILENT, true},
      {"pause menu refused in the title menu", Mode::MENU, [](GameFlowTest& t) { t.flow->open_pause_menu(); },
       Mode::MENU, false, false, false, MENU, false},
      {"Esc in play", Mode::PLAY, [](GameFlowTest& t) { t.press(eng::Key::ESCAPE); },
       Mode::PAUSED, true, true, true, PAUSE, true},
      {"Start on a pad in play", Mode::PLAY, [](GameFlowTest& t) { t.press_pad(eng::PadButton::START); },
       Mode::PAUSED, true, true, true, PAUSE, true},
      {"campfire travel in play", Mode::PLAY, [](GameFlowTest& t) { t.flow->open_camps_menu("t2"); },
       Mode::PAUSED, true, true, true, PAUSE, true},
      {"Esc in the pause menu", Mode::PAUSED, [](GameFlowTest& t) { t.press(eng::Key::ESCAPE); },
       Mode::PLAY, false, true, true, SILENT, false},
      {"resume from the pause menu", Mode::PAUSED, [](GameFlowTest& t) { t.flow->resume(); },
       Mode::PLAY, false, true, true, SILENT, false},
      {"travel from the pause menu", Mode::PAUSED, [](GameFlowTest& t) { t.flow->travel_to("base"); t.run(1.2); },
       Mode::PLAY, false, true, true, SILENT, true},
      {"to the title from the pause menu", Mode::PAUSED, [](GameFlowTest& t) { t.flow->open_main_menu(); },
       Mode::MENU, false, false, false, MENU, false},
      {"Esc in the title menu", Mode::MENU, [](GameFlowTest& t) { t.press(eng::Key::ESCAPE); },
       Mode::MENU, false, false, false, MENU, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reset();
    // A fresh scene for each row, so nothing left by one transition can satisfy the next.
    build();
    if (row.from != Mode::MENU) to_play();
    if (row.from == Mode::PAUSED) flow->open_pause_menu();
    ASSERT_EQ(flow->mode, row.from);
    // Getting to the starting mode writes the save too, as opening the pause menu does. Dropping
    // the file here makes saved() answer for the row's action alone.
    forget_save_file();
    row.act(*this);
    EXPECT_EQ(flow->mode, row.mode);
    EXPECT_EQ(scene.tree.is_paused(), row.paused);
    EXPECT_EQ(player->is_visible(), row.player_shown);
    EXPECT_EQ(player->use_local_input, row.local_input);
    EXPECT_FLOAT_EQ(flow->music_target, row.music);
    EXPECT_EQ(saved(), row.saved);
    EXPECT_EQ(hud->menu_mode, row.mode != Mode::PLAY) << "the overlay hides under a menu";
    // Camera lock, menu and overlay all hang on one question, whether the mode is PLAY; the doll
    // and menu camera belong to the title alone.
    EXPECT_EQ(player->camera_rig->input_locked, row.mode != Mode::PLAY);
    EXPECT_EQ(flow->menu()->is_open(), row.mode != Mode::PLAY);
    EXPECT_EQ(flow->doll()->is_visible(), row.mode == Mode::MENU);
    EXPECT_EQ(flow->menu_camera()->is_current(), row.mode == Mode::MENU);
    if (row.mode == Mode::PAUSED) {
      EXPECT_TRUE(flow->menu()->in_game());
    }
  }
}

TEST_F(GameFlowTest, CampfireTravelOpensThePauseMenuOnTheCampsScreen) {
  build();
  to_play();
  flow->open_camps_menu("t2");
  EXPECT_EQ(flow->menu()->screen(), "camps");
  // The test lights no camp, yet the list has a row for each fire in the scene.
  EXPECT_EQ(flow->menu()->camp_row_ids(), (std::vector<std::string>{"base", "t2", "t3"}));
}

TEST_F(GameFlowTest, ThePauseMenuCannotOpenDuringTheSummitView) {
  build();
  to_play();
  // Stands in for the summit view. The key and the direct call are both tried, so guarding only
  // the key handler would not be enough.
  hud->finale = true;
  press(eng::Key::ESCAPE);
  flow->open_pause_menu();
  EXPECT_EQ(flow->mode, Mode::PLAY);
  EXPECT_FALSE(scene.tree.is_paused());
}

TEST_F(GameFlowTest, TheHiddenClimberIsFedEmptyFramesBehindTheTitleMenu) {
  build();
  to_play();
  // Held keys in play reach the climber...
  input->feed_event(eng::InputEvent::make_key(eng::Key::W, true));
  // Neither W nor the mouse button is released later, so the idle frames behind the menu cannot
  // come from keys going up.
  input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, true));
  step_ticks(2);
  EXPECT_GT(climber->last_input.move.y, 0.0f);
  // ...but behind the title menu it lets go of everything and stands idle.
  flow->open_main_menu();
  step_ticks(3);
  const ClimbInputFrame empty;
  EXPECT_TRUE(climber->last_input.same_fields(empty));
  EXPECT_FALSE(climber->last_input.grab_left);
  EXPECT_EQ(climber->last_input.move, eng::Vector2(0.0f));
}

TEST_F(GameFlowTest, ANewClimbPutsOutTheFiresAndStartsFromTheBaseCamp) {
  build();
  SaveGame::light_camp("t2");
  SaveGame::climbing = true;
  SaveGame::run_time = 900.0;
  SaveGame::mark_found("g_tent");
  // The fire in the scene and the camp list in the save are separate states, and a new climb has
  // to clear both.
  t2->set_lit(true);
  flow->summit_reached = true;
  // Set before the start because a new climb takes over the level of that moment as run_hard.
  Difficulty::set_level(Difficulty::HARD);
  climber->set_position(eng::Vector3(30.0f, 40.0f, -10.0f));
  flow->start_new();
  // 0.2 s is still inside the fade. Warping now would show the jump on screen, so mode and
  // position change only once it is black.
  run(0.2);
  EXPECT_EQ(flow->mode, Mode::MENU) << "the warp waits for the black";
  run(1.0);
  EXPECT_EQ(flow->mode, Mode::PLAY);
  EXPECT_TRUE(SaveGame::lit_camps.empty());
  EXPECT_EQ(SaveGame::last_camp, "base");
  EXPECT_TRUE(SaveGame::climbing);
  EXPECT_TRUE(SaveGame::run_hard);
  // From 900 back to zero, plus at most the 1.2 s that have run since start_new().
  EXPECT_LT(SaveGame::run_time, 1.5);
  EXPECT_TRUE(SaveGame::is_found("g_tent")) << "finds stay";
  // The base fire burns although lit_camps is empty: the base camp is not kept in that list.
  EXPECT_TRUE(base->lit);
  EXPECT_FALSE(t2->lit);
  EXPECT_FALSE(flow->summit_reached);
  EXPECT_NEAR(glm::distance(climber->global_position(), GameFlow::BASE_SPAWN), 0.0f, 0.05f);
  EXPECT_EQ(hud->lines, (std::vector<std::string>{"title"}));
  EXPECT_NEAR(player->camera_rig->pitch, eng::deg_to_rad(-12.0f), 1e-5f);
}

TEST_F(GameFlowTest, TravelGoesToALitCampAndFallsBackToTheBaseCamp) {
  struct Row {
    const char* id;
    bool lit_in_save;
    const char* lands;
  };
  // Covers a lit camp, an unlit one, an id that is lit in the save but has no fire in the scene,
  // an empty id and the base camp itself. Both a lit entry and a fire are needed to land anywhere
  // but the base.
  for (const Row& row : {Row{"t2", true, "t2"}, Row{"t2", false, "base"}, Row{"t9", true, "base"},
                         Row{"", false, "base"}, Row{"base", false, "base"}}) {
    SCOPED_TRACE(eng::fmt("%s lit %d", row.id, int(row.lit_in_save)));
    reset();
    build();
    to_play();
    // Written straight into the list, so that even the unknown id t9 counts as lit in the save.
    if (row.lit_in_save) SaveGame::lit_camps.push_back(row.id);
    flow->open_pause_menu();
    hud->lines.clear();
    flow->travel_to(row.id);
    run(1.2);
    Campfire* fire = flow->find_fire(row.lands);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(SaveGame::last_camp, row.lands);
    EXPECT_NEAR(glm::distance(climber->global_position(), fire->spawn_point), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(climber->facing_yaw, fire->spawn_yaw);
    // The camera turns with the climber; otherwise the player would arrive looking in the old
    // direction.
    EXPECT_FLOAT_EQ(player->camera_rig->yaw, fire->spawn_yaw);
    EXPECT_EQ(climber->checkpoint_name, fire->title);
    EXPECT_THAT(hud->lines, ElementsAre(eng::fmt("toast %s — продолжаем восхождение|3.0", fire->title)));
  }
}

TEST_F(GameFlowTest, ContinueFromTheTitleResumesTheSavedClimb) {
  build();
  SaveGame::lit_camps = {"t2", "t3"};
  SaveGame::last_camp = "t3";
  SaveGame::climbing = true;
  SaveGame::run_time = 100.0;
  // With a saved climb resume() goes on from its last camp, while without one the same call starts
  // a new climb.
  flow->resume();
  run(1.2);
  EXPECT_EQ(flow->mode, Mode::PLAY);
  EXPECT_NEAR(glm::distance(climber->global_position(), t3->spawn_point), 0.0f, 0.05f);
  // Greater than 100 shows that the clock went on from the saved value instead of starting again
  // at zero.
  EXPECT_GT(SaveGame::run_time, 100.0) << "the same climb goes on";
}

TEST_F(GameFlowTest, TravelWithoutAnyCampfireGoesToTheBaseSpawn) {
  build({.fires = false});
  // No climb is running and the level is hard, so the checks below can tell that travel itself
  // starts one and records its level.
  SaveGame::climbing = false;
  Difficulty::set_level(Difficulty::HARD);
  climber->set_position(eng::Vector3(10.0f, 30.0f, 0.0f));
  flow->travel_to("t4");
  run(1.2);
  EXPECT_TRUE(SaveGame::climbing) << "travelling starts a climb";
  EXPECT_TRUE(SaveGame::run_hard);
  EXPECT_EQ(SaveGame::last_camp, "base");
  EXPECT_NEAR(glm::distance(climber->global_position(), GameFlow::BASE_SPAWN), 0.0f, 0.05f);
  // No fire exists to take a title from, so the base camp's own name has to serve.
  EXPECT_EQ(climber->checkpoint_name, "Базовый лагерь");
}

TEST_F(GameFlowTest, AWarpUnclipsTheBelayRope) {
  build();
  to_play();
  auto* ring = flow->parent()->add_child(std::make_unique<BelayRing>());
  // Subtracting CLIP_POINT puts the ring's clip point, not its origin, 1.5 above the climber.
  ring->set_position(climber->global_position() + eng::Vector3(0.0f, 1.5f, 0.0f) - BelayRing::CLIP_POINT);
  step_ticks(1);
  BelayRope* rope = player->belay_rope.get();
  ASSERT_NE(rope, nullptr);
  rope->toggle_clip();
  // Without this the last check would pass even if the rope had never been clipped.
  ASSERT_TRUE(rope->is_clipped());
  flow->open_pause_menu();
  flow->travel_to("base");
  run(1.2);
  EXPECT_FALSE(rope->is_clipped());
}

TEST_F(GameFlowTest, TheSummitIsRewardedOncePerRun) {
  build();
  to_play();
  // No frame runs between this line and the signal, so the best time can be compared with exactly
  // 600.
  SaveGame::run_time = 600.0;
  climber->checkpoint_reached.emit("Вершина «Обсерватория»");
  EXPECT_EQ(SaveGame::summits, 1);
  EXPECT_DOUBLE_EQ(SaveGame::best_time, 600.0);
  EXPECT_THAT(hud->lines, ElementsAre("unlock hat_top|Награда за вершину", "unlock jacket_gold|Награда за вершину"));
  EXPECT_TRUE(flow->celebrating);
  // Other checkpoints and a second arrival give nothing.
  climber->checkpoint_reached.emit("Лагерь «Скала»");
  climber->checkpoint_reached.emit("Вершина «Обсерватория»");
  // The signal for the summit came twice in one run; the count stays at 1 because the run has
  // already been rewarded.
  EXPECT_EQ(SaveGame::summits, 1);
  EXPECT_EQ(hud->lines.size(), 2u);
  // A new climb can be rewarded again; the items are owned, so no banner.
  flow->start_new();
  run(1.2);
  // Set after the fade, since starting the climb resets the clock. 500 beats the stored 600 and
  // becomes the new best.
  SaveGame::run_time = 500.0;
  climber->checkpoint_reached.emit("Вершина «Обсерватория»");
  EXPECT_EQ(SaveGame::summits, 2);
  EXPECT_DOUBLE_EQ(SaveGame::best_time, 500.0);
  // The two unlock lines from the first summit plus the new climb's title make three.
  EXPECT_EQ(hud->lines.size(), 3u) << "the title only";
}

TEST_F(GameFlowTest, AHardSummitNeedsAWholeRunOnHard) {
  struct Row {
    const char* name;
    int start_level;
    std::function<void(GameFlowTest&)> mid_run;
    bool crowned;
  };
  // The crown goes only to a run that starts on hard and never leaves it. Raising the level later
  // does not count, and lowering it once spoils the run even when it is raised again.
  const std::vector<Row> rows = {
      {"hard all the way", Difficulty::HARD, [](GameFlowTest&) {}, true},
      {"switched to hard mid-run", Difficulty::NORMAL,
       [](GameFlowTest& t) { Difficulty::set_level(Difficulty::HARD, &t.scene.tree); }, false},
      {"lowered and raised again", Difficulty::HARD,
       [](GameFlowTest& t) {
         // The tree is passed so that the running flow is told of the change; the level chosen
         // before the run needs no such notice.
         Difficulty::set_level(Difficulty::EASY, &t.scene.tree);
         Difficulty::set_level(Difficulty::HARD, &t.scene.tree);
       },
       false},
      {"hard run, easy at the top", Difficulty::HARD,
       [](GameFlowTest& t) { Difficulty::set_level(Difficulty::EASY, &t.scene.tree); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reset();
    build();
    // The level must stand before to_play(), because starting the run is what records whether it
    // is a hard one.
    Difficulty::set_level(row.start_level);
    to_play();
    row.mid_run(*this);
    climber->checkpoint_reached.emit("Вершина");
    EXPECT_EQ(SaveGame::summits_hard, row.crowned ? 1 : 0);
    EXPECT_EQ(SaveGame::is_unlocked("hat_crown"), row.crowned);
  }
}

TEST_F(GameFlowTest, OnlyAClimbOfMoreThanASecondSetsTheBestTime) {
  struct Row {
    bool climbing;
    double run_time;
    double best_before;
    double best_after;
  };
  // A best time of 0 means none yet. Exactly 1.0 s is refused and 1.5 s accepted, a summit without
  // a climb sets no time, 300 leaves a best of 200 alone, and 100 replaces it.
  for (const Row& row : {Row{true, 1.0, 0.0, 0.0}, Row{true, 1.5, 0.0, 1.5}, Row{false, 300.0, 0.0, 0.0},
                         Row{true, 300.0, 200.0, 200.0}, Row{true, 100.0, 200.0, 100.0}}) {
    SCOPED_TRACE(eng::fmt("climbing %d, %.1f s, best %.1f", int(row.climbing), row.run_time, row.best_before));
    SaveGame::reset_for_tests();
    // Memory is cleared for each row, which is why the summit count is 1 every time.
    SaveGame::reset_memory();
    SaveGame::climbing = row.climbing;
    SaveGame::run_time = row.run_time;
    SaveGame::best_time = row.best_before;
    // A flow outside any tree, with no player or overlay: the summit bookkeeping has to work on
    // the save alone.
    GameFlow loose;
    loose.on_summit();
    EXPECT_DOUBLE_EQ(SaveGame::best_time, row.best_after);
    EXPECT_EQ(SaveGame::summits, 1);
  }
}

TEST_F(GameFlowTest, TheSixthMainCampUnlocksTheRocketPackOnce) {
  build();
  to_play();
  // Nine entries but only five different main camps, t2 to t6: the v2 camps and the second t2 must
  // be left out of the count.
  std::vector<std::string> lit = {"t2", "t3", "t4", "t5", "t6", "v2a", "v2b", "v2c", "t2"};
  SaveGame::lit_camps = lit;
  // The list was changed directly, so the notification has to be sent by hand for the flow to look
  // at it.
  SaveGame::notify(&scene.tree, "camps");
  EXPECT_FALSE(SaveGame::is_unlocked("pack_rocket")) << "second-mountain camps and repeats do not count";
  EXPECT_TRUE(hud->lines.empty());
  forget_save_file();
  SaveGame::lit_camps.push_back("t7");
  SaveGame::notify(&scene.tree, "camps");
  // t7 is the sixth different main camp.
  EXPECT_TRUE(SaveGame::is_unlocked("pack_rocket"));
  EXPECT_TRUE(saved());
  EXPECT_THAT(hud->lines, ElementsAre("unlock pack_rocket|Все 6 костров разожжены!"));
  SaveGame::notify(&scene.tree, "camps");
  // The same notification again finds the pack already unlocked, so no second banner appears.
  EXPECT_EQ(hud->lines.size(), 1u);
}

TEST_F(GameFlowTest, AllSixteenCatalogueFindsUnlockTheVikingHat) {
  build();
  to_play();
  // Ids the catalogue does not know, from an edited file, do not complete the set.
  SaveGame::found = {"forged_1", "forged_2"};
  // The loop stops one short of the end: 15 real finds plus 2 forged ones make 17 entries, so a
  // plain count against 16 would unlock the hat too early.
  for (std::size_t i = 0; i + 1 < GearCatalog::CACHES.size(); ++i) SaveGame::mark_found(GearCatalog::CACHES[i].id);
  SaveGame::notify(&scene.tree, "found");
  EXPECT_FALSE(SaveGame::is_unlocked("hat_viking"));
  SaveGame::mark_found(GearCatalog::CACHES.back().id);
  SaveGame::notify(&scene.tree, "found");
  EXPECT_TRUE(SaveGame::is_unlocked("hat_viking"));
  EXPECT_THAT(hud->lines, ElementsAre("unlock hat_viking|Все 16 тайников найдены!"));
}

TEST_F(GameFlowTest, TheRunTimerCountsOnlyInPlayAndAutosavesEveryThirtySeconds) {
  build();
  frames(5.0);
  EXPECT_EQ(SaveGame::run_time, 0.0) << "not climbing in the title menu";
  to_play();
  const double start = SaveGame::run_time;
  frames(20.0);
  EXPECT_NEAR(SaveGame::run_time - start, 20.0, 0.05);
  // The pause menu stops the clock but keeps what the autosave has counted.
  flow->open_pause_menu();
  // 40 s is longer than the autosave interval, so a clock that ran on in the menu could not go
  // unnoticed.
  frames(40.0);
  EXPECT_NEAR(SaveGame::run_time - start, 20.0, 0.05);
  flow->resume();
  forget_save_file();
  // 20 s before the pause and 9 after make 29, one short of the autosave.
  frames(9.0);
  EXPECT_FALSE(saved()) << "29 s of play so far";
  // Now 31 s of play, past the 30 s mark. Had the pause restarted the count, only 11 s would have
  // gathered and nothing would be written.
  frames(2.0);
  EXPECT_TRUE(saved()) << "the 30 s include those before the pause";
  forget_save_file();
  // That makes 56 s of play in all; the next autosave is due at about 60.
  frames(25.0);
  EXPECT_FALSE(saved());
}

TEST_F(GameFlowTest, TheMusicEasesTowardItsTarget) {
  build();
  eng::AudioPlayer* music = flow->music();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->is_playing());
  // Up from silence at 12 dB a second to -11.
  frames(2.0);
  // Two seconds at 12 dB each lift it from -80 to -56.
  EXPECT_NEAR(music->volume_db(), -80.0f + 24.0f, 0.3f);
  // The remaining 45 dB take under 4 s; the rest of the time shows that it stops at the target and
  // does not overshoot.
  frames(10.0);
  EXPECT_FLOAT_EQ(music->volume_db(), GameFlow::MUSIC_MENU);
  // The pause menu brings it back while the game stands still, at 12 dB a second...
  to_play();
  // Falling from -11 to -80 is 69 dB, which takes about 2.8 s at 25 dB a second.
  frames(4.0);
  EXPECT_FLOAT_EQ(music->volume_db(), GameFlow::MUSIC_SILENT);
  flow->open_pause_menu();
  frames(1.0);
  // One second up from silence: -80 + 12 = -68.
  EXPECT_NEAR(music->volume_db(), -68.0f, 0.3f);
  // ...and play silences it at 25 dB a second.
  flow->resume();
  frames(0.2);
  // 0.2 s at 25 dB a second takes off 5 dB, from -68 to -73.
  EXPECT_NEAR(music->volume_db(), -73.0f, 0.3f);
}

TEST_F(GameFlowTest, TheSystemTellingUsToStopSavesTheGame) {
  // Added before build(), so that the service is already there when the flow sets itself up and
  // connects to it.
  auto* system = scene.tree.add_service(std::make_unique<eng::SystemNotifications>());
  build();
  to_play();
  for (auto* signal : {&system->close_requested, &system->app_paused, &system->focus_lost}) {
    // Cleared for each signal, so that one signal's save cannot pass for the next one's.
    forget_save_file();
    signal->emit();
    EXPECT_TRUE(saved());
  }
  EXPECT_EQ(flow->mode, Mode::PLAY) << "a desktop keeps playing";
  system->back_pressed.emit();
  EXPECT_EQ(flow->mode, Mode::PAUSED) << "the back button is the pause key";
  system->back_pressed.emit();
  EXPECT_EQ(flow->mode, Mode::PLAY);
  forget_save_file();
  flow->quit_game();
  EXPECT_TRUE(saved());
}

TEST_F(GameFlowTest, TheMainLoopStoppingSaves) {
  // SIGINT and SIGTERM end the loop the same way: through quit, which says it is about to stop.
  auto* loop = scene.tree.add_service(std::make_unique<eng::MainLoop>(scene.tree, eng::MainLoop::Options{.headless = true}));
  build();
  to_play();
  forget_save_file();
  // Only the loop is told to stop; the flow has to hear of it and save by itself.
  loop->quit(0);
  EXPECT_TRUE(saved());
}

TEST_F(GameFlowTest, TheQuitButtonSavesAndStopsTheLoop) {
  auto* loop = scene.tree.add_service(std::make_unique<eng::MainLoop>(scene.tree, eng::MainLoop::Options{.headless = true}));
  build();
  forget_save_file();
  // Emitting the signal stands in for a click, so the button's connection to the flow is tested as
  // well.
  flow->menu()->button("quit")->pressed.emit();
  EXPECT_TRUE(saved());
  EXPECT_TRUE(loop->is_quitting());
  EXPECT_EQ(loop->exit_code(), 0);
}

TEST_F(GameFlowTest, OnAPhoneLosingFocusOpensThePauseMenu) {
  // Must be in place before build(), so that the flow is set up as on a phone.
  ScopedEnv phone("TEZ_FORCE_MOBILE", "1");
  auto* system = scene.tree.add_service(std::make_unique<eng::SystemNotifications>());
  build();
  to_play();
  system->focus_lost.emit();
  EXPECT_EQ(flow->mode, Mode::PAUSED);
  // Back to play first, so that the second signal has to open the menu itself.
  flow->resume();
  system->app_paused.emit();
  EXPECT_EQ(flow->mode, Mode::PAUSED);
}

TEST_F(GameFlowTest, TheCelebrationRunsItsCourseAndStopsWhilePaused) {
  build();
  to_play();
  climber->checkpoint_reached.emit("Вершина");
  ASSERT_TRUE(flow->celebrating);
  // No time is spent on a fade here: the celebration clock starts with the signal.
  run(5.0);
  EXPECT_NEAR(flow->celebration_time, 5.0, 0.05);
  flow->open_pause_menu();
  frames(3.0);
  EXPECT_NEAR(flow->celebration_time, 5.0, 0.05) << "paused";
  flow->resume();
  // 5 + 8.95 = 13.95 s, just inside the 14 s. The next 0.1 s crosses the limit, and the 3 s in the
  // pause menu add nothing.
  frames(8.95);
  EXPECT_TRUE(flow->celebrating);
  frames(0.1);
  EXPECT_FALSE(flow->celebrating) << "it lasts 14 s";
}

TEST_F(GameFlowTest, AMissingPlayerOrOverlayIsNoCrash) {
  build({.player = false, .hud = false, .fires = false});
  EXPECT_EQ(flow->mode, Mode::MENU);
  EXPECT_EQ(flow->climber(), nullptr);
  // The menu scene stands where the base camp would be.
  EXPECT_NEAR(glm::distance(flow->menu_fire(), GameFlow::NO_FIRE), 0.0f, 1e-5f);
  // The whole round follows without player, overlay or fires: start, pause, travel, summit, title.
  // Each step has to cope with the missing parts.
  flow->start_new();
  run(1.2);
  EXPECT_EQ(flow->mode, Mode::PLAY);
  flow->open_pause_menu();
  flow->travel_to("t3");
  run(1.2);
  flow->on_summit();
  // Longer than the 14 s celebration, so its end is reached without an overlay too.
  run(15.0);
  flow->open_main_menu();
  run(1.0);
  EXPECT_EQ(flow->mode, Mode::MENU);
  EXPECT_EQ(SaveGame::summits, 1);
}

TEST_F(GameFlowTest, LeavingTheTreeClearsTheActiveFlow) {
  build();
  ASSERT_EQ(GameFlow::get_active(), flow);
  // Removing the main scene takes the flow out of the tree with it. The checks that follow read
  // static state only and do not touch the flow pointer.
  scene.root()->remove_child(flow->parent());
  EXPECT_EQ(GameFlow::get_active(), nullptr);
  EXPECT_FALSE(GameFlow::menu_is_available());
  EXPECT_FALSE(OrbitCamera::pause_opens_menu);
}

}  // namespace
}  // namespace tez::test
