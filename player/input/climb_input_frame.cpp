/*
 * Turns input frames into short-key dictionaries and back, numbers each new frame, and limits
 * values that came from outside. The typed read helpers carry the conversion: they fill a field
 * only from a usable value, so from_dict starts with a default frame and overwrites it field by
 * field. from_remote_dict runs from_dict first and then narrows the result. A field added to the
 * class has to join to_dict, from_dict and same_fields together, or copies lose it silently.
 */
#include "player/input/climb_input_frame.h"

#include <atomic>
#include <cmath>

#include "engine/core/math_funcs.h"

namespace tez {

namespace {

std::atomic<std::uint64_t> g_next_serial{1};

bool finite(const eng::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(const eng::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The read helpers leave out untouched when the key is absent or the value unusable, which is how
// a field keeps its default.
void read(const eng::Dictionary& d, const char* key, bool& out) {
  const eng::Variant* v = d.get(key);
  if (v && v->is_bool()) out = v->as_bool();
}

void read(const eng::Dictionary& d, const char* key, float& out) {
  const eng::Variant* v = d.get(key);
  if (!v || !v->is_number()) return;
  const double x = v->as_float();
  // The bound lies just under the largest float, so the narrowing cannot overflow: 1e39 is
  // ignored, not turned into infinity.
  if (std::isfinite(x) && std::fabs(x) <= 3.0e38) out = static_cast<float>(x);
}

void read(const eng::Dictionary& d, const char* key, eng::Vector2& out) {
  const eng::Variant* v = d.get(key);
  if (v && v->is_vector2() && finite(v->as_vector2())) out = v->as_vector2();
}

void read(const eng::Dictionary& d, const char* key, eng::Vector3& out) {
  const eng::Variant* v = d.get(key);
  if (v && v->is_vector3() && finite(v->as_vector3())) out = v->as_vector3();
}

// Integers also arrive as reals (2.0 is the emote 2); a non-finite or huge real is ignored.
void read(const eng::Dictionary& d, const char* key, std::int64_t& out) {
  const eng::Variant* v = d.get(key);
  if (v && v->is_number()) out = v->as_int(out);
}

eng::Vector2 clamp_length(const eng::Vector2& v, float max_length) {
  const float len = glm::length(v);
  return len > max_length ? v * (max_length / len) : v;
}

}  // namespace

// Relaxed order is enough, since only the uniqueness of the number matters, not its order against
// other memory.
ClimbInputFrame::ClimbInputFrame() : _serial(g_next_serial.fetch_add(1, std::memory_order_relaxed)) {}

eng::Dictionary ClimbInputFrame::to_dict() const {
  return eng::Dictionary{
      {"t", tick},
      {"m", move},
      {"mw", move_world},
      {"lo", look_origin},
      {"ld", look_dir},
      {"ly", look_yaw},
      {"gl", grab_left},
      {"gr", grab_right},
      {"p", pull},
      {"j", jump_pressed},
      {"r", respawn_pressed},
      {"c", chalk_pressed},
      {"k", clip_pressed},
      {"w", warp_pressed},
      {"tk", tuck},
      {"e", emote},
      {"as", assist},
      {"hd", hard},
      {"mg", magnet},
      {"mp", magnet_point},
  };
}

ClimbInputFrame ClimbInputFrame::from_dict(const eng::Dictionary& d) {
  ClimbInputFrame f;
  read(d, "t", f.tick);
  read(d, "m", f.move);
  read(d, "mw", f.move_world);
  read(d, "lo", f.look_origin);
  read(d, "ld", f.look_dir);
  read(d, "ly", f.look_yaw);
  read(d, "gl", f.grab_left);
  read(d, "gr", f.grab_right);
  read(d, "p", f.pull);
  read(d, "j", f.jump_pressed);
  read(d, "r", f.respawn_pressed);
  read(d, "c", f.chalk_pressed);
  read(d, "k", f.clip_pressed);
  read(d, "w", f.warp_pressed);
  read(d, "tk", f.tuck);
  // Read through a 64-bit local because the field is a plain int, which the integer overload
  // cannot bind to.
  std::int64_t emote = EMOTE_NONE;
  read(d, "e", emote);
  // Without the range test a value such as 4294967297 would typically narrow to 1 and arrive as a
  // ping; here it becomes none.
  f.emote = emote >= INT32_MIN && emote <= INT32_MAX ? static_cast<int>(emote) : EMOTE_NONE;
  read(d, "as", f.assist);
  read(d, "hd", f.hard);
  read(d, "mg", f.magnet);
  read(d, "mp", f.magnet_point);
  return f;
}

ClimbInputFrame ClimbInputFrame::from_remote_dict(const eng::Dictionary& d) {
  ClimbInputFrame f = from_dict(d);
  // Scaling keeps the direction: (3, 4) has length 5 and becomes (0.6, 0.8).
  f.move = clamp_length(f.move, 1.0f);
  f.move_world = eng::clamp_length(f.move_world, 1.0f);
  const float look_len = glm::length(f.look_dir);
  // Zero keeps its meaning (use the facing); anything else is made a unit direction.
  if (look_len > 0.0f && std::isfinite(look_len)) {
    f.look_dir /= look_len;
  } else if (!std::isfinite(look_len)) {
    // Finite components can still overflow the length, and dividing by infinity would flatten the
    // direction to zero, which means "use the facing"; the default direction is set instead.
    f.look_dir = eng::Vector3(0.0f, 0.0f, -1.0f);
  }
  switch (f.emote) {
    case EMOTE_NONE:
    case EMOTE_PING:
    case EMOTE_WAVE:
    case EMOTE_HELP:
    case EMOTE_SMART: break;
    default: f.emote = EMOTE_NONE;
  }
  return f;
}

// Fields not copied here stay at their defaults, so the magnet request is dropped too. The result
// has its own serial.
ClimbInputFrame ClimbInputFrame::held() const {
  ClimbInputFrame f;
  f.tick = tick;
  f.look_origin = look_origin;
  f.look_dir = look_dir;
  f.look_yaw = look_yaw;
  f.grab_left = grab_left;
  f.grab_right = grab_right;
  f.tuck = tuck;
  f.assist = assist;
  f.hard = hard;
  return f;
}

bool ClimbInputFrame::same_fields(const ClimbInputFrame& o) const {
  return tick == o.tick && move == o.move && move_world == o.move_world && look_origin == o.look_origin &&
         look_dir == o.look_dir && look_yaw == o.look_yaw && grab_left == o.grab_left &&
         grab_right == o.grab_right && pull == o.pull && jump_pressed == o.jump_pressed &&
         respawn_pressed == o.respawn_pressed && chalk_pressed == o.chalk_pressed &&
         clip_pressed == o.clip_pressed && warp_pressed == o.warp_pressed && tuck == o.tuck &&
         emote == o.emote && assist == o.assist && hard == o.hard && magnet == o.magnet &&
         magnet_point == o.magnet_point;
}

}  // namespace tez
