// The chosen difficulty level, or automatic (easy in touch mode, else normal), with the
// names, descriptions and colours the menus show.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/color.h"

namespace eng {
class SceneTree;
}

namespace tez {

class Difficulty {
 public:
  Difficulty() = delete;

  enum Level : int { NORMAL = 0, EASY = 1, HARD = 2 };
  static constexpr int AUTOMATIC = -1;

  // Indexed by level.
  static const std::array<std::string_view, 3> NAMES;
  static const std::array<std::string_view, 3> DESCS;
  static const std::array<eng::Color, 3> COLORS;

  // The chosen level, -1 for automatic.
  static int level() { return _level; }
  // Sets only the chosen level (a value outside -1..2 becomes automatic); the save's copy
  // and the file are left alone. Loading the save uses it.
  static void set_level_raw(int level);
  // The level in force: the chosen one, else EASY while touch mode is on, else NORMAL.
  // Evaluated at each call, so an automatic level follows the touch switch at once.
  static int current();
  static bool is_easy() { return current() == EASY; }
  static bool is_hard() { return current() == HARD; }
  // Chooses a level: stored in the save game's copy too and saved; with a tree, the save
  // listeners hear "difficulty".
  static void set_level(int level, eng::SceneTree* tree = nullptr);

  // A level valid for the tables: -1..2 stays, anything else is automatic.
  static int sanitize(std::int64_t level) {
    return level >= AUTOMATIC && level <= HARD ? static_cast<int>(level) : AUTOMATIC;
  }

 private:
  static int _level;
};

}  // namespace tez
