/*
 * Holds the current control mode in two statics shared by every method here. `init_default` fills
 * them at startup, and `set_enabled` changes them, saves the choice if asked, and then refreshes
 * the scene. `text` reads the mode on each call and passes the PC phrase through the swap table,
 * so the result is right only after the mode has been set. World labels keep their PC wording as
 * node metadata, which lets the same filter serve a switch in either direction.
 */
#include "core/touch_mode.h"

#include "core/i_control_text.h"
#include "core/i_touch_mode_listener.h"
#include "engine/core/log.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"
#include "engine/storage/config_file.h"
#include "engine/storage/user_data.h"

namespace tez {

namespace {

// A phrase that contains another stands before it, so whole sentences are rewritten first;
// "E — " is the most general and comes last.
constexpr TouchSwap kSwaps[] = {
    {"Держи ЛКМ/ПКМ, чтобы поймать уступ в полёте", "Лови! Руки сами схватят зацеп рядом"},
    {"ЛКМ / ПКМ — схватиться", "Тапни «Левая / Правая рука» — схватиться"},
    {"ЛКМ/ПКМ — хват", "тап по руке — хват"},
    {"W/S — переставить ноги · A/D — вбок · Space — толчок ногами", "Джойстик — ноги и шаги вбок · «Прыжок» — толчок ногами"},
    {"Ноги висят — руки устают быстрее! WASD — раскачка · Space — динамо", "Ноги висят! Джойстик — раскачка, вверх — подтянуться · «Рывок» — динамо"},
    {"Shift — подняться по верёвке · хватай зацепы · R — к кольцу", "Джойстик вверх — подняться по верёвке · «К чекпоинту» — к кольцу"},
    {"Ctrl / Q — поджать ноги: впереди препятствия!", "Ноги поджимаются сами — проходи над препятствием"},
    {"Поджимай ноги (Ctrl/Q)", "ноги поджимаются сами"},
    {"прижми ноги: Ctrl / Q", "ноги поджимаются сами"},
    {"C — хлопнуть свободной рукой по магнезии", "«Магнезия» — натереть свободную руку"},
    {"Space — вылезти наверх", "«Вылезти» — забраться наверх"},
    {"E — пристегнуться к кольцу (мини-чекпоинт)", "«Карабин» — пристегнуться к кольцу (мини-чекпоинт)"},
    {"E / Space — вернуться на вершину", "Тап — вернуться на вершину"},
    {"смотреть — E", "смотреть — «Карабин»"},
    {"жми Shift", "держи джойстик вверх"},
    {"и жми Shift", "и держи джойстик вверх"},
    {"Shift — перебирать цепь", "Джойстик вверх — перебирать цепь"},
    {"Shift — вверх", "джойстик вверх"},
    {"Shift — подтянуться", "джойстик вверх — подтянуться"},
    {"WASD — раскачка", "джойстик — раскачка"},
    {"W — шаг ногами", "джойстик — шаг ногами"},
    {"Space у кромки — вылезти", "«Вылезти» у кромки"},
    {"Space — прыжок-динамо", "«Рывок» — динамо"},
    {"Space — прыжок к следующей", "«Рывок» — к следующей"},
    {"Space — динамо", "«Рывок» — динамо"},
    {"жми Space", "жми «Рывок»"},
    {"Space — вылезти", "«Вылезти»"},
    {"— Space на уступ", "— «Рывок» на уступ"},
    {"C — магнезия на ладони", "«Магнезия» — натереть ладони"},
    {"(C)", "(«Магнезия»)"},
    {"E — ", "«Карабин» — "},
};

constexpr std::string_view kSection = "controls";
constexpr std::string_view kKey = "touch";

// Replaces each occurrence in place, left to right. `from` must not be empty, since an empty
// phrase matches at every position and the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::size_t pos = s.find(from);
  while (pos != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Resumes after the inserted text, so a replacement that contained `from` would not be matched
    // again.
    pos = s.find(from, pos + to.size());
  }
}

}  // namespace

const std::span<const TouchSwap> TouchMode::SWAPS{kSwaps};

// Until `init_default` or `set_enabled` runs, `enabled` answers false, even on a phone.
bool TouchMode::_enabled = false;
bool TouchMode::_initialised = false;

std::filesystem::path TouchMode::cfg_path() { return eng::UserData::path_of(CFG_NAME); }

bool TouchMode::is_mobile_device() { return eng::Os::is_mobile() || eng::Os::is_web_phone(); }

void TouchMode::init_default() {
  // `set_enabled` raises this flag too, so a choice made before this call is not overwritten by
  // the device default or the file.
  if (_initialised) return;
  _initialised = true;
  _enabled = is_mobile_device();
  const std::filesystem::path path = cfg_path();
  // From here on, an early return leaves the device default in force.
  if (path.empty()) return;
  eng::ConfigFile cfg;
  if (cfg.load(path).status != eng::ConfigFile::LoadStatus::OK) return;
  if (const std::optional<bool> stored = cfg.get_bool(kSection, kKey)) {
    _enabled = *stored;
  } else if (const std::optional<std::int64_t> as_int = cfg.get_int(kSection, kKey)) {
    // Accepts a number where no boolean is read: 0 turns touch off, any other value such as 1
    // turns it on.
    _enabled = *as_int != 0;
  }
}

void TouchMode::set_enabled(bool value, eng::SceneTree* tree, bool persist) {
  _initialised = true;
  // Set before the labels are refreshed, because `text` reads it. A failed write below does not
  // undo it: the switch still holds for this run.
  _enabled = value;
  if (persist) {
    std::string error;
    const std::filesystem::path path = eng::UserData::path_for_writing(CFG_NAME, &error);
    if (path.empty()) {
      eng::Log::warning("TouchMode: нет папки для настроек: %s", error);
    } else {
      // Only a missing file starts empty. A file we cannot read or parse is moved aside by
      // the write (kept as "settings.cfg.bad"), so its other sections are never lost.
      eng::ConfigFile cfg;
      const eng::ConfigFile::LoadResult loaded = cfg.load(path);
      if (!loaded.ok()) eng::Log::warning("TouchMode: %s", loaded.error);
      // Sets one key in the loaded settings, so the sections that were read go back to the file
      // with it.
      cfg.set_bool(kSection, kKey, value);
      const eng::ConfigFile::SaveResult saved = cfg.save(path);
      if (!saved.ok) eng::Log::warning("TouchMode: не удалось записать настройки: %s", saved.error);
    }
  }
  if (!tree) return;
  for (eng::Node* node : tree->nodes_in_group(CONTROL_TEXT_GROUP)) {
    auto* label = dynamic_cast<IControlText*>(node);
    if (!label) continue;
    // The source is the stored PC phrase, not the label's current text: a rewritten phrase could
    // not be turned back when touch goes off. Nodes without a string here keep their text.
    const eng::Variant& pc = node->get_meta(std::string(PC_TEXT_META));
    if (!pc.is_string()) continue;
    label->set_control_text(text(pc.string_ref()));
  }
  tree->broadcast<ITouchModeListener>(LISTENERS, [value](ITouchModeListener& l) { l.on_touch_mode_changed(value); });
}

std::string TouchMode::text(std::string_view s) {
  std::string out(s);
  if (!_enabled || out.empty()) return out;
  // Each swap works on the result of the earlier ones. "Space — вылезти наверх" becomes "«Вылезти»
  // — забраться наверх"; if the shorter "Space — вылезти" ran first, it would give "«Вылезти»
  // наверх" and the full phrase would no longer match.
  for (const TouchSwap& swap : kSwaps) replace_all(out, swap.pc, swap.touch);
  return out;
}

// Resets memory only; the settings file and any labels already rewritten stay as they are.
void TouchMode::reset_for_tests() {
  _enabled = false;
  _initialised = false;
}

}  // namespace tez
