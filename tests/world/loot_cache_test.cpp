// The team-cache form of the loot cache: it opens once, records the team find, unlocks only
// new items, and tells the hud either the new items' banners or that everything is owned.
#include "world/loot_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/save_game.h"
#include "engine/core/format.h"
#include "engine/scene/scene_tree.h"
#include "ui/i_hud.h"
#include "world/i_unlock_banner.h"

namespace tez {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingHud : public eng::Node, public IHud, public IUnlockBanner {
 public:
  RecordingHud() : eng::Node("Hud") { add_to_group("hud"); }
  void show_event(std::string_view text, float seconds) override { lines.push_back(eng::fmt("%s|%.1f", text, seconds)); }
  void show_unlock(std::string_view item, std::string_view source) override {
    lines.push_back(eng::fmt("unlock %s|%s", item, source));
  }
  std::vector<std::string> lines;
};

class LootCacheTest : public ::testing::Test {
 protected:
  LootCacheTest() {
    SaveGame::reset_for_tests();
    SaveGame::reset_memory();
    hud = tree.root()->add_child(std::make_unique<RecordingHud>());
  }
  ~LootCacheTest() override { SaveGame::reset_for_tests(); }
  LootCache* add() {
    auto c = std::make_unique<LootCache>();
    c->manual = true;
    c->cache_id = "tc_t5";
    c->team_items = {"jacket_team", "jacket_rope"};
    c->item_id = "jacket_team";
    c->placed = true;
    return tree.root()->add_child(std::move(c));
  }
  eng::SceneTree tree;
  RecordingHud* hud = nullptr;
};

TEST_F(LootCacheTest, OpensOnceWithBannersForNewItems) {
  LootCache* c = add();
  ASSERT_NE(c->lid(), nullptr);
  EXPECT_TRUE(c->sparkles()->is_visible());
  int opened = 0;
  c->opened.connect([&](LootCache* who) { opened += who == c; });
  SaveGame::unlock("jacket_rope");  // one of the two is already owned
  c->open();
  c->open();
  EXPECT_TRUE(c->is_open());
  EXPECT_EQ(opened, 1);
  EXPECT_THAT(SaveGame::team_found, ElementsAre("tc_t5"));
  EXPECT_TRUE(SaveGame::is_unlocked("jacket_team"));
  EXPECT_THAT(hud->lines, ElementsAre("unlock jacket_team|Командный тайник"));
  EXPECT_FALSE(c->sparkles()->is_visible());
  ASSERT_NE(c->reveal(), nullptr);
  // The lid swings open over 0.55 s; the reveal goes after about 3.1 s.
  for (int i = 0; i < 40; ++i) tree.tick();
  EXPECT_NEAR(c->lid()->basis().y().y, std::cos(-1.9f), 1e-4f);  // swung back past upright
  for (int i = 0; i < 160; ++i) tree.tick();
  EXPECT_EQ(c->reveal(), nullptr);
}

TEST_F(LootCacheTest, EverythingOwnedSaysSo) {
  SaveGame::unlock("jacket_team");
  SaveGame::unlock("jacket_rope");
  LootCache* c = add();
  c->open();
  EXPECT_THAT(hud->lines, ElementsAre("Командный тайник открыт · всё уже есть в гардеробе|3.0"));
}

TEST_F(LootCacheTest, AManualCacheStartsClosedWhateverTheSaveHolds) {
  SaveGame::mark_team_found("tc_t5");
  LootCache* c = add();
  EXPECT_FALSE(c->is_open());
  EXPECT_TRUE(c->sparkles()->is_visible());
  EXPECT_THAT(hud->lines, IsEmpty());
}

}  // namespace
}  // namespace tez
