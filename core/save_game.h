// The local player's progress for the whole run: camps lit in the current climb, the last
// camp, run time and flags, caches found, unlocked, seen and worn items, summit records and
// the chosen difficulty. Kept in "save.cfg" in the per-user data folder.
//
// Operations change memory only; the caller then calls `save` and, when others must react,
// `notify`. Nothing is written unless `persist` is set (the game flow sets it in a real run).
// Before the first `ensure`, `reset_memory` or `load_from_disk` the lists are empty: code
// that reads the fields directly calls `ensure` first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace eng {
class SceneTree;
}

namespace tez {

class SaveGame {
 public:
  SaveGame() = delete;

  static constexpr std::string_view FILE_NAME = "save.cfg";
  static constexpr std::string_view LISTENERS = "save_listeners";
  static constexpr int VERSION = 1;

  // --- the progress (static state) --------------------------------------------------------
  // Writing is allowed; while false `save` writes nothing.
  static inline bool persist = false;
  // Camps lit in the current climb, in lighting order; "base" is never in it.
  static inline std::vector<std::string> lit_camps;
  // The camp last reached, where a continued climb resumes.
  static inline std::string last_camp = "base";
  // Seconds climbed in the current climb.
  static inline double run_time = 0.0;
  // A climb is under way.
  static inline bool climbing = false;
  // The current climb was begun on HARD and has not left it.
  static inline bool run_hard = false;
  // Solo caches found, in finding order.
  static inline std::vector<std::string> found;
  // Team caches opened.
  static inline std::vector<std::string> team_found;
  // Items the player owns, defaults first.
  static inline std::vector<std::string> unlocked;
  // Items already seen (defaults and everything worn once); unlocked but not seen is new.
  static inline std::vector<std::string> seen;
  // Slot -> item id the local player wears.
  static inline eng::Dictionary equipped;
  // Main summits reached, those on a HARD run, and second-mountain summits.
  static inline std::int64_t summits = 0;
  static inline std::int64_t summits_hard = 0;
  static inline std::int64_t vorn2_summits = 0;
  // Best run time at the main summit; 0 = no record.
  static inline double best_time = 0.0;
  // The chosen level, -1 = automatic; a copy of Difficulty's level.
  static inline int difficulty = -1;

  // "save.cfg" in the per-user data folder (read at each call; nothing is created); empty
  // when no folder is known.
  static std::filesystem::path path();

  // --- lifecycle --------------------------------------------------------------------------
  // Sets the defaults up once; later calls do nothing.
  static void ensure();
  // Every field to its default (persist stays), Difficulty back to automatic.
  static void reset_memory();
  // reset_memory, then read the file with its repairs. False when the file is missing or
  // cannot be read or parsed (the defaults stand; a broken file is moved aside by the next
  // save instead of being written over).
  static bool load_from_disk();
  // ensure; when persist is set, writes the whole file atomically. A failed write is only
  // logged; memory keeps the state.
  static void save();
  // Tells every member of "save_listeners" what changed; without a tree nothing happens.
  static void notify(eng::SceneTree* tree, std::string_view what);

  // --- wardrobe ---------------------------------------------------------------------------
  // False for an id that is not a catalog item or is already unlocked.
  static bool unlock(std::string_view item_id);
  static bool is_unlocked(std::string_view item_id);
  // Unlocked and not seen.
  static bool is_new(std::string_view item_id);
  static int new_count();
  static void mark_seen(std::string_view item_id);
  // False when not unlocked; otherwise wears it in its slot and marks it seen.
  static bool equip(std::string_view item_id);
  // The item worn in the slot, or the slot's default when the slot has no entry.
  static std::string equipped_in(std::string_view slot);

  // --- camps and finds --------------------------------------------------------------------
  // last_camp becomes the id in every case; false for "base" or a camp already lit.
  static bool light_camp(std::string_view camp_id);
  // "base" or lit in this climb.
  static bool is_lit(std::string_view camp_id);
  static bool mark_found(std::string_view cache_id);
  static bool mark_team_found(std::string_view team_cache_id);
  static bool is_found(std::string_view cache_id);
  // How many of the catalogue's caches are found: what every counter of finds shows. Ids the
  // catalogue lacks and repeats (an edited file) do not count.
  static int found_count();
  // Empties the lit camps, back to "base", run time 0, climbing; everything else stays.
  static void begin_new_climb();
  // Climbing with a lit camp or more than 20 s climbed.
  static bool has_progress();

  // Whole seconds (cut) as "m:ss", or "h:mm:ss" from one hour; a negative or non-finite
  // time reads as 0.
  static std::string format_time(double seconds);

  // Back to the start of a run: nothing set up, persist off, Difficulty automatic. For tests.
  static void reset_for_tests();

 private:
  static inline bool _set_up = false;
};

}  // namespace tez
