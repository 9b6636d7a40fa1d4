/*
 * Answers questions about wearable gear by scanning constant tables that refer to one another
 * through string ids. An item row names its slot, and the cache, team cache and reward rows name
 * the items they give, so finding out where an item comes from means searching those tables in
 * turn. Nothing checks the ids when the code is built: a mistyped one simply ends in a null
 * pointer or the lookup's fallback value. The tables are constant and the lookups keep no state,
 * so calls may come in any order.
 */
#include "core/gear_catalog.h"

#include <algorithm>

namespace tez {

namespace {

// Row order matters here: default_equipped and default_in pair row i with kDefaultItems[i].
// GearCatalog::SLOTS in the header lists the same ids separately, so a new slot has to be entered
// in all three places, at the same position.
constexpr GearSlot kSlots[] = {
    {"hat", "Шапки"},       {"jacket", "Куртки"},   {"pack", "Рюкзаки"},
    {"gloves", "Перчатки"}, {"chalk", "Магнезия"}, {"rope", "Верёвка"},
};

// Needs one entry for each kSlots row, since the loops below take their bound from kSlots alone; a
// shorter list would be read past its end.
constexpr std::string_view kDefaultItems[] = {"hat_pompom",   "jacket_orange", "pack_hiker",
                                              "gloves_mitts", "chalk_std",     "rope_std"};

// The effect texts in kItems repeat these numbers by hand, so change both together. The sticky
// gloves' factor 0.4 is 1/2.5, which the text gives as slipping 2.5 times less. The golden rope's
// 70 and 2.3 are not factors but new values in metres, replacing the 45 and 1.5 its text mentions.
constexpr GearMod kStickyMods[] = {{"wet_slip_rate", 0.4}, {"wet_slide", 0.4}, {"wet_chalk_wash", 0.3}};
constexpr GearMod kBigChalkMods[] = {{"chalk_duration", 1.7}, {"chalk_time", 0.75}};
constexpr GearMod kGoldRopeMods[] = {{"rope_max_length", 70.0}, {"clip_radius", 2.3}};

// The last two fields are the effect text and the modifiers, both empty for gear that only changes
// looks. The modifiers are a span, which does not own its elements, so they point at the named
// arrays above, which live as long as the program. Where the flag after the first colour is false,
// the second colour is a filler that color_of never returns. Ids have to be unique, because item()
// stops at the first match. The order of rows within a slot is the order items_in reports.
constexpr GearItem kItems[] = {
    {"hat_pompom", "hat", "Шапка с помпоном", {0.9f, 0.22f, 0.32f}, true, {0.98f, 0.97f, 0.95f},
     "Любимая шапка с первого дня в горах.",
     {}, {}},
    {"hat_panama", "hat", "Панама следопыта", {0.82f, 0.72f, 0.48f}, true, {0.45f, 0.62f, 0.36f},
     "Кто-то забыл её за палаткой. Отлично защищает от солнца у подножия.",
     {}, {}},
    {"hat_miner", "hat", "Каска шахтёра", {1.0f, 0.78f, 0.18f}, true, {1.0f, 0.95f, 0.7f},
     "С фонариком! Нашлась у старой вагонетки.",
     {}, {}},
    {"hat_ushanka", "hat", "Ушанка", {0.55f, 0.38f, 0.26f}, true, {0.86f, 0.78f, 0.68f},
     "Тёплая, с ушами. Для ледяных ярусов — самое то.",
     {}, {}},
    {"hat_frog", "hat", "Шапка-лягушка", {0.4f, 0.82f, 0.36f}, true, {1.0f, 1.0f, 1.0f},
     "Ква. Лежала в рюкзаке над водопадом.",
     {}, {}},
    {"hat_viking", "hat", "Шлем викинга", {0.7f, 0.72f, 0.78f}, true, {0.98f, 0.94f, 0.82f},
     "Для тех, кто нашёл все 16 тайников горы.",
     {}, {}},
    {"hat_top", "hat", "Цилиндр покорителя", {0.16f, 0.14f, 0.2f}, true, {1.0f, 0.78f, 0.25f},
     "Выдаётся у обсерватории каждому, кто дошёл до вершины.",
     {}, {}},
    {"hat_crown", "hat", "Корона хардкора", {1.0f, 0.8f, 0.2f}, true, {0.9f, 0.2f, 0.3f},
     "Только для покорителей вершины на «Хардкоре».",
     {}, {}},
    {"hat_yin", "hat", "Шапка «Инь»", {0.14f, 0.14f, 0.19f}, true, {0.98f, 0.97f, 0.95f},
     "Парная шапка из командного тайника. Вторую половинку — «Ян» — отдай другу.",
     {}, {}},
    {"hat_yang", "hat", "Шапка «Ян»", {0.98f, 0.97f, 0.95f}, true, {0.14f, 0.14f, 0.19f},
     "Парная шапка из командного тайника. Вместе с «Инь» — неразлучная связка.",
     {}, {}},
    {"jacket_orange", "jacket", "Оранжевая куртка", {1.0f, 0.47f, 0.2f}, false, {},
     "Видно издалека — спасатели одобряют.",
     {}, {}},
    {"jacket_mint", "jacket", "Мятная куртка", {0.36f, 0.86f, 0.72f}, false, {},
     "Пряталась за тренировочным валуном.",
     {}, {}},
    {"jacket_berry", "jacket", "Ягодная куртка", {0.88f, 0.26f, 0.52f}, false, {},
     "Из сундука на Подъёмной станции.",
     {}, {}},
    {"jacket_sky", "jacket", "Небесная куртка", {0.36f, 0.66f, 1.0f}, false, {},
     "Найдена на вершине колонны второго яруса.",
     {}, {}},
    {"jacket_night", "jacket", "Ночная куртка", {0.22f, 0.24f, 0.46f}, false, {},
     "Цвета звёздного неба над облаками.",
     {}, {}},
    {"jacket_violet", "jacket", "Фиалковая куртка", {0.62f, 0.42f, 0.95f}, false, {},
     "Лежала на ледяном карнизе под самой вершиной.",
     {}, {}},
    {"jacket_gold", "jacket", "Золотая куртка", {1.0f, 0.76f, 0.22f}, false, {},
     "Награда за вершину. Блестит на солнце.",
     {}, {}},
    {"jacket_team", "jacket", "Командная куртка", {0.35f, 0.74f, 1.0f}, false, {},
     "В кооперативе перекрашивается в цвет твоей связки — у каждого в команде свой.",
     {}, {}},
    {"jacket_rope", "jacket", "Куртка «Связка»", {0.16f, 0.6f, 0.62f}, false, {},
     "Цвет морской волны — форма тех, кто ходит в связке. Из командного тайника.",
     {}, {}},
    {"pack_hiker", "pack", "Походный рюкзак", {0.2f, 0.56f, 0.78f}, true, {0.98f, 0.8f, 0.28f},
     "Большой, с ковриком и кружкой.",
     {}, {}},
    {"pack_box", "pack", "Ящик-рюкзак", {0.8f, 0.58f, 0.34f}, true, {0.55f, 0.35f, 0.2f},
     "Сколочен из ящика с припасами Циркового карниза.",
     {}, {}},
    {"pack_barrel", "pack", "Бочонок", {0.62f, 0.4f, 0.22f}, true, {0.45f, 0.45f, 0.5f},
     "Кто-то таскал на гору бочонок. Теперь — ты.",
     {}, {}},
    {"pack_turtle", "pack", "Панцирь черепахи", {0.36f, 0.68f, 0.34f}, true, {0.86f, 0.76f, 0.42f},
     "Медленно, но верно. Лежал на островке, где дует ветер.",
     {}, {}},
    {"pack_rocket", "pack", "Ракетный ранец", {0.85f, 0.86f, 0.9f}, true, {1.0f, 0.3f, 0.24f},
     "Не летает, но выглядит так, будто летает. За все 6 разожжённых костров.",
     {}, {}},
    {"gloves_mitts", "gloves", "Митенки", {0.98f, 0.86f, 0.3f}, false, {},
     "Без пальцев — видно магнезию на ладонях.",
     {}, {}},
    {"gloves_puffy", "gloves", "Пушистые манжеты", {0.98f, 0.98f, 1.0f}, true, {0.55f, 0.75f, 1.0f},
     "Мягкие и тёплые. Из сундука Шаткого приюта.",
     {}, {}},
    {"gloves_sticky", "gloves", "Липкие перчатки", {0.22f, 0.72f, 0.62f}, true, {0.12f, 0.3f, 0.3f},
     "Водостойкие, с липкой резиной на ладонях.",
     "Мокрый камень и лёд скользят в 2,5 раза меньше,\nвода почти не смывает магнезию", kStickyMods},
    {"chalk_std", "chalk", "Мешочек магнезии", {0.58f, 0.34f, 0.86f}, false, {},
     "Классика: хлопнул рукой — и держишь крепче.",
     {}, {}},
    {"chalk_big", "chalk", "Большой мешок магнезии", {0.95f, 0.5f, 0.2f}, false, {},
     "Огромный! Из сундука Мельничного уступа.",
     "Магнезия держится в 1,7 раза дольше,\nрука натирается быстрее", kBigChalkMods},
    {"rope_std", "rope", "Обычная верёвка", {1.0f, 0.42f, 0.16f}, true, {1.0f, 0.93f, 0.55f},
     "45 метров надёжной верёвки и стальной карабин.",
     {}, {}},
    {"rope_gold", "rope", "Золотой карабин", {1.0f, 0.78f, 0.22f}, true, {0.98f, 0.97f, 0.92f},
     "Золотой карабин и длинная бело-золотая верёвка. Из сундука Канатного двора.",
     "Верёвка 70 м вместо 45, пристёгиваешься\nк кольцу с 2,3 м вместо 1,5", kGoldRopeMods},
    {"rope_rainbow", "rope", "Радужная верёвка", {0.95f, 0.3f, 0.45f}, true, {0.3f, 0.7f, 1.0f},
     "Редкая верёвка всех цветов радуги — ею же светится ваша связка. Из командного тайника под вершиной.",
     {}, {}},
    {"rope_neon", "rope", "Неоновая верёвка", {0.35f, 1.0f, 0.4f}, true, {1.0f, 0.3f, 0.85f},
     "Салатово-розовая: друзья не потеряют тебя даже в тумане. Из командного тайника под вершиной.",
     {}, {}},
};

// The flag picks which anchor field counts. The three rows with true stand at fixed coordinates
// and leave the text empty; the other thirteen carry a zero vector as filler and are placed by
// their "camp:" or "wp:" text. Adding or removing a row changes total_caches, while the number 16
// written in the texts of "hat_viking" and its reward stays as it is.
constexpr GearCache kCaches[] = {
    {"g_tent", "chest", "hat_panama", "Базовый лагерь — за палаткой", true, eng::Vector3(10.4f, 0.0f, 22.6f), {}},
    {"g_mine", "chest", "hat_miner", "Подножие — у вагонетки в шахте", true, eng::Vector3(10.5f, 0.0f, -6.0f), {}},
    {"g_boulder", "pack", "jacket_mint", "Подножие — за тренировочным валуном", true, eng::Vector3(-15.6f, 0.0f, 5.0f), {}},
    {"c_t2", "chest", "pack_box", "Лагерь «Цирковой карниз»", false, eng::Vector3(0.0f), "camp:2"},
    {"c_t3", "chest", "gloves_puffy", "Лагерь «Шаткий приют»", false, eng::Vector3(0.0f), "camp:3"},
    {"c_t4", "chest", "jacket_berry", "Лагерь «Подъёмная станция»", false, eng::Vector3(0.0f), "camp:4"},
    {"c_t5", "chest", "rope_gold", "Лагерь «Канатный двор»", false, eng::Vector3(0.0f), "camp:5"},
    {"c_t6", "chest", "chalk_big", "Лагерь «Мельничный уступ»", false, eng::Vector3(0.0f), "camp:6"},
    {"c_t7", "chest", "hat_ushanka", "Лагерь «Ледяной карниз»", false, eng::Vector3(0.0f), "camp:7"},
    {"l_column", "pack", "jacket_sky", "Ярус 2 — на вершине колонны", false, eng::Vector3(0.0f), "wp:2.4 верх колонны"},
    {"l_fall3", "pack", "gloves_sticky", "Ярус 3 — уступ над водопадом", false, eng::Vector3(0.0f), "wp:3.3 над водопадом"},
    {"l_cabins", "pack", "pack_barrel", "Ярус 4 — над кабинами-близнецами", false, eng::Vector3(0.0f), "wp:4.6 верх кабин"},
    {"l_cradle", "pack", "jacket_night", "Ярус 5 — уступ после люльки", false, eng::Vector3(0.0f), "wp:5.5 после люльки"},
    {"l_fall6", "pack", "hat_frog", "Ярус 6 — над водопадом", false, eng::Vector3(0.0f), "wp:6.4 над водопадом"},
    {"l_island", "pack", "pack_turtle", "Ярус 7 — островок на ветру", false, eng::Vector3(0.0f), "wp:7.9 островок на ветру"},
    {"l_ice", "pack", "jacket_violet", "Ярус 8 — ледяной карниз", false, eng::Vector3(0.0f), "wp:8.1 на ледяном карнизе"},
};

// These rows are separate from kCaches, so total_caches does not count them and cache_for_item
// does not find their items.
constexpr GearTeamCache kTeamCaches[] = {
    {"tc_t3", {"hat_yin", "hat_yang"}, "Ярус 3 — за лагерем «Шаткий приют»", 3, 7.4f},
    {"tc_t5", {"jacket_team", "jacket_rope"}, "Ярус 5 — за лагерем «Канатный двор»", 5, 15.0f},
    {"tc_t7", {"rope_rainbow", "rope_neon"}, "Ярус 7 — за лагерем «Ледяной карниз»", 7, 8.0f},
};

// Two items may share one deed, as the two summit rewards do, but an item needs a single row,
// since reward_text returns the first match. Keep the texts non-empty: source_of takes an empty
// one to mean that the item is no reward.
constexpr GearReward kRewards[] = {
    {"hat_top", "Дойди до вершины"},
    {"jacket_gold", "Дойди до вершины"},
    {"hat_crown", "Дойди до вершины на «Хардкоре»"},
    {"pack_rocket", "Разожги все 6 костров"},
    {"hat_viking", "Найди все 16 тайников"},
};

}  // namespace

// The public spans are views of the arrays above, not copies, so a pointer or view taken from them
// stays valid for the whole run.
const std::span<const GearItem> GearCatalog::ITEMS{kItems};
const std::span<const GearCache> GearCatalog::CACHES{kCaches};
const std::span<const GearTeamCache> GearCatalog::TEAM_CACHES{kTeamCaches};
const std::span<const GearReward> GearCatalog::REWARDS{kRewards};

bool GearCatalog::has_item(std::string_view id) { return item(id) != nullptr; }

// A linear scan that the other item lookups build on. The result points into kItems, so the caller
// must not delete it and may keep it.
const GearItem* GearCatalog::item(std::string_view id) {
  for (const GearItem& it : kItems) {
    if (it.id == id) return &it;
  }
  return nullptr;
}

std::string GearCatalog::slot_of(std::string_view id) {
  const GearItem* it = item(id);
  return it ? std::string(it->slot) : std::string();
}

std::string GearCatalog::name_of(std::string_view id) {
  const GearItem* it = item(id);
  // An unknown id comes back as its own name, so a label built from it still shows something.
  return std::string(it ? it->name : id);
}

eng::Color GearCatalog::color_of(std::string_view id, bool second) {
  const GearItem* it = item(id);
  if (!it) return eng::Color(1.0f, 1.0f, 1.0f);
  // Asking for the second colour of a one-colour item gives the main one: "jacket_mint" returns
  // the same mint either way.
  return second && it->has_color2 ? it->color2 : it->color;
}

std::string GearCatalog::slot_name(std::string_view slot) {
  for (const GearSlot& s : kSlots) {
    if (s.id == slot) return std::string(s.title);
  }
  return {};
}

bool GearCatalog::is_slot(std::string_view slot) {
  return std::any_of(std::begin(kSlots), std::end(kSlots), [&](const GearSlot& s) { return s.id == slot; });
}

std::vector<std::string> GearCatalog::items_in(std::string_view slot) {
  std::vector<std::string> out;
  for (const GearItem& it : kItems) {
    // Compares the slot text of each row, so an unknown slot matches nothing and the list stays
    // empty. For "chalk" the result is "chalk_std", then "chalk_big".
    if (it.slot == slot) out.emplace_back(it.id);
  }
  return out;
}

std::vector<std::string> GearCatalog::default_items() {
  return std::vector<std::string>(std::begin(kDefaultItems), std::end(kDefaultItems));
}

eng::Dictionary GearCatalog::default_equipped() {
  eng::Dictionary out;
  // Filling in kSlots order gives the dictionary its slot order, starting with "hat" ->
  // "hat_pompom" and ending with "rope" -> "rope_std".
  for (std::size_t i = 0; i < std::size(kSlots); ++i) out.set(kSlots[i].id, kDefaultItems[i]);
  return out;
}

std::string GearCatalog::default_in(std::string_view slot) {
  for (std::size_t i = 0; i < std::size(kSlots); ++i) {
    // The index found in kSlots is reused for the defaults: "gloves" is row 3, which gives
    // "gloves_mitts".
    if (kSlots[i].id == slot) return std::string(kDefaultItems[i]);
  }
  return {};
}

const GearCache* GearCatalog::cache_for_item(std::string_view item_id) {
  for (const GearCache& c : kCaches) {
    if (c.item == item_id) return &c;
  }
  return nullptr;
}

const GearTeamCache* GearCatalog::team_cache_for_item(std::string_view item_id) {
  for (const GearTeamCache& c : kTeamCaches) {
    // Either item of the pair leads to the same cache, so "hat_yin" and "hat_yang" both return
    // "tc_t3".
    if (c.items[0] == item_id || c.items[1] == item_id) return &c;
  }
  return nullptr;
}

std::string GearCatalog::reward_text(std::string_view item_id) {
  for (const GearReward& r : kRewards) {
    if (r.item == item_id) return std::string(r.text);
  }
  return {};
}

// Tries deeds first, then solo caches, then team caches, and the first hit decides the text. The
// last line serves whatever is in none of these tables; among the catalog's items those are
// exactly the six defaults. A new item without a cache or reward row would therefore be shown as
// owned from the start.
std::string GearCatalog::source_of(std::string_view item_id) {
  if (std::string deed = reward_text(item_id); !deed.empty()) return deed;
  if (const GearCache* c = cache_for_item(item_id)) {
    // Any kind other than "chest" is worded as a lost backpack, so a third kind would need its own
    // case here.
    return std::string(c->kind == "chest" ? "Сундук: " : "Потерянный рюкзак: ") + std::string(c->where);
  }
  if (const GearTeamCache* c = team_cache_for_item(item_id)) {
    return "Командный тайник: " + std::string(c->where) + " · повисните вдвоём на рычагах";
  }
  return "Есть с самого начала";
}

// Looks only at the item ids; the slot keys are not compared with the items' own slots. An outfit
// with "gloves_sticky" and "rope_gold" yields five keys, three from the gloves and two from the
// rope, while the default outfit yields an empty dictionary. No two items in the table share a
// modifier key at present, so overwriting would begin only with a new item that reuses one.
eng::Dictionary GearCatalog::mods_for(const eng::Dictionary& outfit) {
  eng::Dictionary out;
  for (const auto& [slot, value] : outfit) {
    const GearItem* it = item(value.as_string());
    // An id outside the catalog adds no modifiers, and the rest of the outfit still counts.
    if (!it) continue;
    for (const GearMod& m : it->mods) out.set(m.key, m.value);
  }
  return out;
}

int GearCatalog::total_caches() { return static_cast<int>(std::size(kCaches)); }

std::vector<std::string> GearCatalog::all_camp_ids() {
  std::vector<std::string> out(CAMP_IDS.begin(), CAMP_IDS.end());
  // Appending after the main six keeps "t2" to "t7" at indices 0 to 5 and puts the second
  // mountain's camps at 6 to 8.
  out.insert(out.end(), VORN2_CAMP_IDS.begin(), VORN2_CAMP_IDS.end());
  return out;
}

int GearCatalog::main_camps_lit(const std::vector<std::string>& lit) {
  int n = 0;
  // Loops over the fixed camp ids rather than the given list, which keeps the result between 0 and
  // 6 whatever the list holds. For example, {"t2", "t2", "base", "v2a", "t5"} gives 2.
  for (std::string_view camp : CAMP_IDS) {
    if (std::find(lit.begin(), lit.end(), camp) != lit.end()) ++n;
  }
  return n;
}

}  // namespace tez
