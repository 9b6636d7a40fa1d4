// The checks every stream message of co-op play passes before anything acts on it: climber
// snapshots, team-rope triples, world states, a client's input dictionary, relayed climber
// events and grip targets, and the ticks they carry. A value either comes back made safe
// (numbers finite, enumerations and ranges clamped) or the message is dropped; nothing a peer
// sends can index past an array or reach a handler by a name we did not expect.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/transform3d.h"
#include "engine/core/variant.h"
#include "player/input/climb_input_frame.h"

namespace tez {

class StreamCheck {
 public:
  // The climber snapshot: body values, then the left and the right hand's block.
  static constexpr int HEAD = 35;
  static constexpr int HAND = 21;
  static constexpr int SNAPSHOT_SIZE = HEAD + 2 * HAND;
  // Most climbers in one snapshot packet, ropes between them, and floats in one world state.
  static constexpr std::size_t MAX_SLOTS = 4;
  static constexpr std::size_t MAX_ROPES = 3;
  static constexpr std::size_t MAX_STATE_FLOATS = 64;
  static constexpr std::size_t MAX_MECHANISMS = 512;
  // Keys of an input dictionary and of its press counters.
  static constexpr std::size_t MAX_INPUT_KEYS = 20;
  static constexpr std::size_t COUNTERS = 6;
  static constexpr std::array<std::string_view, COUNTERS> COUNTER_KEYS{"j", "r", "c", "k", "w", "e"};
  // No coordinate of this world lies farther out than this (m); larger ones are clamped.
  static constexpr float MAX_COORD = 10000.0f;
  // Longest body path in a grip target, longest event text argument.
  static constexpr std::size_t MAX_PATH_BYTES = 256;
  static constexpr std::size_t MAX_TEXT_BYTES = 128;
  // A timed message more than this ahead of the clock's estimate (s) is dropped.
  static constexpr double MAX_LEAD = 2.0;
  // Events waiting for their moment, at most.
  static constexpr std::size_t MAX_QUEUED = 256;

  // A snapshot of SNAPSHOT_SIZE finite floats, positions clamped and enumerations in range;
  // nothing when it is short, long or holds a non-finite value.
  static std::optional<std::vector<float>> snapshot(const std::vector<float>& raw);
  // The rope triples: length 0..100 m, loose 1 or 0, tension 0.. ; a trailing part of a triple
  // is cut. Nothing when a value is not finite or there are more ropes than a team has.
  static std::optional<std::vector<float>> ropes(const std::vector<float>& raw);
  // One mechanism state: finite floats, at most MAX_STATE_FLOATS.
  static bool world_state(const std::vector<float>& state);

  // A client's input as the host takes it.
  struct Input {
    ClimbInputFrame frame;
    // The press counters sent, -1 for one that was missing.
    std::array<std::int64_t, COUNTERS> counters{-1, -1, -1, -1, -1, -1};
    // "ek": the kind of the client's latest emote press, 0 before any.
    int emote_kind = ClimbInputFrame::EMOTE_NONE;
  };
  // Nothing for a dictionary with more keys than its form has or a one-shot key in it (a
  // client sends its presses only as counters).
  static std::optional<Input> input(const eng::Dictionary& dict);

  // Whether the host relays an event of this name, and its arguments are of the right kinds.
  static bool event(std::string_view name, const eng::Array& args);

  // What a gripping hand holds, as the host names it.
  struct GripTarget {
    enum Kind { NONE, TEAM, PATH };
    Kind kind = NONE;
    int slot = -1;
    int part = 0;
    std::string path;
    eng::Vector3 position{0.0f};
  };
  static std::optional<GripTarget> grip_target(const eng::Array& target);

  static bool valid_side(std::int64_t side) { return side == 0 || side == 1; }
  static bool finite(const eng::Vector3& v);
  // A tick whose host time is not more than MAX_LEAD ahead of `estimate` (host seconds).
  static bool tick_near(std::int64_t tick, double tick_rate, double estimate);
};

}  // namespace tez
