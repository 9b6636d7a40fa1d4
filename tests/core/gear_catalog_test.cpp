/*
 * Checks the gear catalog's static tables against each other, then the lookups built on them. The
 * first test ties items, rewards, caches and team caches together by item id, so an item added to
 * one table has to be matched in the others and in the expected totals. The later tests cover
 * lookups by id, the text that tells where an item comes from, the modifiers merged from an
 * outfit, and the default sets. They share no mutable state, so their order does not matter.
 */
#include "core/gear_catalog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tez {
namespace {

using Catalog = GearCatalog;

TEST(GearCatalog, TablesFormOneCatalogWithOneSourcePerItem) {
  ASSERT_EQ(Catalog::ITEMS.size(), 33u);
  ASSERT_EQ(Catalog::CACHES.size(), 16u);
  ASSERT_EQ(Catalog::TEAM_CACHES.size(), 3u);
  EXPECT_EQ(Catalog::total_caches(), 16);

  std::set<std::string> ids;
  std::map<std::string, int> per_slot;
  int second_colours = 0;
  for (const GearItem& it : Catalog::ITEMS) {
    // insert reports false in second when the value is already present, which is how a repeated id
    // is caught.
    EXPECT_TRUE(ids.insert(std::string(it.id)).second) << it.id;
    EXPECT_TRUE(Catalog::is_slot(it.slot)) << it.id;
    // An id has to begin with its slot and an underscore: for slot hat the first 3 + 1 characters
    // of hat_top are compared with hat_.
    EXPECT_EQ(it.id.substr(0, it.slot.size() + 1), std::string(it.slot) + "_") << it.id;
    EXPECT_FALSE(it.name.empty());
    EXPECT_FALSE(it.desc.empty());
    // An item has effect text exactly when it has modifiers, so a bonus cannot go undescribed.
    EXPECT_EQ(it.effect.empty(), it.mods.empty()) << it.id;
    ++per_slot[std::string(it.slot)];
    second_colours += it.has_color2 ? 1 : 0;
  }
  EXPECT_EQ(second_colours, 21);
  EXPECT_EQ(per_slot, (std::map<std::string, int>{
                          {"hat", 10}, {"jacket", 9}, {"pack", 5}, {"rope", 4}, {"gloves", 3}, {"chalk", 2}}));

  // Every item is a default or comes from exactly one place.
  std::map<std::string, int> sources;
  for (const std::string& id : Catalog::default_items()) ++sources[id];
  for (const GearReward& r : Catalog::REWARDS) ++sources[std::string(r.item)];
  for (const GearCache& c : Catalog::CACHES) ++sources[std::string(c.item)];
  for (const GearTeamCache& c : Catalog::TEAM_CACHES) {
    ++sources[std::string(c.items[0])];
    ++sources[std::string(c.items[1])];
  }
  // 33 distinct ids, each counted once, mean 33 entries in total: 6 defaults, 16 caches, 3 team
  // caches with 2 items each, and so 5 rewards.
  EXPECT_EQ(sources.size(), 33u);
  for (const auto& [id, count] : sources) {
    EXPECT_TRUE(Catalog::has_item(id)) << id;
    EXPECT_EQ(count, 1) << id;
  }

  // No two items share a modifier key, so an outfit's modifiers are a plain union.
  std::set<std::string> mod_keys;
  for (const GearItem& it : Catalog::ITEMS) {
    for (const GearMod& m : it.mods) EXPECT_TRUE(mod_keys.insert(std::string(m.key)).second) << m.key;
  }
  EXPECT_EQ(mod_keys.size(), 7u);

  std::set<std::string> cache_ids;
  for (const GearCache& c : Catalog::CACHES) {
    EXPECT_TRUE(cache_ids.insert(std::string(c.id)).second);
    EXPECT_TRUE(c.kind == "chest" || c.kind == "pack") << c.id;
    EXPECT_TRUE(c.anchor_is_position || c.anchor_text.starts_with("camp:") || c.anchor_text.starts_with("wp:"))
        << c.id;
  }
}

// An unknown id gets a neutral answer: white for a colour, the id itself for a name, an empty
// slot, a null item, an empty list.
TEST(GearCatalog, LookupsAnswerEveryId) {
  EXPECT_EQ(Catalog::color_of("jacket_mint", true), eng::Color(0.36f, 0.86f, 0.72f));
  EXPECT_EQ(Catalog::color_of("rope_gold", true), eng::Color(0.98f, 0.97f, 0.92f));
  EXPECT_EQ(Catalog::color_of("rope_gold"), eng::Color(1.0f, 0.78f, 0.22f));
  EXPECT_EQ(Catalog::color_of("nope"), eng::Color(1, 1, 1));
  EXPECT_EQ(Catalog::color_of("nope", true), eng::Color(1, 1, 1));
  EXPECT_EQ(Catalog::name_of("nope"), "nope");
  EXPECT_EQ(Catalog::name_of("hat_frog"), "Шапка-лягушка");
  EXPECT_EQ(Catalog::slot_of("nope"), "");
  EXPECT_EQ(Catalog::slot_of("gloves_sticky"), "gloves");
  EXPECT_EQ(Catalog::item("nope"), nullptr);
  EXPECT_TRUE(Catalog::items_in("nope").empty());
  EXPECT_EQ(Catalog::items_in("rope"),
            (std::vector<std::string>{"rope_std", "rope_gold", "rope_rainbow", "rope_neon"}));
  EXPECT_EQ(Catalog::slot_name("chalk"), "Магнезия");
  // hat_top is a real item but comes from reaching the summit, so the cache lookup finds nothing.
  EXPECT_EQ(Catalog::cache_for_item("hat_top"), nullptr);
  ASSERT_NE(Catalog::team_cache_for_item("hat_yang"), nullptr);
  EXPECT_EQ(Catalog::team_cache_for_item("hat_yang")->id, "tc_t3");
}

TEST(GearCatalog, SourceOfEachKindOfItem) {
  const struct {
    const char* id;
    const char* source;
  } rows[] = {
      {"hat_top", "Дойди до вершины"},
      {"hat_crown", "Дойди до вершины на «Хардкоре»"},
      {"rope_gold", "Сундук: Лагерь «Канатный двор»"},
      {"jacket_sky", "Потерянный рюкзак: Ярус 2 — на вершине колонны"},
      {"rope_neon", "Командный тайник: Ярус 7 — за лагерем «Ледяной карниз» · повисните вдвоём на рычагах"},
      {"chalk_std", "Есть с самого начала"},
      {"no_such_item", "Есть с самого начала"},
  };
  // The starting-gear sentence is also the fallback, so an unknown id reads the same as chalk_std.
  for (const auto& row : rows) EXPECT_EQ(Catalog::source_of(row.id), row.source) << row.id;
}

TEST(GearCatalog, ModsForMergesWornItemsOnly) {
  EXPECT_TRUE(Catalog::mods_for(Catalog::default_equipped()).empty());

  eng::Dictionary outfit = Catalog::default_equipped();
  outfit.set("gloves", "gloves_sticky");
  outfit.set("chalk", "chalk_big");
  outfit.set("rope", "rope_gold");
  outfit.set("hat", 42);               // not a text: adds nothing
  outfit.set("extra", "no_such_item");  // not in the catalog: adds nothing
  // The seven expected keys come from gloves_sticky, chalk_big and rope_gold. As the whole catalog
  // has seven distinct keys, no other item carries a modifier.
  const eng::Dictionary mods = Catalog::mods_for(outfit);
  const eng::Dictionary expected{{"wet_slip_rate", 0.4}, {"wet_slide", 0.4},    {"wet_chalk_wash", 0.3},
                                 {"chalk_duration", 1.7}, {"chalk_time", 0.75}, {"rope_max_length", 70.0},
                                 {"clip_radius", 2.3}};
  EXPECT_EQ(mods, expected);
}

TEST(GearCatalog, DefaultsAreFreshCopiesAndCampCounting) {
  std::vector<std::string> items = Catalog::default_items();
  eng::Dictionary outfit = Catalog::default_equipped();
  ASSERT_EQ(items.size(), 6u);
  ASSERT_EQ(outfit.keys(), (std::vector<std::string>{"hat", "jacket", "pack", "gloves", "chalk", "rope"}));
  EXPECT_EQ(outfit.value("rope").as_string(), "rope_std");
  // Editing the returned list and outfit must not show up in the next call, so a caller may change
  // what it gets.
  items.clear();
  outfit.set("hat", "hat_top");
  EXPECT_EQ(Catalog::default_items().size(), 6u);
  EXPECT_EQ(Catalog::default_equipped().value("hat").as_string(), "hat_pompom");

  // t2 counts once though listed twice, t7 counts, and base and v2a do not, giving 2.
  EXPECT_EQ(Catalog::main_camps_lit({"base", "t2", "t2", "v2a", "t7"}), 2);
  EXPECT_EQ(Catalog::main_camps_lit({}), 0);
  EXPECT_EQ(Catalog::all_camp_ids(),
            (std::vector<std::string>{"t2", "t3", "t4", "t5", "t6", "t7", "v2a", "v2b", "v2c"}));
}

}  // namespace
}  // namespace tez
