/*
 * Rebuilds what a peer sent into fresh dictionaries and lists, copying only fields that pass their
 * check. The small predicates carry the rest: valid_slot guards entry, entry builds each place of
 * roster, and game_description combines roster, mode, valid_race and valid_id. Names, outfits and
 * kinds go through CoopSession's cleaners. A bad entry, roster or mode is refused whole, while
 * game_description only loses the key that failed. The methods keep no state, so they can be
 * called in any order.
 */
#include "coop/coop_wire.h"

#include <algorithm>
#include <cmath>

#include "coop/coop_session.h"
#include "coop/room_beacon.h"
#include "coop/room_code.h"
#include "engine/core/utf8.h"

namespace tez {

bool CoopWire::valid_slot(std::int64_t slot) { return slot >= 0 && slot < CoopSession::MAX; }

bool CoopWire::valid_id(std::string_view id) {
  return !id.empty() && id.size() <= MAX_ID_BYTES && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
         });
}

bool CoopWire::finite(const eng::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::optional<eng::Dictionary> CoopWire::entry(const eng::Variant& value, int slot) {
  if (!value.is_dictionary() || !valid_slot(slot)) return std::nullopt;
  const eng::Dictionary& got = value.dictionary_ref();
  // A free place must stay empty: cleaning it would fill in a default name and make it look taken.
  if (got.empty()) return eng::Dictionary{};
  return eng::Dictionary{{"name", CoopSession::clean_name(got.value("name").as_string(), slot)},
                         {"outfit", outfit(got.value("outfit").dictionary_ref())},
                         {"kind", CoopSession::clean_kind(got.value("kind"))}};
}

// The index is the slot, so one bad entry refuses the whole list; skipping it would move later
// climbers into wrong places.
std::optional<eng::Array> CoopWire::roster(const eng::Array& list) {
  if (list.size() != static_cast<std::size_t>(CoopSession::MAX)) return std::nullopt;
  eng::Array out;
  for (int slot = 0; slot < CoopSession::MAX; ++slot) {
    std::optional<eng::Dictionary> e = entry(list[static_cast<std::size_t>(slot)], slot);
    if (!e) return std::nullopt;
    out.emplace_back(std::move(*e));
  }
  return out;
}

eng::Dictionary CoopWire::outfit(const eng::Dictionary& outfit) { return CoopSession::clean_outfit(outfit); }

std::optional<std::string> CoopWire::mode(std::string_view mode) {
  if (mode == "coop" || mode == "race") return std::string(mode);
  return std::nullopt;
}

bool CoopWire::valid_race(const eng::Array& race) {
  // The size test comes first because the indexing relies on it. With four places [1, 42.5, -1]
  // passes, while [1, 42.5, 4] fails on the winner.
  if (race.size() != 3 || !race[0].is_int() || !race[1].is_number() || !race[2].is_int()) return false;
  const std::int64_t phase = race[0].as_int();
  const std::int64_t winner = race[2].as_int();
  return phase >= 0 && phase <= 3 && std::isfinite(race[1].as_float()) && winner >= -1 && winner < CoopSession::MAX;
}

eng::Dictionary CoopWire::game_description(const eng::Dictionary& info) {
  eng::Dictionary out;
  if (const eng::Variant* camp = info.get("camp"); camp && camp->is_string() && valid_id(camp->string_ref()))
    out.set("camp", *camp);
  if (const eng::Variant* rope = info.get("rope_mode"); rope && rope->is_bool()) out.set("rope_mode", *rope);
  if (const eng::Variant* length = info.get("rope_length"); length && length->is_number()) {
    const double l = length->as_float(-1.0);
    // NaN and infinity are refused along with anything outside the range: 100 passes, 0 and 100.5
    // leave the key out.
    if (std::isfinite(l) && l > 0.0 && l <= MAX_ROPE_LENGTH) out.set("rope_length", l);
  }
  // The lit camps, and the camps whose drop rope hangs already.
  for (const char* key : {"lit", "drops"}) {
    const eng::Variant* list = info.get(key);
    // Too many ids drop the whole key, but a single bad id below only loses itself, so the list
    // can end up present and empty.
    if (!list || !list->is_array() || list->array_ref().size() > MAX_CAMPS) continue;
    eng::Array ids;
    for (const eng::Variant& id : list->array_ref())
      if (id.is_string() && valid_id(id.string_ref())) ids.push_back(id);
    out.set(key, std::move(ids));
  }
  if (const eng::Variant* list = info.get("roster"); list && list->is_array())
    if (std::optional<eng::Array> checked = roster(list->array_ref())) out.set("roster", std::move(*checked));
  if (const eng::Variant* hash = info.get("mech_hash"); hash && hash->is_int()) out.set("mech_hash", *hash);
  if (const eng::Variant* m = info.get("mode"); m && m->is_string())
    if (std::optional<std::string> checked = mode(m->string_ref())) out.set("mode", std::move(*checked));
  if (const eng::Variant* race = info.get("race"); race && race->is_array()) {
    // An empty list is passed on as well, so whoever reads "race" has to test its size before
    // indexing.
    const eng::Array& triple = race->array_ref();
    if (triple.empty() || valid_race(triple)) out.set("race", triple);
  }
  return out;
}

std::string CoopWire::room_code(std::string_view code) {
  // Symbols and a port offset only: an address or a host name is no code.
  if (code.size() > RoomBeacon::MAX_CODE_BYTES || code.find_first_of(".:") != std::string_view::npos ||
      RoomCode::parse(code).ip.empty())
    return {};
  return std::string(code);
}

std::string CoopWire::reason(std::string_view text) {
  // The first cut bounds the cleaning work to 1024 bytes and may split a character, which is why
  // sanitizing follows it; the second cut bounds the result to 256.
  std::string line = eng::Utf8::truncate(eng::Utf8::sanitize(text.substr(0, MAX_REASON_BYTES * 4)), MAX_REASON_BYTES);
  // Line breaks and tabs become spaces here. The unsigned cast matters: where char is signed, the
  // bytes of non-ASCII letters are negative and would be blanked too.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return line;
}

bool CoopWire::is_named(std::string_view raw_name) {
  // Only an empty name takes the place's default, and the defaults of two places differ.
  return CoopSession::clean_name(raw_name, 0) == CoopSession::clean_name(raw_name, 1);
}

}  // namespace tez
