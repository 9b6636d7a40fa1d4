/*
 * Decides whether streamed snapshots, ropes, world states, inputs, events and grip targets can be
 * used, and brings some of their values into range. A wrong size or type, or a number that isn't
 * finite, generally rejects the whole value, while snapshots, ropes and inputs have out-of-range
 * numbers clamped. Events and grip targets are never adjusted: they pass as they are or fail. The
 * checks keep no state, so they can be called in any order.
 */
#include "coop/stream_check.h"

#include <algorithm>
#include <cmath>

namespace tez {

namespace {

float clamp_coord(float v) { return std::clamp(v, -StreamCheck::MAX_COORD, StreamCheck::MAX_COORD); }

// An enumeration sent as a float, rounded and held to 0..top.
float clamp_enum(float v, int top) { return std::clamp(std::round(v), 0.0f, static_cast<float>(top)); }

float flag(float v) { return v > 0.5f ? 1.0f : 0.0f; }

bool all_finite(const std::vector<float>& v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// Finite floats pass too, fractional ones included; callers then read the value through as_int().
bool is_int(const eng::Variant& v) { return v.is_int() || (v.is_float() && std::isfinite(v.as_float())); }

// The limit is in bytes, so a Cyrillic letter in UTF-8 uses up two.
bool is_text(const eng::Variant& v, std::size_t max_bytes = StreamCheck::MAX_TEXT_BYTES) {
  return v.is_string() && v.string_ref().size() <= max_bytes;
}

bool is_side(const eng::Variant& v) { return is_int(v) && StreamCheck::valid_side(v.as_int(-1)); }

}  // namespace

bool StreamCheck::finite(const eng::Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::optional<std::vector<float>> StreamCheck::snapshot(const std::vector<float>& raw) {
  // The finite check must come before the clamping, because std::clamp hands NaN back unchanged.
  if (raw.size() != SNAPSHOT_SIZE || !all_finite(raw)) return std::nullopt;
  std::vector<float> s = raw;
  // Every float gets the wide limit first; the fields below are then narrowed further, or rounded.
  // A climber state of 5.6 rounds to 6 and is held to 5.
  for (float& v : s) v = clamp_coord(v);
  s[7] = clamp_enum(s[7], 5);                   // climber state
  s[8] = clamp_enum(s[8], 4095);                // flag bits
  s[24] = std::clamp(s[24], 0.0f, 1000.0f);     // stamina
  s[30] = std::clamp(s[30], 0.0f, 1000.0f);     // belay rope length
  // Two blocks of the same layout lie HAND floats apart, so one set of offsets from base serves
  // both.
  for (int base : {HEAD, HEAD + HAND}) {
    s[base] = clamp_enum(s[base], 2);           // grip phase
    s[base + 10] = std::clamp(s[base + 10], 0.0f, 10.0f);
    s[base + 17] = flag(s[base + 17]);
    s[base + 18] = clamp_enum(s[base + 18], 2);  // surface
    s[base + 19] = flag(s[base + 19]);
    s[base + 20] = std::clamp(s[base + 20], 0.0f, 10.0f);
  }
  return s;
}

std::optional<std::vector<float>> StreamCheck::ropes(const std::vector<float>& raw) {
  // Three floats make a rope and an unfinished last one is cut off: 8 floats give 2 ropes and 6
  // values. The floats cut off must still be finite.
  const std::size_t count = raw.size() / 3;
  if (count > MAX_ROPES || !all_finite(raw)) return std::nullopt;
  std::vector<float> r(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(count * 3));
  for (std::size_t i = 0; i < r.size(); i += 3) {
    r[i] = std::clamp(r[i], 0.0f, 100.0f);
    r[i + 1] = flag(r[i + 1]);
    r[i + 2] = std::clamp(r[i + 2], 0.0f, 1.0e6f);
  }
  return r;
}

// Bounds only the length and rules out NaN and infinity; the values themselves are not limited.
bool StreamCheck::world_state(const std::vector<float>& state) {
  return state.size() <= MAX_STATE_FLOATS && all_finite(state);
}

std::optional<StreamCheck::Input> StreamCheck::input(const eng::Dictionary& dict) {
  // Tested before decoding, so an oversized dictionary costs no further work.
  if (dict.size() > MAX_INPUT_KEYS) return std::nullopt;
  Input in;
  in.frame = ClimbInputFrame::from_remote_dict(dict);
  // Presses travel only as counters.
  in.frame.jump_pressed = in.frame.respawn_pressed = in.frame.chalk_pressed = false;
  in.frame.clip_pressed = in.frame.warp_pressed = false;
  in.frame.emote = ClimbInputFrame::EMOTE_NONE;
  in.frame.tick = std::max<std::int64_t>(in.frame.tick, 0);
  in.frame.look_origin = eng::Vector3(clamp_coord(in.frame.look_origin.x), clamp_coord(in.frame.look_origin.y),
                                      clamp_coord(in.frame.look_origin.z));
  in.frame.magnet_point = eng::Vector3(clamp_coord(in.frame.magnet_point.x), clamp_coord(in.frame.magnet_point.y),
                                       clamp_coord(in.frame.magnet_point.z));
  if (const eng::Variant* ek = dict.get("ek"); ek && is_int(*ek)) {
    // An unlisted kind is ignored and the rest of the input still counts.
    switch (ek->as_int(0)) {
      case ClimbInputFrame::EMOTE_PING:
      case ClimbInputFrame::EMOTE_WAVE:
      case ClimbInputFrame::EMOTE_HELP:
      case ClimbInputFrame::EMOTE_SMART: in.emote_kind = static_cast<int>(ek->as_int(0)); break;
      default: break;
    }
  }
  if (const eng::Variant* n = dict.get("n"); n && n->is_dictionary()) {
    const eng::Dictionary& counters = n->dictionary_ref();
    // Too many counters reject the whole input, whereas a missing, negative or non-numeric one
    // just keeps its default.
    if (counters.size() > COUNTERS) return std::nullopt;
    for (std::size_t i = 0; i < COUNTERS; ++i) {
      const eng::Variant* c = counters.get(COUNTER_KEYS[i]);
      if (c && is_int(*c) && c->as_int(-1) >= 0) in.counters[i] = c->as_int(-1);
    }
  }
  return in;
}

bool StreamCheck::event(std::string_view name, const eng::Array& args) {
  // Tested first in each condition, so args[0] is not read from an empty array.
  const auto count = [&](std::size_t n) { return args.size() == n; };
  if (name == "jumped") return count(1) && is_int(args[0]) && args[0].as_int(-1) >= 0 && args[0].as_int(-1) <= 3;
  if (name == "hand_slipped" || name == "chalked" || name == "hand_burned" || name == "hand_released")
    return count(1) && is_side(args[0]);
  if (name == "chalk_denied" || name == "respawned" || name == "feet_blown") return count(0);
  if (name == "knocked" || name == "interacted" || name == "tunclip") return count(1) && is_text(args[0]);
  if (name == "exhausted_changed") return count(1) && args[0].is_bool();
  // Here -1 is a valid argument, so the fallback for as_int() is -2, which fails the range test.
  if (name == "dusted") return count(1) && is_int(args[0]) && args[0].as_int(-2) >= -1 && args[0].as_int(-2) <= 3;
  if (name == "emoted") {
    if (!count(2) || !is_int(args[0]) || !args[1].is_vector3() || !finite(args[1].as_vector3())) return false;
    const std::int64_t kind = args[0].as_int(-1);
    return kind == 1 || kind == 2 || kind == 3 || kind == 9;
  }
  if (name == "tclip") return count(1) && args[0].is_vector3() && finite(args[0].as_vector3());
  if (name == "tcaught")
    return count(1) && args[0].is_number() && std::isfinite(args[0].as_float()) && args[0].as_float() >= 0.0;
  return false;
}

std::optional<StreamCheck::GripTarget> StreamCheck::grip_target(const eng::Array& target) {
  GripTarget t;
  // An empty array is a valid answer, a target of the default kind, and differs from nullopt,
  // which means unreadable.
  if (target.empty()) return t;
  if (target.size() != 3 || !target[0].is_string()) return std::nullopt;
  const std::string kind = target[0].as_string();
  if (kind == "team") {
    if (!is_int(target[1]) || !is_int(target[2])) return std::nullopt;
    const std::int64_t slot = target[1].as_int(-1);
    const std::int64_t part = target[2].as_int(-1);
    // Compared as 64-bit numbers before the casts below; narrowed first, a slot of 4294967297
    // could pass as 1.
    if (slot < 0 || slot > 3 || part < 0 || part > 4) return std::nullopt;
    t.kind = GripTarget::TEAM;
    t.slot = static_cast<int>(slot);
    t.part = static_cast<int>(part);
    return t;
  }
  if (kind == "path") {
    if (!is_text(target[1], MAX_PATH_BYTES) || !target[2].is_vector3() || !finite(target[2].as_vector3()))
      return std::nullopt;
    t.kind = GripTarget::PATH;
    t.path = target[1].as_string();
    t.position = target[2].as_vector3();
    return t;
  }
  return std::nullopt;
}

// Limits only how far a tick runs ahead; an old one passes. Tick 600 at 60 per second is 10 s,
// accepted while estimate + MAX_LEAD is at least 10. A rate of zero is refused before the
// division.
bool StreamCheck::tick_near(std::int64_t tick, double tick_rate, double estimate) {
  if (tick < 0 || tick_rate <= 0.0) return false;
  return static_cast<double>(tick) / tick_rate <= estimate + MAX_LEAD;
}

}  // namespace tez
