/*
 * Checks the switch between keyboard and touch controls: how hint texts are rewritten, where the
 * starting value comes from, when it is stored, and who is told of a change. TouchMode holds its
 * state for the whole process, so the fixture resets it around each test and keeps the settings
 * file in a temporary data folder. A test that wants a fresh start in between calls the reset
 * again before init_default. Passing a null tree and false to set_enabled changes the mode alone,
 * without telling nodes or writing the file.
 */
#include "core/touch_mode.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/i_control_text.h"
#include "core/i_touch_mode_listener.h"
#include "core/save_game.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/storage/config_file.h"
#include "tests/core/temp_data_dir.h"

namespace tez {
namespace {

class TouchModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TouchMode::reset_for_tests();
    SaveGame::reset_for_tests();
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  // An ASSERT in a helper leaves only the helper, so the calling test goes on after a failed save.
  void store_touch(bool on) {
    eng::ConfigFile cfg;
    cfg.set_bool("controls", "touch", on);
    ASSERT_TRUE(cfg.save(dir.file("settings.cfg")).ok);
  }
  // Reads the file anew and not TouchMode's state. nullopt stands for a file that is missing or
  // does not parse.
  std::optional<bool> stored_touch() {
    eng::ConfigFile cfg;
    if (cfg.load(dir.file("settings.cfg")).status != eng::ConfigFile::LoadStatus::OK) return std::nullopt;
    return cfg.get_bool("controls", "touch");
  }

  // A member is built before SetUp runs and destroyed after TearDown, so both resets happen while
  // the data folder is redirected.
  TempDataDir dir;
};

TEST_F(TouchModeTest, PhraseTableKeepsItsOrderRule) {
  // The size is pinned because the exception below names its rows by index; a new row in front of
  // them would shift it.
  ASSERT_EQ(TouchMode::SWAPS.size(), 31u);
  for (std::size_t i = 0; i < TouchMode::SWAPS.size(); ++i) {
    const TouchSwap& a = TouchMode::SWAPS[i];
    for (std::size_t j = 0; j < TouchMode::SWAPS.size(); ++j) {
      const TouchSwap& b = TouchMode::SWAPS[j];
      // No rewrite feeds a later one.
      EXPECT_EQ(a.touch.find(b.pc), std::string_view::npos) << i + 1 << " / " << j + 1;
      // A phrase holding another stands before it ("жми Shift" inside "и жми Shift" is the
      // one harmless exception).
      if (i != j && b.pc.find(a.pc) != std::string_view::npos && !(i == 14 && j == 15)) {
        // Here phrase i lies inside phrase j, so j must come first. Otherwise the short phrase
        // would be replaced within the long one, which would then never match. The exempt pair
        // does no harm because both orders give the same text. The message counts from 1, the
        // indices from 0.
        EXPECT_GT(i, j) << "pair " << j + 1 << " holds pair " << i + 1;
      }
    }
  }
  // Each PC phrase alone comes out as exactly its own touch phrase.
  TouchMode::set_enabled(true, nullptr, false);
  for (const TouchSwap& s : TouchMode::SWAPS) EXPECT_EQ(TouchMode::text(s.pc), s.touch) << s.pc;
}

TEST_F(TouchModeTest, TextRewritesWholeSentencesFirst) {
  // The first row shows why order counts: the shorter "Space — вылезти" would turn it into
  // "«Вылезти» наверх". The row with "жми Space" twice shows that each occurrence is replaced, and
  // the last two that text without a match, even empty, passes through.
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"Space — вылезти наверх", "«Вылезти» — забраться наверх"},
      {"Ноги висят — руки устают быстрее! WASD — раскачка · Space — динамо",
       "Ноги висят! Джойстик — раскачка, вверх — подтянуться · «Рывок» — динамо"},
      {"и жми Shift", "и держи джойстик вверх"},
      {"жми Shift", "держи джойстик вверх"},
      {"Мокро и скользко! Перехватывайся быстрее или натри руки (C)",
       "Мокро и скользко! Перехватывайся быстрее или натри руки («Магнезия»)"},
      {"E — %s", "«Карабин» — %s"},
      {"E — пристегнуться к кольцу (мини-чекпоинт)", "«Карабин» — пристегнуться к кольцу (мини-чекпоинт)"},
      {"WASD — раскачка, потом Space — динамо", "джойстик — раскачка, потом «Рывок» — динамо"},
      {"жми Space, жми Space", "жми «Рывок», жми «Рывок»"},
      {"Space — вылезти", "«Вылезти»"},
      {"Просто текст", "Просто текст"},
      {"", ""},
  };
  TouchMode::set_enabled(true, nullptr, false);
  for (const auto& r : rows) EXPECT_EQ(TouchMode::text(r.in), r.out) << r.in;
  TouchMode::set_enabled(false, nullptr, false);
  for (const auto& r : rows) EXPECT_EQ(TouchMode::text(r.in), r.in) << r.in;
}

TEST_F(TouchModeTest, InitDefaultFromDeviceThenStoredChoice) {
  TouchMode::init_default();
  EXPECT_FALSE(TouchMode::enabled());  // desktop, no settings file

  {
    // Lives only in this block, so the device counts as a desktop again after it.
    ScopedEnv phone("TEZ_FORCE_MOBILE", "1");
    TouchMode::reset_for_tests();
    TouchMode::init_default();
    EXPECT_TRUE(TouchMode::enabled());

    // The stored false must win over the phone's default of true.
    store_touch(false);
    TouchMode::reset_for_tests();
    TouchMode::init_default();
    EXPECT_FALSE(TouchMode::enabled());
  }
  // Once set, later init_default calls change nothing.
  TouchMode::reset_for_tests();
  // The file still says false and the device is a desktop again, so true can survive init_default
  // only if that call does nothing.
  TouchMode::set_enabled(true, nullptr, false);
  TouchMode::init_default();
  EXPECT_TRUE(TouchMode::enabled());

  // A broken file leaves the device default.
  ScopedEnv web("TEZ_FORCE_WEB_PHONE", "1");
  // The section header is not closed. The text still says false, so the expected true shows that
  // nothing is taken from a file that fails to parse.
  dir.write("settings.cfg", "[controls\ntouch = false");
  TouchMode::reset_for_tests();
  TouchMode::init_default();
  EXPECT_TRUE(TouchMode::enabled());
}

TEST_F(TouchModeTest, SwitchIsStoredWhateverTheSaveSays) {
  // Makes sure that saving the game is off, so the writes below cannot depend on it.
  ASSERT_FALSE(SaveGame::persist);
  // Other sections and keys of the file stay.
  dir.write("settings.cfg", "[audio]\nvolume = 0.5\n[controls]\ntouch = false\nsens = 3\n");
  TouchMode::set_enabled(true);
  EXPECT_EQ(stored_touch(), true);
  eng::ConfigFile cfg;
  ASSERT_EQ(cfg.load(dir.file("settings.cfg")).status, eng::ConfigFile::LoadStatus::OK);
  EXPECT_EQ(cfg.get_float("audio", "volume", 0.0), 0.5);
  EXPECT_EQ(cfg.get_int("controls", "sens", 0), 3);

  // Without persist the file is left alone.
  TouchMode::set_enabled(false, nullptr, false);
  EXPECT_EQ(stored_touch(), true);

  // A file that does not parse is kept aside, not written over.
  eng::Log::Capture quiet;
  const std::string broken = "[audio]\nvolume = 0.5\n[controls\n";
  dir.write("settings.cfg", broken);
  TouchMode::set_enabled(true);
  // The old bytes must be kept unchanged, while the new settings.cfg next to it holds the switch.
  EXPECT_EQ(dir.read("settings.cfg.bad"), broken);
  EXPECT_EQ(stored_touch(), true);

  // No file at all: one is made.
  std::filesystem::remove(dir.file("settings.cfg"));
  TouchMode::set_enabled(false);
  EXPECT_EQ(stored_touch(), false);
}

class FakeLabel : public eng::Node, public IControlText {
 public:
  using eng::Node::Node;
  void set_control_text(const std::string& t) override { shown = t; }
  std::string shown;
};

// Logs the label's text at the moment of the call, which is how the test can see whether labels
// were rewritten before listeners were told. It owns neither the label nor the log.
class FakeListener : public eng::Node, public ITouchModeListener {
 public:
  FakeListener(const FakeLabel* label, std::vector<std::string>* log) : _label(label), _log(log) {}
  void on_touch_mode_changed(bool on) override {
    _log->push_back(std::string(on ? "on" : "off") + " label=" + _label->shown);
  }

 private:
  const FakeLabel* _label;
  std::vector<std::string>* _log;
};

TEST_F(TouchModeTest, SwitchRetextsLabelsBeforeListeners) {
  eng::SceneTree tree;
  const std::string pc = "E — пристегнуться к кольцу (мини-чекпоинт)";
  auto* label = tree.root()->make_child<FakeLabel>("Label");
  label->add_to_group("control_text");
  // The keyboard text is kept as metadata and each switch starts from it, so switching back gives
  // the exact original and needs no reverse rewriting.
  label->set_meta("pc_text", pc);
  label->shown = pc;
  auto* bare = tree.root()->make_child<FakeLabel>("Bare");  // no "pc_text": keeps its text
  bare->add_to_group("control_text");
  bare->shown = "Space — динамо";
  // A group member that does not implement IControlText; the switch has to pass over it.
  tree.root()->make_child<eng::Node>("Plain")->add_to_group("control_text");
  std::vector<std::string> log;
  tree.root()->add_child(std::make_unique<FakeListener>(label, &log))->add_to_group("touch_mode_listeners");

  TouchMode::set_enabled(true, &tree, false);
  EXPECT_EQ(label->shown, "«Карабин» — пристегнуться к кольцу (мини-чекпоинт)");
  EXPECT_EQ(bare->shown, "Space — динамо");
  TouchMode::set_enabled(false, &tree, false);
  EXPECT_EQ(label->shown, pc);
  EXPECT_EQ(log, (std::vector<std::string>{"on label=«Карабин» — пристегнуться к кольцу (мини-чекпоинт)",
                                           "off label=" + pc}));
  // Without a tree nobody is told.
  TouchMode::set_enabled(true, nullptr, false);
  // Still the two entries from before, and the label keeps its keyboard text although the mode is
  // now on.
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(label->shown, pc);
}

}  // namespace
}  // namespace tez
