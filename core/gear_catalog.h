// The fixed tables of wearable gear and of the places it is found: the six slots, the 33
// items with their colours, stories and gear modifiers, the sixteen solo caches, the three
// team caches, the deed rewards and the camp ids. Lookups never fail and change nothing.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/core/variant.h"

namespace tez {

// One gear modifier: a climber tuning key and its factor (or replacement value).
struct GearMod {
  std::string_view key;
  double value = 0.0;
};

struct GearItem {
  std::string_view id;
  std::string_view slot;
  std::string_view name;
  eng::Color color;
  bool has_color2 = false;
  eng::Color color2;  // second colour for the outfit kit, meaningful when has_color2
  std::string_view desc;
  std::string_view effect;      // what the gear changes, two lines split by '\n'; empty for most
  std::span<const GearMod> mods;  // empty for items that do not change play
};

struct GearCache {
  std::string_view id;
  std::string_view kind;  // "chest" or "pack"
  std::string_view item;
  std::string_view where;  // the place as the player reads it
  // Where it stands: a fixed ground position when anchor_is_position, else anchor_text
  // ("camp:N" or "wp:<waypoint name>").
  bool anchor_is_position = false;
  eng::Vector3 anchor_position{0.0f};
  std::string_view anchor_text;
};

// A cache that opens only for two climbers on its levers; unlocks two items at once.
struct GearTeamCache {
  std::string_view id;
  std::string_view items[2];
  std::string_view where;
  int tier = 0;    // the tier whose top ledge holds it
  float s = 0.0f;  // metres along that ledge from the camp's spawn direction
};

struct GearReward {
  std::string_view item;
  std::string_view text;  // how to earn it
};

struct GearSlot {
  std::string_view id;
  std::string_view title;  // wardrobe tab and unlock banner
};

class GearCatalog {
 public:
  GearCatalog() = delete;

  // All items in catalog order.
  static const std::span<const GearItem> ITEMS;
  static const std::span<const GearCache> CACHES;
  static const std::span<const GearTeamCache> TEAM_CACHES;
  static const std::span<const GearReward> REWARDS;
  // The ids of the main mountain's six camps in climbing order, and of the second mountain's
  // three; "base" is in neither.
  // The outfit slots in wardrobe-tab order.
  static constexpr std::array<std::string_view, 6> SLOTS = {"hat", "jacket", "pack", "gloves", "chalk", "rope"};
  static constexpr std::array<std::string_view, 6> CAMP_IDS = {"t2", "t3", "t4", "t5", "t6", "t7"};
  static constexpr std::array<std::string_view, 3> VORN2_CAMP_IDS = {"v2a", "v2b", "v2c"};

  static bool has_item(std::string_view id);
  // nullptr when the id is not in the catalog.
  static const GearItem* item(std::string_view id);
  // "" when unknown.
  static std::string slot_of(std::string_view id);
  // The display name, or the id itself when unknown.
  static std::string name_of(std::string_view id);
  // The main colour, or with second the second colour when the item has one; white when unknown.
  static eng::Color color_of(std::string_view id, bool second = false);
  // The slot's title, "" for a text that is no slot id.
  static std::string slot_name(std::string_view slot);
  static bool is_slot(std::string_view slot);
  // Ids of that slot in catalog order; empty for a text that is no slot id.
  static std::vector<std::string> items_in(std::string_view slot);
  // Fresh copies on every call; both in wardrobe-tab slot order (the order of every outfit
  // dictionary).
  static std::vector<std::string> default_items();
  static eng::Dictionary default_equipped();
  // The slot's default item, "" for a text that is no slot id.
  static std::string default_in(std::string_view slot);
  // nullptr when no cache holds the item.
  static const GearCache* cache_for_item(std::string_view item_id);
  static const GearTeamCache* team_cache_for_item(std::string_view item_id);
  // The deed text for a reward item, "" for any other id.
  static std::string reward_text(std::string_view item_id);
  // How the item is obtained, as the wardrobe shows it.
  static std::string source_of(std::string_view item_id);
  // Merged gear modifiers (key -> float) of an outfit slot -> item id; a later entry
  // overwrites an earlier value of the same key.
  static eng::Dictionary mods_for(const eng::Dictionary& outfit);
  static int total_caches();
  // The six camps of the main mountain in climbing order, then those of the second mountain.
  static std::vector<std::string> all_camp_ids();
  // How many of the six main camps the list holds (repeats and other ids do not count).
  static int main_camps_lit(const std::vector<std::string>& lit);
};

}  // namespace tez
