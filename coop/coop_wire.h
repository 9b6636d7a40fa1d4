// What a peer sends, checked before anything acts on it. Every reader here takes a value as it
// came off the wire and answers either the value made safe (texts bounded and cleaned, slots
// and enumerations in range, numbers finite, unknown keys gone) or nothing, and the message is
// then dropped. The senders' own forms are in coop_calls.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/transform3d.h"
#include "engine/core/variant.h"

namespace tez {

class CoopWire {
 public:
  // Longest camp or cache id, mode and the like a peer may send.
  static constexpr std::size_t MAX_ID_BYTES = 64;
  // Longest refusal reason or room code taken from a host.
  static constexpr std::size_t MAX_REASON_BYTES = 256;
  // Most camp ids in one list.
  static constexpr std::size_t MAX_CAMPS = 64;
  // Longest team rope a host may ask for (m).
  static constexpr double MAX_ROPE_LENGTH = 100.0;

  // A roster place: 0..3.
  static bool valid_slot(std::int64_t slot);
  // A camp id, mode or effect kind: 1..64 bytes of letters, digits, "_" and "-".
  static bool valid_id(std::string_view id);
  static bool finite(const eng::Vector3& v);

  // A public roster entry for `slot`: {} for a free place, else "name" re-cleaned, "outfit"
  // cleaned to the six slots and "kind" one of the four kinds. Nothing when it is no record.
  static std::optional<eng::Dictionary> entry(const eng::Variant& value, int slot);
  // The four public entries in slot order; nothing unless it is a list of exactly four.
  static std::optional<eng::Array> roster(const eng::Array& list);
  // An outfit as a peer sends it, cleaned to the six slots.
  static eng::Dictionary outfit(const eng::Dictionary& outfit);
  // "coop" or "race", else nothing.
  static std::optional<std::string> mode(std::string_view mode);
  // The race triple: phase 0..3, finite time, winner -1..3.
  static bool valid_race(const eng::Array& race);
  // The game description with only its known keys, each of the right type and in range;
  // a key that fails is left out, so the receiver's default applies.
  static eng::Dictionary game_description(const eng::Dictionary& info);
  // A room code sent by a host: one a player could type back, else empty.
  static std::string room_code(std::string_view code);
  // A refusal reason shown as the status: valid text on one line, bounded.
  static std::string reason(std::string_view text);
  // Whether a name was typed at all (white space and control characters alone are none).
  static bool is_named(std::string_view raw_name);
};

}  // namespace tez
