/*
 * Keeps one chosen level for the whole program and resolves it on demand: a stored 0 or more wins,
 * while -1 asks TouchMode at each call. Every write to that level goes through sanitize, so
 * current() yields just 0, 1 or 2 and can index the three tables directly.
 */
#include "core/difficulty.h"

#include "core/save_game.h"
#include "core/touch_mode.h"

namespace tez {

const std::array<std::string_view, 3> Difficulty::NAMES = {"Обычный", "Лёгкий мобильный", "Хардкор"};

const std::array<std::string_view, 3> Difficulty::DESCS = {
    "Честная гора: руки устают как обычно,\nфлажки и кольца — точки возврата.",
    "Для телефона и отдыха: руки устают вдвое медленнее,\nмокрый камень меньше скользит, гнилые "
    "балки держат 3,5–4 с,\nв полёте руки сами ловят зацеп рядом.",
    "Для смелых: руки устают в 1,4 раза быстрее, магнезия стирается\nбыстрее, балки трещат "
    "быстрее. Возврат — только к последнему\nразожжённому костру. Награда — особая шапка на вершине.",
};

const std::array<eng::Color, 3> Difficulty::COLORS = {
    eng::Color(0.45f, 0.78f, 1.0f), eng::Color(0.5f, 0.92f, 0.55f), eng::Color(1.0f, 0.42f, 0.36f)};

int Difficulty::_level = Difficulty::AUTOMATIC;

void Difficulty::set_level_raw(int level) { _level = sanitize(level); }

int Difficulty::current() {
  if (_level >= 0) return _level;
  return TouchMode::enabled() ? EASY : NORMAL;
}

void Difficulty::set_level(int level, eng::SceneTree* tree) {
  SaveGame::ensure();
  set_level_raw(level);
  // Copies _level, not the argument, so the save receives the sanitized value: set_level(7) stores
  // -1.
  SaveGame::difficulty = _level;
  SaveGame::save();
  if (tree) SaveGame::notify(tree, "difficulty");
}

}  // namespace tez
