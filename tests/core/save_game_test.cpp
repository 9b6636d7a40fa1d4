/*
 * Checks the saved game: what is written, how a damaged or odd file is repaired on loading, and
 * how the operations change progress, finds and wardrobe. SaveGame, Difficulty and TouchMode keep
 * their state for the whole process, so tests reset it around themselves and use a temporary data
 * folder. A typical test changes the state, saves, wipes the memory and loads again, which proves
 * that the values came from the file. Writing happens when persist is on. The last tests follow a
 * change out to the listeners in a scene tree and see how an unset difficulty is resolved.
 */
#include "core/save_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "core/difficulty.h"
#include "core/gear_catalog.h"
#include "core/i_save_listener.h"
#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "tests/core/temp_data_dir.h"

namespace tez {
namespace {

using Strings = std::vector<std::string>;

// Resets before and after each test: before, so that nothing left by other code matters, and
// after, so that nothing leaks out.
class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
  }
  void TearDown() override {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
  }
  TempDataDir dir;
};

TEST_F(SaveGameTest, RoundTripKeepsEveryField) {
  SaveGame::reset_memory();
  SaveGame::persist = true;
  SaveGame::begin_new_climb();
  SaveGame::light_camp("t2");
  SaveGame::light_camp("t3");
  // This time and the 987.25 below are exact in binary, so the checks after loading can ask for
  // equality rather than nearness.
  SaveGame::run_time = 1234.5625;
  SaveGame::run_hard = true;
  SaveGame::mark_found("g_tent");
  SaveGame::mark_found("c_t5");
  SaveGame::mark_team_found("tc_t3");
  SaveGame::unlock("rope_gold");
  SaveGame::unlock("hat_yin");
  // Equipping also marks an item as seen. That is why rope_gold is no longer new after loading,
  // while hat_yin, unlocked but not worn, still is.
  ASSERT_TRUE(SaveGame::equip("rope_gold"));
  SaveGame::summits = 3;
  SaveGame::summits_hard = 1;
  SaveGame::vorn2_summits = 2;
  SaveGame::best_time = 987.25;
  // This call has to come last: it triggers the save, and a field set after it would be missing
  // from the file.
  Difficulty::set_level(Difficulty::HARD);  // saves
  ASSERT_TRUE(dir.exists("save.cfg"));

  // Wiping the memory first makes sure that the values below come from the file.
  SaveGame::reset_for_tests();
  ASSERT_TRUE(SaveGame::load_from_disk());
  EXPECT_EQ(SaveGame::lit_camps, (Strings{"t2", "t3"}));
  EXPECT_EQ(SaveGame::last_camp, "t3");
  EXPECT_EQ(SaveGame::run_time, 1234.5625);
  EXPECT_TRUE(SaveGame::climbing);
  EXPECT_TRUE(SaveGame::run_hard);
  EXPECT_EQ(SaveGame::found, (Strings{"g_tent", "c_t5"}));
  EXPECT_EQ(SaveGame::team_found, (Strings{"tc_t3"}));
  // The unlocked list starts with the six defaults, followed by the gained items in the order they
  // were unlocked.
  Strings unlocked = GearCatalog::default_items();
  unlocked.push_back("rope_gold");
  unlocked.push_back("hat_yin");
  EXPECT_EQ(SaveGame::unlocked, unlocked);
  EXPECT_TRUE(SaveGame::is_new("hat_yin"));
  EXPECT_FALSE(SaveGame::is_new("rope_gold"));
  EXPECT_EQ(SaveGame::new_count(), 1);
  EXPECT_EQ(SaveGame::equipped_in("rope"), "rope_gold");
  EXPECT_EQ(SaveGame::equipped.keys(), (Strings{"hat", "jacket", "pack", "gloves", "chalk", "rope"}));
  EXPECT_EQ(SaveGame::summits, 3);
  EXPECT_EQ(SaveGame::summits_hard, 1);
  EXPECT_EQ(SaveGame::vorn2_summits, 2);
  EXPECT_EQ(SaveGame::best_time, 987.25);
  EXPECT_EQ(SaveGame::difficulty, 2);
  EXPECT_EQ(Difficulty::level(), 2);

  // The sections come in their fixed order.
  const std::string text = dir.read("save.cfg");
  // Each section's position has to be no smaller than the one before it, which together gives the
  // order.
  std::size_t last = 0;
  for (const char* section : {"[meta]", "[progress]", "[finds]", "[wardrobe]", "[records]", "[settings]"}) {
    const std::size_t at = text.find(section);
    ASSERT_NE(at, std::string::npos) << section;
    EXPECT_GE(at, last) << section;
    last = at;
  }
}

// Each row: the file's text (nullptr: no file), whether the load succeeds, and what must hold.
struct RepairRow {
  const char* name;
  const char* file;
  bool loads;
  // Runs right after the load. The checks capture by reference, which is fine because rows and
  // defaults live in the same test body.
  std::function<void()> check;
};

TEST_F(SaveGameTest, LoadRepairs) {
  const Strings defaults = GearCatalog::default_items();
  const RepairRow rows[] = {
      {"no file", nullptr, false,
       [&] {
         EXPECT_EQ(SaveGame::unlocked, defaults);
         EXPECT_EQ(SaveGame::seen, defaults);
         EXPECT_EQ(SaveGame::equipped, GearCatalog::default_equipped());
         EXPECT_EQ(SaveGame::last_camp, "base");
         // -1 means that no level was chosen, and both copies of the level have to agree on it.
         EXPECT_EQ(SaveGame::difficulty, -1);
         EXPECT_EQ(Difficulty::level(), -1);
       }},
      {"unparsable file", "[progress\nlit_camps = [", false,
       [&] {
         EXPECT_TRUE(SaveGame::lit_camps.empty());
         EXPECT_EQ(SaveGame::unlocked, defaults);
       }},
      {"unlocked: repeats and unknown ids dropped", "[wardrobe]\nunlocked = [\"hat_top\", \"hat_top\", \"hat_nope\"]\n",
       true,
       [&] {
         // The file does not list the defaults, yet they come back first; the repeated hat_top is
         // kept once.
         Strings want = defaults;
         want.push_back("hat_top");
         EXPECT_EQ(SaveGame::unlocked, want);
       }},
      {"outfit: locked item, wrong slot, unknown value",
       "[wardrobe]\nunlocked = [\"rope_gold\"]\n"
       "equipped = { hat = \"hat_top\", jacket = \"rope_gold\", pack = \"nope\", rope = \"rope_gold\" }\n",
       true,
       [&] {
         // Each slot is repaired on its own. The hat is known but not unlocked, the jacket slot
         // holds a rope and the pack is unknown, so these three fall back to defaults while the
         // valid rope stays.
         EXPECT_EQ(SaveGame::equipped_in("hat"), "hat_pompom");
         EXPECT_EQ(SaveGame::equipped_in("jacket"), "jacket_orange");
         EXPECT_EQ(SaveGame::equipped_in("pack"), "pack_hiker");
         EXPECT_EQ(SaveGame::equipped_in("rope"), "rope_gold");
       }},
      {"outfit that is no dictionary", "[wardrobe]\nequipped = \"hat_top\"\n", true,
       [&] { EXPECT_EQ(SaveGame::equipped, GearCatalog::default_equipped()); }},
      {"last camp not lit", "[progress]\nlit_camps = [\"t2\"]\nlast_camp = \"t4\"\n", true,
       [&] { EXPECT_EQ(SaveGame::last_camp, "base"); }},
      {"last camp lit", "[progress]\nlit_camps = [\"t2\"]\nlast_camp = \"t2\"\n", true,
       [&] { EXPECT_EQ(SaveGame::last_camp, "t2"); }},
      {"empty seen makes the defaults new", "[wardrobe]\nseen = []\n", true,
       [&] {
         // A list that is present but empty is taken as it stands, unlike a missing file, where
         // the defaults count as seen. So all six defaults show as new.
         EXPECT_TRUE(SaveGame::seen.empty());
         EXPECT_EQ(SaveGame::new_count(), 6);
       }},
      {"lists: no list is empty, elements become texts",
       "[progress]\nlit_camps = \"t2\"\n[finds]\nfound = [1, \"g_mine\"]\n", true,
       [&] {
         // A single text is not turned into a list of one, whereas a number inside a real list
         // becomes its text, 1 to \"1\".
         EXPECT_TRUE(SaveGame::lit_camps.empty());
         EXPECT_EQ(SaveGame::found, (Strings{"1", "g_mine"}));
       }},
      {"finds: repeats and unknown ids stay in the list but count for nothing",
       "[finds]\nfound = [\"g_tent\", \"g_tent\", \"x_nope\", \"c_t5\"]\n", true,
       [&] {
         // The list keeps all 4 entries. The count is 2, g_tent once and c_t5, as the repeat and
         // the unknown id are passed over.
         EXPECT_EQ(SaveGame::found.size(), 4u);
         EXPECT_EQ(SaveGame::found_count(), 2);
       }},
      {"difficulty in range", "[settings]\ndifficulty = 1\n", true,
       [&] {
         EXPECT_EQ(SaveGame::difficulty, 1);
         EXPECT_EQ(Difficulty::level(), 1);
       }},
      {"difficulty too high", "[settings]\ndifficulty = 7\n", true,
       [&] {
         // An out-of-range level becomes unset rather than being clamped to the nearest one, so 7
         // does not turn into HARD.
         EXPECT_EQ(SaveGame::difficulty, -1);
         EXPECT_EQ(Difficulty::level(), -1);
         EXPECT_EQ(Difficulty::current(), Difficulty::NORMAL);
       }},
      {"difficulty too low", "[settings]\ndifficulty = -5\n", true,
       [&] { EXPECT_EQ(Difficulty::level(), -1); }},
      {"negative times", "[progress]\nrun_time = -30.0\n[records]\nbest_time = -2.0\nsummits = -4\n", true,
       [&] {
         EXPECT_EQ(SaveGame::run_time, 0.0);
         EXPECT_EQ(SaveGame::best_time, 0.0);
         EXPECT_EQ(SaveGame::summits, 0);
         EXPECT_EQ(SaveGame::format_time(SaveGame::run_time), "0:00");
       }},
      {"non-finite time", "[progress]\nrun_time = nan\n[records]\nbest_time = inf\n", true,
       [&] {
         // NaN and infinity parse as valid numbers, so the load itself succeeds and the repair has
         // to catch them.
         EXPECT_EQ(SaveGame::run_time, 0.0);
         EXPECT_EQ(SaveGame::best_time, 0.0);
       }},
      {"values converted to the field's type",
       "[progress]\nrun_time = 42\nclimbing = 1\nlast_camp = 5\n[records]\nsummits = 3.0\n", true,
       [&] {
         EXPECT_EQ(SaveGame::run_time, 42.0);
         EXPECT_TRUE(SaveGame::climbing);
         // The number 5 becomes the text \"5\", which is not a lit camp, so the last camp falls
         // back to base.
         EXPECT_EQ(SaveGame::last_camp, "base");
         EXPECT_EQ(SaveGame::summits, 3);
       }},
      {"unknown sections and keys are harmless", "[other]\nx = 1\n[progress]\nclimbing = true\nzzz = 2\n", true,
       [&] { EXPECT_TRUE(SaveGame::climbing); }},
  };
  // Takes up the warnings that the broken rows cause, so they do not clutter the test output.
  eng::Log::Capture quiet;
  for (const RepairRow& row : rows) {
    SCOPED_TRACE(row.name);
    SaveGame::reset_for_tests();
    // Removing the file as well as the state keeps rows independent; the row without a file needs
    // it gone wherever it stands in the table.
    std::filesystem::remove(dir.file("save.cfg"));
    if (row.file) dir.write("save.cfg", row.file);
    EXPECT_EQ(SaveGame::load_from_disk(), row.loads);
    row.check();
  }
}

// Persist is off after the reset in SetUp. Changes still take effect in memory, and even an
// explicit save writes nothing.
TEST_F(SaveGameTest, WithoutPersistNothingIsWritten) {
  SaveGame::ensure();
  SaveGame::light_camp("t2");
  SaveGame::unlock("hat_top");
  SaveGame::save();
  Difficulty::set_level(Difficulty::EASY);
  EXPECT_FALSE(dir.exists("save.cfg"));
  EXPECT_TRUE(SaveGame::is_lit("t2"));
  EXPECT_TRUE(SaveGame::is_unlocked("hat_top"));
  EXPECT_EQ(SaveGame::difficulty, Difficulty::EASY);
}

TEST_F(SaveGameTest, ReadingAtStartCreatesNoFolderAndAFolderThatCannotBeMadeIsNamedWithTheReason) {
  {
    ScopedEnv elsewhere("TEZ_DATA_DIR", dir.file("not_yet").c_str());
    // Reading copes with a missing folder by reporting failure, so a mere start leaves no trace on
    // disk.
    EXPECT_FALSE(SaveGame::load_from_disk());
    TouchMode::init_default();
    EXPECT_FALSE(dir.exists("not_yet")) << "reading the save and the settings made the folder";
    SaveGame::persist = true;
    SaveGame::save();
    EXPECT_TRUE(std::filesystem::exists(dir.file("not_yet") / "save.cfg")) << "saving makes it";
  }
  dir.write("plain_file", "x");
  // The path runs through a regular file, so the folder cannot be created, whatever rights the
  // user has.
  const std::string blocked = (dir.file("plain_file") / "tez0").string();
  ScopedEnv blocked_env("TEZ_DATA_DIR", blocked.c_str());
  eng::Log::Capture log;
  SaveGame::save();
  TouchMode::set_enabled(true, nullptr, true);
  // Taking the text from the standard error code keeps the check independent of the platform's
  // wording.
  const std::string reason = std::make_error_code(std::errc::not_a_directory).message();
  // Two attempts to write, the save and the touch setting, give exactly one warning each. Persist
  // is still on from the block above.
  ASSERT_EQ(log.lines().size(), 2u);
  for (const auto& [level, line] : log.lines()) {
    EXPECT_EQ(level, eng::Log::Level::Warning);
    EXPECT_NE(line.find(blocked), std::string::npos) << line;
    EXPECT_NE(line.find(reason), std::string::npos) << line;
  }
}

TEST_F(SaveGameTest, BrokenSaveIsKeptAsideNotOverwritten) {
  const std::string garbage = "[progress]\nlit_camps = [\"t2\"\nthis is not a config";
  dir.write("save.cfg", garbage);
  eng::Log::Capture log;
  EXPECT_FALSE(SaveGame::load_from_disk());
  EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "save.cfg"));
  EXPECT_EQ(dir.read("save.cfg"), garbage);  // loading alone changes nothing on disk

  // The first save after the failed load moves the unreadable text to save.cfg.bad before writing.
  // The new file holds t3 alone: nothing is salvaged from the broken one.
  SaveGame::persist = true;
  SaveGame::light_camp("t3");
  SaveGame::save();
  ASSERT_TRUE(dir.exists("save.cfg.bad"));
  EXPECT_EQ(dir.read("save.cfg.bad"), garbage);
  SaveGame::reset_for_tests();
  ASSERT_TRUE(SaveGame::load_from_disk());
  EXPECT_EQ(SaveGame::lit_camps, (Strings{"t3"}));
}

TEST_F(SaveGameTest, Operations) {
  EXPECT_TRUE(SaveGame::light_camp("t3"));
  EXPECT_FALSE(SaveGame::light_camp("t3"));
  EXPECT_EQ(SaveGame::last_camp, "t3");
  // base counts as lit from the start and is not put in the list, so lighting it returns false. It
  // still becomes the last camp.
  EXPECT_FALSE(SaveGame::light_camp("base"));
  EXPECT_EQ(SaveGame::last_camp, "base");
  EXPECT_TRUE(SaveGame::is_lit("base"));
  EXPECT_EQ(SaveGame::lit_camps, (Strings{"t3"}));

  // unlock returns false for an unknown id and for an item already owned, and equip returns false
  // for a locked item and leaves the outfit as it was.
  EXPECT_FALSE(SaveGame::unlock("nope"));
  EXPECT_FALSE(SaveGame::unlock("hat_pompom"));
  EXPECT_FALSE(SaveGame::equip("hat_top"));
  EXPECT_EQ(SaveGame::equipped, GearCatalog::default_equipped());
  EXPECT_TRUE(SaveGame::unlock("hat_top"));
  EXPECT_TRUE(SaveGame::is_new("hat_top"));
  EXPECT_TRUE(SaveGame::equip("hat_top"));
  eng::Dictionary want = GearCatalog::default_equipped();
  want.set("hat", "hat_top");
  EXPECT_EQ(SaveGame::equipped, want);
  // Wearing the hat cleared its new mark, which brings the count back to 0.
  EXPECT_FALSE(SaveGame::is_new("hat_top"));
  EXPECT_EQ(SaveGame::new_count(), 0);

  EXPECT_TRUE(SaveGame::mark_found("g_mine"));
  EXPECT_FALSE(SaveGame::mark_found("g_mine"));
  EXPECT_TRUE(SaveGame::is_found("g_mine"));
  EXPECT_TRUE(SaveGame::mark_team_found("tc_t5"));
  EXPECT_FALSE(SaveGame::mark_team_found("tc_t5"));

  // A new climb keeps finds, wardrobe and records.
  SaveGame::summits = 2;
  SaveGame::begin_new_climb();
  EXPECT_TRUE(SaveGame::lit_camps.empty());
  EXPECT_EQ(SaveGame::last_camp, "base");
  EXPECT_TRUE(SaveGame::climbing);
  EXPECT_TRUE(SaveGame::is_found("g_mine"));
  EXPECT_TRUE(SaveGame::is_unlocked("hat_top"));
  EXPECT_EQ(SaveGame::summits, 2);

  const struct {
    bool climbing;
    bool lit;
    double run_time;
    bool progress;
  } rows[] = {
      {true, false, 20.0, false}, {true, false, 20.01, true}, {true, true, 0.0, true}, {false, true, 500.0, false}};
  // Progress needs a climb under way and either a lit camp or more than 20 s: exactly 20.0 is too
  // little, 20.01 is enough, and 0 s will do with a camp lit.
  for (const auto& r : rows) {
    // Starting afresh clears the camp lit by an earlier row. It also sets climbing to true, so the
    // row's own value has to be assigned afterwards.
    SaveGame::begin_new_climb();
    SaveGame::climbing = r.climbing;
    if (r.lit) SaveGame::light_camp("t2");
    SaveGame::run_time = r.run_time;
    EXPECT_EQ(SaveGame::has_progress(), r.progress) << r.climbing << r.lit << r.run_time;
  }
}

// Fractions are cut off, not rounded: 59.9 gives 0:59. Hours appear from 3600 s on, and minutes
// then take two digits: 3725 = 3600 + 2 * 60 + 5 gives 1:02:05.
TEST(SaveGameFormat, FormatTime) {
  const struct {
    double seconds;
    const char* text;
  } rows[] = {{59.9, "0:59"},     {125.7, "2:05"},  {3600.0, "1:00:00"}, {3725.0, "1:02:05"},
              {0.0, "0:00"},      {-12.0, "0:00"},  {36000.0, "10:00:00"}};
  for (const auto& r : rows) EXPECT_EQ(SaveGame::format_time(r.seconds), r.text) << r.seconds;
  // NaN fails every ordered comparison, so it needs checking apart from the negative times; both
  // give 0:00.
  EXPECT_EQ(SaveGame::format_time(std::nan("")), "0:00");
}

// Writes its node name and the change into a log shared by several listeners, so one list shows
// who was told and in what order. The log belongs to the test.
class RecordingListener : public eng::Node, public ISaveListener {
 public:
  explicit RecordingListener(std::vector<std::string>* log) : _log(log) {}
  void on_save_changed(std::string_view what) override { _log->push_back(name() + ":" + std::string(what)); }

 private:
  std::vector<std::string>* _log;
};

TEST_F(SaveGameTest, NotifyReachesListenersOnly) {
  eng::SceneTree tree;
  std::vector<std::string> log;
  auto* a = tree.root()->add_child(std::make_unique<RecordingListener>(&log));
  a->set_name("A");
  a->add_to_group("save_listeners");
  auto* plain = tree.root()->make_child<eng::Node>("Plain");
  // This node is in the group but is no listener, so notify has to pass over it and still reach B
  // after it.
  plain->add_to_group("save_listeners");
  auto* b = tree.root()->add_child(std::make_unique<RecordingListener>(&log));
  b->set_name("B");
  b->add_to_group("save_listeners");
  tree.root()->add_child(std::make_unique<RecordingListener>(&log))->set_name("NotInGroup");

  SaveGame::notify(&tree, "camps");
  // Without a tree there is nobody to tell, so the call adds nothing to the log.
  SaveGame::notify(nullptr, "found");
  EXPECT_EQ(log, (Strings{"A:camps", "B:camps"}));

  // Choosing a level stores both copies, saves and tells the listeners.
  log.clear();
  SaveGame::persist = true;
  Difficulty::set_level(Difficulty::HARD, &tree);
  EXPECT_EQ(Difficulty::level(), 2);
  EXPECT_EQ(SaveGame::difficulty, 2);
  EXPECT_TRUE(Difficulty::is_hard());
  EXPECT_EQ(log, (Strings{"A:difficulty", "B:difficulty"}));
  // Loading after a reset shows that the chosen level reached the file and not just the two copies
  // in memory.
  SaveGame::reset_for_tests();
  ASSERT_TRUE(SaveGame::load_from_disk());
  EXPECT_EQ(Difficulty::level(), 2);
}

TEST_F(SaveGameTest, AutomaticDifficultyFollowsTouchMode) {
  SaveGame::reset_memory();
  // With no level chosen, current() works out the level from touch mode at each call: EASY when it
  // is on, NORMAL when it is off.
  ASSERT_EQ(Difficulty::level(), -1);
  TouchMode::set_enabled(true, nullptr, false);
  EXPECT_EQ(Difficulty::current(), Difficulty::EASY);
  EXPECT_TRUE(Difficulty::is_easy());
  TouchMode::set_enabled(false, nullptr, false);
  EXPECT_EQ(Difficulty::current(), Difficulty::NORMAL);
  EXPECT_FALSE(Difficulty::is_easy());
  // A chosen level stands whatever the touch switch says; a level out of range is automatic.
  Difficulty::set_level(Difficulty::NORMAL);
  TouchMode::set_enabled(true, nullptr, false);
  EXPECT_EQ(Difficulty::current(), Difficulty::NORMAL);
  // 9 is stored as -1, which drops the earlier choice of NORMAL. Touch mode is still on, so the
  // level in force becomes EASY.
  Difficulty::set_level(9);
  EXPECT_EQ(Difficulty::level(), -1);
  EXPECT_EQ(Difficulty::current(), Difficulty::EASY);
}

}  // namespace
}  // namespace tez
