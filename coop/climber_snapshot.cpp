/*
 * Flattens a climber's pose, contacts, input and both hands into a vector of floats, and plays a
 * pair of such vectors back onto a climber. Packing and applying share one fixed layout of
 * indices, so a slot changed on one side must change on the other. Playback blends position,
 * velocity, facing, reach and arm extension between the two snapshots, while flags, contacts and
 * meters come straight from the newer one. The position ends up in net_target and net_velocity
 * rather than being written to the body here.
 */
#include "coop/climber_snapshot.h"

#include <algorithm>
#include <cmath>

#include "coop/team_handle.h"
#include "engine/core/math_funcs.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"

namespace tez {

namespace {

void put(std::vector<float>& s, int at, const eng::Vector3& v) {
  s[at] = v.x;
  s[at + 1] = v.y;
  s[at + 2] = v.z;
}

eng::Vector3 get(const std::vector<float>& s, int at) { return eng::Vector3(s[at], s[at + 1], s[at + 2]); }

// The flags travel as one float, which holds whole numbers exactly only up to 2^24, so a flag
// above bit 23 could be lost.
bool bit(const std::vector<float>& s, int flag) { return (static_cast<int>(s[8]) & flag) != 0; }

// Null when there is no tether or it is another kind, so callers test the result.
BelayRope* belay_rope(const Climber& c) { return dynamic_cast<BelayRope*>(c.tether.get()); }

}  // namespace

std::vector<float> ClimberSnapshot::pack(const Climber& c) {
  std::vector<float> s(SIZE, 0.0f);
  put(s, 0, c.global_position());
  put(s, 3, c.get_body_velocity());
  s[6] = c.facing_yaw;
  s[7] = static_cast<float>(c.state);
  const BelayRope* rope = belay_rope(c);
  const ClimbInputFrame& in = c.last_input;
  int flags = 0;
  const auto set = [&](bool on, int flag) { flags |= on ? flag : 0; };
  set(c.grounded, GROUNDED);
  set(c.feet_planted, FEET_PLANTED);
  set(c.legs_tucked, LEGS_TUCKED);
  set(c.exhausted, EXHAUSTED);
  set(c.on_ice, ON_ICE);
  set(c.can_mantle, CAN_MANTLE);
  set(c.team_taut, TEAM_TAUT);
  set(in.pull, PULL);
  set(in.tuck, TUCK);
  set(rope && rope->is_taut(), BELAY_TAUT);
  set(c.hard_active, HARD);
  set(c.assist_active, ASSIST);
  s[8] = static_cast<float>(flags);
  put(s, 9, c.wall_normal);
  put(s, 12, c.wall_point);
  put(s, 15, c.ground_normal);
  put(s, 18, c.ground_point);
  put(s, 21, c.mantle_normal);
  s[24] = c.stamina;
  s[25] = in.move.x;
  s[26] = in.move.y;
  put(s, 27, c.team_rope_dir);
  s[30] = rope ? rope->length : 0.0f;
  put(s, 31, in.look_dir);
  s[34] = c.team_tension;
  for (int side = 0; side < 2; ++side) {
    const HandGrip& h = c.hands[static_cast<std::size_t>(side)];
    const int o = HEAD + side * HAND;
    s[o] = static_cast<float>(h.phase);
    put(s, o + 1, h.anchor_world);
    put(s, o + 4, h.anchor_normal);
    put(s, o + 7, h.reach_point);
    s[o + 10] = h.extension;
    s[o + 11] = h.strength;
    s[o + 12] = h.chalk;
    s[o + 13] = h.chalk_timer;
    s[o + 14] = h.slip;
    s[o + 15] = h.effort;
    s[o + 16] = h.wet;
    s[o + 17] = h.tired ? 1.0f : 0.0f;
    s[o + 18] = static_cast<float>(h.surface);
    s[o + 19] = h.surface_rest ? 1.0f : 0.0f;
    s[o + 20] = h.rope_length;
  }
  return s;
}

// Snapshot a_in is the older and b the newer, dt seconds apart; k is the fraction of the way from
// a to b, and extra is the seconds to run on past the blend at b's velocity.
void ClimberSnapshot::apply(Climber& c, const std::vector<float>& a_in, const std::vector<float>& b, float k,
                            float extra, float dt) {
  if (b.size() < static_cast<std::size_t>(SIZE)) return;
  // With an older snapshot of another size, b stands in for both ends and each blend gives b's own
  // value.
  const std::vector<float>& a = a_in.size() == b.size() ? a_in : b;

  const eng::Vector3 pa = get(a, 0), pb = get(b, 0);
  const eng::Vector3 va = get(a, 3), vb = get(b, 3);
  eng::Vector3 p = pa + (pb - pa) * k;
  eng::Vector3 v = va + (vb - va) * k;
  if (dt > 0.0f && dt < HERMITE_MAX_GAP && glm::length(pb - pa) < HERMITE_MAX_TRAVEL) {
    // Cubic Hermite curve through both positions, with velocities scaled by dt to act as tangents.
    // For pa 0, pb 0.2, va 4, vb 0, dt 0.1 and k 0.5 it gives 0.15 where the straight blend gives
    // 0.1.
    const float k2 = k * k, k3 = k2 * k;
    const eng::Vector3 h = pa * (2 * k3 - 3 * k2 + 1) + va * dt * (k3 - 2 * k2 + k) + pb * (3 * k2 - 2 * k3) +
                           vb * dt * (k3 - k2);
    const eng::Vector3 o = eng::clamp_length(h - p, HERMITE_MAX_OFFSET);
    p += o;
    // The curve's derivative is used only when its offset is small; otherwise the linearly blended
    // velocity stays.
    if (glm::length(o) < HERMITE_VELOCITY_OFFSET)
      v = (pa - pb) * (6 * k2 - 6 * k) / dt + va * (3 * k2 - 4 * k + 1) + vb * (3 * k2 - 2 * k);
  }
  p += vb * extra;

  // Must be tested before net_target is overwritten. A zero net_target counts as not yet set, so
  // the first snapshot is no jump.
  const bool jumped = c.net_target != eng::Vector3(0.0f) && glm::length(p - c.net_target) > JUMP_DISTANCE;
  c.net_target = p;
  c.net_velocity = v;
  c.facing_yaw = eng::lerp_angle(a[6], b[6], k);

  const auto state = static_cast<Climber::State>(std::clamp(static_cast<int>(b[7]), 0, 5));
  if (state != c.state) {
    const Climber::State old = c.state;
    c.state = state;
    // Listeners run here with the new state and net_target, but the flags, contacts and hands
    // below still hold their previous values.
    c.state_changed.emit(static_cast<int>(state), static_cast<int>(old));
  }
  c.grounded = bit(b, GROUNDED);
  c.feet_planted = bit(b, FEET_PLANTED);
  c.legs_tucked = bit(b, LEGS_TUCKED);
  c.exhausted = bit(b, EXHAUSTED);
  c.on_ice = bit(b, ON_ICE);
  c.can_mantle = bit(b, CAN_MANTLE);
  c.team_taut = bit(b, TEAM_TAUT);
  c.hard_active = bit(b, HARD);
  c.assist_active = bit(b, ASSIST);
  c.wall_normal = get(b, 9);
  c.wall_point = get(b, 12);
  c.ground_normal = get(b, 15);
  c.ground_point = get(b, 18);
  c.mantle_normal = get(b, 21);
  c.stamina = b[24];
  c.team_rope_dir = get(b, 27);
  c.team_tension = b[34];
  if (BelayRope* rope = belay_rope(c); rope && rope->is_clipped()) {
    rope->length = b[30];
    rope->_taut = bit(b, BELAY_TAUT);
  }

  if (!c.is_primary) {
    ClimbInputFrame f;
    f.move = eng::Vector2(b[25], b[26]);
    f.pull = bit(b, PULL);
    f.tuck = bit(b, TUCK);
    f.look_dir = get(b, 31);
    const float s = std::sin(c.facing_yaw), co = std::cos(c.facing_yaw);
    // The stick's (x, 0, -y) turned about the vertical by the facing.
    const eng::Vector3 m(f.move.x, 0.0f, -f.move.y);
    // At a yaw of 90 degrees, a stick pushed to (0, 1) gives m = (0, 0, -1) and a world move of
    // (-1, 0, 0).
    f.move_world = eng::Vector3(m.x * co + m.z * s, 0.0f, -m.x * s + m.z * co);
    c.last_input = f;
  }

  for (int side = 0; side < 2; ++side) {
    HandGrip& h = c.hands[static_cast<std::size_t>(side)];
    const int o = HEAD + side * HAND;
    h.phase = static_cast<HandGrip::Phase>(std::clamp(static_cast<int>(b[o]), 0, 2));
    if (h.phase != HandGrip::GRIPPED) h.body.reset();
    // A grip on a valid local body keeps its own anchor, except on a TeamHandle, which follows the
    // snapshot.
    const bool on_body = h.phase == HandGrip::GRIPPED && h.is_anchor_valid() &&
                         dynamic_cast<const TeamHandle*>(h.body.get()) == nullptr;
    if (!on_body) {
      // Anchors blend only while the phase is the same in both snapshots; across a change, the
      // newer one is taken whole.
      h.anchor_world = a[o] == b[o] ? get(a, o + 1) + (get(b, o + 1) - get(a, o + 1)) * k : get(b, o + 1);
      h.anchor_normal = get(b, o + 4);
    }
    h.reach_point = get(a, o + 7) + (get(b, o + 7) - get(a, o + 7)) * k;
    h.extension = a[o + 10] + (b[o + 10] - a[o + 10]) * k;
    h.strength = b[o + 11];
    h.chalk = b[o + 12];
    h.chalk_timer = b[o + 13];
    h.slip = b[o + 14];
    h.effort = b[o + 15];
    h.wet = b[o + 16];
    h.tired = b[o + 17] > 0.5f;
    h.surface = static_cast<int>(b[o + 18]);
    h.surface_rest = b[o + 19] > 0.5f;
    h.rope_length = b[o + 20];
  }

  if (jumped) {
    // The body reaches the new pose only at its next step: the camera goes there now.
    if (auto* root = dynamic_cast<PlayerRoot*>(c.parent()); root && root->camera_rig.get())
      root->camera_rig->snap_to(c.net_target);
  }
}

}  // namespace tez
