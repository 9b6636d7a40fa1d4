/*
 * Keeps the player's progress in static state shared by all callers and moves it to and from one
 * config file. Public queries and changes first call `ensure`, which fills in the defaults once,
 * so they also work before anything has been loaded. The changing methods alter memory only:
 * writing the file and telling the listeners are separate calls, `save` and `notify`, left to the
 * caller. Loading starts from the defaults and lays the stored values over them, so one bad value
 * costs only itself.
 */
#include "core/save_game.h"

#include <algorithm>
#include <cmath>

#include "core/difficulty.h"
#include "core/gear_catalog.h"
#include "core/i_save_listener.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/storage/config_file.h"
#include "engine/storage/user_data.h"

namespace tez {

namespace {

using eng::ConfigValue;

// The lists are used as sets that keep their order; methods that add an id search here first. The
// search is linear.
bool contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Stored values are converted to the field's type; what cannot be converted gives the default.
std::int64_t read_int(const eng::ConfigFile& cfg, std::string_view section, std::string_view key,
                      std::int64_t fallback) {
  const ConfigValue* v = cfg.get_raw(section, key);
  if (!v) return fallback;
  switch (v->kind()) {
    case ConfigValue::Kind::INT: return v->as_int();
    case ConfigValue::Kind::BOOL: return v->as_bool() ? 1 : 0;
    case ConfigValue::Kind::FLOAT: {
      const double d = v->as_float();
      // Casting a double outside the 64-bit range to an integer is undefined in C++. The limit
      // lies just under 2^63, about 9.22e18. Values inside it lose their fraction: 2.9 gives 2.
      if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return fallback;
      return static_cast<std::int64_t>(d);
    }
    default: return fallback;
  }
}

double read_float(const eng::ConfigFile& cfg, std::string_view section, std::string_view key, double fallback) {
  const ConfigValue* v = cfg.get_raw(section, key);
  if (!v) return fallback;
  if (v->is_int() || v->is_float()) {
    const double d = v->as_float();
    // An infinity would otherwise pass the lower bound of 0 that the loader applies to times.
    return std::isfinite(d) ? d : fallback;
  }
  if (v->is_bool()) return v->as_bool() ? 1.0 : 0.0;
  return fallback;
}

bool read_bool(const eng::ConfigFile& cfg, std::string_view section, std::string_view key, bool fallback) {
  const ConfigValue* v = cfg.get_raw(section, key);
  if (!v) return fallback;
  if (v->is_bool()) return v->as_bool();
  if (v->is_int()) return v->as_int() != 0;
  if (v->is_float()) return v->as_float() != 0.0;
  return fallback;
}

std::string value_text(const ConfigValue& v) { return v.is_string() ? v.as_string() : v.to_text(); }

std::string read_text(const eng::ConfigFile& cfg, std::string_view section, std::string_view key,
                      std::string_view fallback) {
  const ConfigValue* v = cfg.get_raw(section, key);
  // Numbers and booleans are accepted as their text; only lists and tables give the fallback.
  if (!v || v->is_array() || v->is_table()) return std::string(fallback);
  return value_text(*v);
}

// A value that is no list counts as empty; elements become texts.
std::vector<std::string> read_list(const ConfigValue* v) {
  std::vector<std::string> out;
  if (!v || !v->is_array()) return out;
  for (const ConfigValue& e : v->as_array()) out.push_back(value_text(e));
  return out;
}

std::vector<std::string> read_list(const eng::ConfigFile& cfg, std::string_view section, std::string_view key) {
  return read_list(cfg.get_raw(section, key));
}

}  // namespace

std::filesystem::path SaveGame::path() { return eng::UserData::path_of(FILE_NAME); }

// Resets at most once: `reset_memory` sets the flag, and since loading goes through it too, a
// later call cannot wipe loaded progress.
void SaveGame::ensure() {
  if (!_set_up) reset_memory();
}

// Puts every saved field back to a new player's state, along with the level held by Difficulty,
// which must agree with the field here. persist is left as it is.
void SaveGame::reset_memory() {
  lit_camps.clear();
  last_camp = "base";
  run_time = 0.0;
  climbing = false;
  run_hard = false;
  found.clear();
  team_found.clear();
  unlocked = GearCatalog::default_items();
  seen = GearCatalog::default_items();
  equipped = GearCatalog::default_equipped();
  summits = 0;
  summits_hard = 0;
  vorn2_summits = 0;
  best_time = 0.0;
  difficulty = Difficulty::AUTOMATIC;
  Difficulty::set_level_raw(Difficulty::AUTOMATIC);
  _set_up = true;
}

// Drops whatever is in memory before it looks at the file, so unsaved changes are lost. On false
// the defaults stay in place and the game can go on with them.
bool SaveGame::load_from_disk() {
  reset_memory();
  const std::filesystem::path file = path();
  if (file.empty()) return false;
  eng::ConfigFile cfg;
  const eng::ConfigFile::LoadResult loaded = cfg.load(file);
  // No file is the normal state of a first start, so it is not logged.
  if (loaded.status == eng::ConfigFile::LoadStatus::MISSING) return false;
  if (loaded.status != eng::ConfigFile::LoadStatus::OK) {
    // The broken file stays where it is until the next save moves it aside.
    eng::Log::warning("SaveGame: сохранение не читается, начинаем заново: %s", loaded.error);
    return false;
  }

  lit_camps = read_list(cfg, "progress", "lit_camps");
  last_camp = read_text(cfg, "progress", "last_camp", "base");
  run_time = std::max(0.0, read_float(cfg, "progress", "run_time", 0.0));
  climbing = read_bool(cfg, "progress", "climbing", false);
  run_hard = read_bool(cfg, "progress", "run_hard", false);

  found = read_list(cfg, "finds", "found");
  team_found = read_list(cfg, "finds", "team_found");

  // Defaults first, then each stored catalog item once, in stored order.
  for (const std::string& id : read_list(cfg, "wardrobe", "unlocked")) unlock(id);
  // A missing key keeps the default items as seen. Reading it as an empty list would make all of
  // them show up as new.
  if (const ConfigValue* stored_seen = cfg.get_raw("wardrobe", "seen")) seen = read_list(stored_seen);
  // A stored entry is worn only when it is an unlocked catalog item of that very slot.
  const ConfigValue* stored_outfit = cfg.get_raw("wardrobe", "equipped");
  // Relies on unlocked having been filled above. A rejected entry leaves the default item in its
  // slot.
  if (stored_outfit && stored_outfit->is_table()) {
    for (const ConfigValue::Entry& e : stored_outfit->as_table()) {
      const std::string id = value_text(e.second);
      if (!GearCatalog::has_item(id) || !contains(unlocked, id)) continue;
      if (GearCatalog::slot_of(id) != e.first) continue;
      equipped.set(e.first, id);
    }
  }

  // Counts and times below zero are raised to 0, so an edited file cannot show negative records.
  summits = std::max<std::int64_t>(0, read_int(cfg, "records", "summits", 0));
  summits_hard = std::max<std::int64_t>(0, read_int(cfg, "records", "summits_hard", 0));
  vorn2_summits = std::max<std::int64_t>(0, read_int(cfg, "records", "vorn2_summits", 0));
  best_time = std::max(0.0, read_float(cfg, "records", "best_time", 0.0));

  // The menus index their level tables by this: anything outside -1..2 is automatic.
  difficulty = Difficulty::sanitize(read_int(cfg, "settings", "difficulty", Difficulty::AUTOMATIC));
  Difficulty::set_level_raw(difficulty);

  // The last camp must be "base" or a lit one. If the file names a camp that its own list lacks,
  // the player falls back to "base".
  if (last_camp != "base" && !contains(lit_camps, last_camp)) last_camp = "base";
  return true;
}

// Writes the complete state each time, built from memory alone. With persist off nothing reaches
// the disk. Failures are only logged, so the caller cannot tell from the call whether the file was
// written.
void SaveGame::save() {
  ensure();
  if (!persist) return;
  std::string error;
  const std::filesystem::path file = eng::UserData::path_for_writing(FILE_NAME, &error);
  if (file.empty()) {
    eng::Log::warning("SaveGame: нет папки для сохранения: %s", error);
    return;
  }
  eng::ConfigFile cfg;
  cfg.set_int("meta", "version", VERSION);
  cfg.set_string_list("progress", "lit_camps", lit_camps);
  cfg.set_string("progress", "last_camp", last_camp);
  cfg.set_float("progress", "run_time", run_time);
  cfg.set_bool("progress", "climbing", climbing);
  cfg.set_bool("progress", "run_hard", run_hard);
  cfg.set_string_list("finds", "found", found);
  cfg.set_string_list("finds", "team_found", team_found);
  cfg.set_string_list("wardrobe", "unlocked", unlocked);
  cfg.set_string_list("wardrobe", "seen", seen);
  eng::StringDict outfit;
  for (const auto& [slot, item] : equipped) outfit.emplace_back(slot, item.as_string());
  cfg.set_string_dict("wardrobe", "equipped", outfit);
  cfg.set_int("records", "summits", summits);
  cfg.set_int("records", "summits_hard", summits_hard);
  cfg.set_int("records", "vorn2_summits", vorn2_summits);
  cfg.set_float("records", "best_time", best_time);
  cfg.set_int("settings", "difficulty", difficulty);
  const eng::ConfigFile::SaveResult saved = cfg.save(file);
  // Checked apart from ok: a damaged file may have been moved aside whether or not the new one
  // could be written, and both warnings can then appear.
  if (!saved.moved_aside.empty()) {
    eng::Log::warning("SaveGame: испорченное сохранение сохранено как %s", saved.moved_aside.string());
  }
  if (!saved.ok) eng::Log::warning("SaveGame: не удалось записать сохранение: %s", saved.error);
}

// Without a tree there is nobody to tell, and the call does nothing.
void SaveGame::notify(eng::SceneTree* tree, std::string_view what) {
  if (!tree) return;
  tree->broadcast<ISaveListener>(LISTENERS, [what](ISaveListener& l) { l.on_save_changed(what); });
}

// True only when the item is newly gained; an id unknown to the catalog and one already unlocked
// both give false. The item then counts as new until `mark_seen` or `equip`.
bool SaveGame::unlock(std::string_view item_id) {
  ensure();
  if (!GearCatalog::has_item(item_id) || contains(unlocked, item_id)) return false;
  unlocked.emplace_back(item_id);
  return true;
}

bool SaveGame::is_unlocked(std::string_view item_id) {
  ensure();
  return contains(unlocked, item_id);
}

bool SaveGame::is_new(std::string_view item_id) {
  ensure();
  return contains(unlocked, item_id) && !contains(seen, item_id);
}

int SaveGame::new_count() {
  ensure();
  // Same rule as `is_new`, counted over the unlocked items, so a seen id that is not unlocked has
  // no influence.
  return static_cast<int>(
      std::count_if(unlocked.begin(), unlocked.end(), [](const std::string& id) { return !contains(seen, id); }));
}

void SaveGame::mark_seen(std::string_view item_id) {
  ensure();
  if (!contains(seen, item_id)) seen.emplace_back(item_id);
}

// Puts the item into its own slot in place of the one worn there. Wearing it also marks it as
// seen, so it stops counting as new. A locked item or one without a slot changes nothing.
bool SaveGame::equip(std::string_view item_id) {
  ensure();
  if (!contains(unlocked, item_id)) return false;
  const std::string slot = GearCatalog::slot_of(item_id);
  if (slot.empty()) return false;
  equipped.set(slot, std::string(item_id));
  mark_seen(item_id);
  return true;
}

std::string SaveGame::equipped_in(std::string_view slot) {
  ensure();
  // An empty slot, or one holding something other than text, gives the catalog's default for that
  // slot.
  const eng::Variant* worn = equipped.get(slot);
  if (worn && worn->is_string()) return worn->string_ref();
  return GearCatalog::default_in(slot);
}

// The return value tells only whether the camp is newly lit. last_camp moves in either case, so
// visiting an old camp again returns false and still makes it the last one. "base" counts as lit
// without ever being added to the list.
bool SaveGame::light_camp(std::string_view camp_id) {
  ensure();
  last_camp = std::string(camp_id);
  if (camp_id == "base" || contains(lit_camps, camp_id)) return false;
  lit_camps.emplace_back(camp_id);
  return true;
}

bool SaveGame::is_lit(std::string_view camp_id) {
  ensure();
  return camp_id == "base" || contains(lit_camps, camp_id);
}

bool SaveGame::mark_found(std::string_view cache_id) {
  ensure();
  if (contains(found, cache_id)) return false;
  found.emplace_back(cache_id);
  return true;
}

bool SaveGame::mark_team_found(std::string_view team_cache_id) {
  ensure();
  if (contains(team_found, team_cache_id)) return false;
  team_found.emplace_back(team_cache_id);
  return true;
}

bool SaveGame::is_found(std::string_view cache_id) {
  ensure();
  return contains(found, cache_id);
}

// Counts the catalog's caches that were found, not the length of the list: ids unknown to the
// catalog or repeated in a loaded file do not raise the number.
int SaveGame::found_count() {
  ensure();
  return static_cast<int>(std::count_if(GearCatalog::CACHES.begin(), GearCatalog::CACHES.end(),
                                        [](const GearCache& c) { return contains(found, c.id); }));
}

// Clears only the state of the current climb; finds, wardrobe and records carry over.
void SaveGame::begin_new_climb() {
  ensure();
  lit_camps.clear();
  last_camp = "base";
  run_time = 0.0;
  climbing = true;
}

bool SaveGame::has_progress() {
  ensure();
  // A climb counts once a camp is lit or more than 20 s have passed; exactly 20.0 s without a camp
  // does not.
  return climbing && (!lit_camps.empty() || run_time > 20.0);
}

// Drops fractions and shows hours only when there are any: 75.9 gives "1:15", 3725 gives
// "1:02:05".
std::string SaveGame::format_time(double seconds) {
  // A negative time can only come from an edited file; show it as 0.
  if (!(seconds > 0.0)) seconds = 0.0;
  // Keeps huge values and infinity within the range of the integer cast below. The negated
  // comparison above has already turned NaN into 0.
  if (seconds > 1e12) seconds = 1e12;
  const auto total = static_cast<std::int64_t>(seconds);
  const std::int64_t h = total / 3600;
  const std::int64_t m = (total / 60) % 60;
  const std::int64_t s = total % 60;
  if (h == 0) return eng::fmt("%d:%02d", m, s);
  return eng::fmt("%d:%02d:%02d", h, m, s);
}

// Going through `reset_memory` also returns the Difficulty level to automatic. With _set_up off,
// the next `ensure` builds the defaults again, while persist stays off and keeps later saves away
// from the disk.
void SaveGame::reset_for_tests() {
  reset_memory();
  lit_camps.clear();
  found.clear();
  team_found.clear();
  unlocked.clear();
  seen.clear();
  equipped.clear();
  persist = false;
  _set_up = false;
}

}  // namespace tez
