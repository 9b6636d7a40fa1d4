/*
 * Turns touch buttons and the on-screen stick into a complete climbing frame, choosing holds for
 * the hands and aiming at them. Presses queue up until process handles them; a latch per hand then
 * stands for the wish to hold, and the climber's real grips are read back on the next frame. One
 * scored search, _find, serves the normal target, the target in flight, the auto step and the
 * leap. The order inside process matters: timers, searches, taps, hand upkeep, grab flags, aim,
 * movement help, and the jump last. State is kept between frames, so process should run once per
 * tick.
 */
#include "player/input/touch_input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/difficulty.h"
#include "core/phys_layers.h"
#include "core/touch_mode.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/node_tag.h"
#include "player/orbit_camera.h"
#include "world/hold.h"
#include "world/mech/i_hot_owner.h"

namespace tez {

namespace {

using eng::Vector2;
using eng::Vector3;

const Vector3 UP(0.0f, 1.0f, 0.0f);

// Hand taps are few per rendered frame; a list that no tick consumes stops growing here.
constexpr std::size_t MAX_TAPS = 32;
// Hits of one target search.
constexpr std::size_t MAX_HITS = 48;

// Vectors shorter than about a millionth, or with a non-finite squared length, give the fallback
// and never a division by zero.
Vector3 normalized_or(const Vector3& v, const Vector3& fallback) {
  const float len2 = glm::dot(v, v);
  return len2 > 1e-12f && std::isfinite(len2) ? v / std::sqrt(len2) : fallback;
}

bool finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// (mv.x, 0, -mv.y) turned about up by yaw, at most length 1: stick forward walks away from the
// camera.
Vector3 move_world_of(const Vector2& mv, float yaw) {
  const float s = std::sin(yaw), c = std::cos(yaw);
  return eng::clamp_length(Vector3(mv.x * c - mv.y * s, 0.0f, -mv.x * s - mv.y * c), 1.0f);
}

}  // namespace

TouchInput::TouchInput() = default;
TouchInput::~TouchInput() = default;

// --- buttons -----------------------------------------------------------------------------------

void TouchInput::press(int id) {
  if (id < 0 || id >= BUTTON_COUNT) return;
  held[static_cast<std::size_t>(id)] = true;
  // Queued apart from the held state, so a press and release between two ticks still counts as a
  // tap. When the queue is full the button still reads as held.
  if (_taps.size() < MAX_TAPS) _taps.push_back(static_cast<Btn>(id));
}

void TouchInput::release(int id) {
  if (id < 0 || id >= BUTTON_COUNT) return;
  held[static_cast<std::size_t>(id)] = false;
}

bool TouchInput::is_held(int id) const {
  return id >= 0 && id < BUTTON_COUNT && held[static_cast<std::size_t>(id)];
}

// --- helpers -----------------------------------------------------------------------------------

Climber* TouchInput::_live_climber() const {
  Climber* c = climber.get();
  return c && c->is_inside_tree() ? c : nullptr;
}

Vector3 TouchInput::_center() const {
  const Climber* c = climber.get();
  return c ? c->global_position() + UP * c->config.shoulder_height : Vector3(0.0f);
}

void TouchInput::_hook(Climber& c) {
  // A new climber (the rig was set up again): the old one's respawns no longer concern us.
  _respawn_hook.disconnect();
  // After a respawn the old latches and chosen holds belong to another place, so both hands start
  // empty.
  _respawn_hook = c.respawned.connect(this, [this]() {
    _drop(Climber::LEFT);
    _drop(Climber::RIGHT);
  });
  _hooked = true;
  _hooked_to = &c;
}

// Clears only the wish to hold; the climber opens the hand when it sees a grab flag that is false.
void TouchInput::_drop(int side) {
  const auto i = static_cast<std::size_t>(side);
  latch[i] = false;
  _try[i] = 0.0f;
  _regrab[i] = 0;
  _forced[i] = Target{};
}

void TouchInput::_remember_release(const Climber& c, int side) {
  const HandGrip& h = c.hands[static_cast<std::size_t>(side)];
  // Must run while the hand still grips, because the anchor is read from the grip. Until the entry
  // expires, _find skips points within 0.35 m of it, which keeps a hand from going straight back
  // to the hold it left.
  if (h.is_gripped()) _released.push_back(Released{h.anchor_world, RELEASE_MEMORY});
}

void TouchInput::_start_regrab(Climber& c, int side, const Target& t) {
  const auto i = static_cast<std::size_t>(side);
  _remember_release(c, side);
  latch[i] = true;
  // The grab flag is false for two frames so that the old grip opens, then true again in the
  // third. Meanwhile the count keeps the hand upkeep from wiping the new target while the hand
  // still grips.
  _regrab[i] = 2;
  _try[i] = REGRAB_TRY;
  _forced[i] = t;
}

// --- the frame ---------------------------------------------------------------------------------

ClimbInputFrame TouchInput::process(ClimbInputFrame f) {
  Climber* c = _live_climber();
  if (!c) return f;
  if (!_hooked || !_hooked_to.refers_to(c)) _hook(*c);
  ++_tick;
  const float dt = static_cast<float>(c->tree()->physics_dt());

  f.assist = TouchMode::assist() && Difficulty::is_easy();
  // Grabs sampled from other devices are dropped; the latches alone decide the flags further down.
  f.grab_left = f.grab_right = false;

  Vector2 mv = f.move;
  const Vector2 s = finite(stick) ? stick : Vector2(0.0f);
  // The on-screen stick replaces the sampled move only beyond its dead zone; below that, keyboard
  // movement goes through and counts as the stick from here on.
  if (glm::length(s) > STICK_DEAD) {
    const float len = glm::length(s);
    mv = len > 1.0f ? s / len : s;
  }
  const bool stick_on = glm::length(mv) > STICK_ACTIVE;
  _mv = mv;
  f.move = mv;
  f.move_world = move_world_of(mv, f.look_yaw);

  // Timers.
  const bool airborne = c->state == Climber::AIRBORNE || c->state == Climber::ROPE;
  _air_time = airborne ? _air_time + dt : 0.0f;
  _catch_block = std::max(0.0f, _catch_block - dt);
  _step_cd = std::max(0.0f, _step_cd - dt);
  for (Released& r : _released) r.time_left -= dt;
  std::erase_if(_released, [](const Released& r) { return r.time_left <= 0.0f; });

  const Vector3 center = _center();
  const Vector3 pref = _pref_dir(mv, stick_on);
  // Searched before the taps are handled, because a hand tap uses this target. The range is longer
  // while a hand holds.
  target = _find(pref, c->get_gripped_count() > 0 ? 1.45f : 1.08f, stick_on);

  // The hold to steer to in flight.
  if (airborne && f.assist) {
    // Searching at every third tick keeps the choice steady and cheap; an empty target is searched
    // for at once.
    if (_tick % 3 == 0 || air_target.empty()) {
      Vector3 apref = pref;
      const Vector3 v = c->get_body_velocity();
      const Vector3 hv(v.x, 0.0f, v.z);
      // With the stick at rest but the body moving sideways faster than 0.6 m/s, the search
      // follows the flight and looks somewhat upward.
      if (!stick_on && glm::length(hv) > 0.6f) apref = glm::normalize(glm::normalize(hv) + UP * 0.5f);
      FindOptions o;
      o.view = false;
      air_target = _find(apref, c->config.assist_air_range, true, o);
    }
  } else {
    air_target = Target{};
  }

  // Taps, in press order.
  std::vector<Btn> taps;
  // Swapping empties the queue, so each tap is handled once.
  taps.swap(_taps);
  for (const Btn b : taps) {
    switch (b) {
      case LEFT:
      case RIGHT: _hand_tap(*c, b, stick_on); break;
      case JUMP: f.jump_pressed = true; break;
      case CHALK: f.chalk_pressed = true; break;
      case CLIP: f.clip_pressed = true; break;
      case RESPAWN: f.respawn_pressed = true; break;
      case STEP: _step_cd = 0.0f; break;
    }
  }
  if (held[STEP]) _auto_step(*c, pref, stick_on);

  // Hand upkeep.
  for (int side = 0; side < 2; ++side) {
    // A tired hand loses its latch. A hand that grips no longer needs its timer. An open latched
    // hand is given up when its time runs out; with no time set, as after a leap, it stays ready
    // until the climber stands on the ground.
    const auto i = static_cast<std::size_t>(side);
    const HandGrip& h = c->hands[i];
    if (h.tired) {
      _drop(side);
    } else if (h.is_gripped()) {
      _try[i] = 0.0f;
      if (_regrab[i] == 0) _forced[i] = Target{};
    } else if (latch[i]) {
      if (_try[i] > 0.0f) {
        _try[i] -= dt;
        if (_try[i] <= 0.0f) _drop(side);
      } else if (c->grounded) {
        _drop(side);
      }
    }
  }

  // Automatic catch.
  if (f.assist && airborne && _catch_block <= 0.0f && _air_time > 0.08f && target.found && target.in_reach) {
    // Both free hands may latch onto the same target. Hands already latched or tired are left out.
    for (std::size_t i = 0; i < 2; ++i) {
      if (latch[i] || c->hands[i].tired) continue;
      latch[i] = true;
      _try[i] = AIR_TRY;
      _forced[i] = target;
    }
  }

  // Grab flags.
  std::array<bool, 2> grab{false, false};
  for (std::size_t i = 0; i < 2; ++i) {
    if (_regrab[i] > 0) {
      --_regrab[i];
    } else {
      grab[i] = latch[i];
    }
  }
  f.grab_left = grab[0];
  f.grab_right = grab[1];

  // Aim override: the climber's aim ray starts just before the chosen hold and hits it.
  const Target* aim = nullptr;
  // A hand on its way to a chosen hold takes the aim, the left one first. _valid is asked again
  // because the hold may have gone since it was chosen.
  for (std::size_t i = 0; i < 2 && !aim; ++i)
    if (latch[i] && !c->hands[i].is_gripped() && _forced[i].found && _valid(_forced[i])) aim = &_forced[i];
  if (!aim) aim = target.found ? &target : air_target.found ? &air_target : nullptr;
  if (aim) {
    const Vector3 to = aim->point - center;
    const float len = glm::length(to);
    if (len > 1e-5f) {
      const Vector3 a = to / len;
      // The ray starts 0.3 m before the hold, or halfway when it is close: a hold 0.4 m away gives
      // a start 0.2 m before it.
      f.look_origin = aim->point - a * std::min(0.3f, 0.5f * len);
      f.look_dir = a;
    }
  }

  // Magnet.
  f.magnet = air_target.found;
  if (air_target.found) f.magnet_point = air_target.point;

  // Camera focus.
  if (OrbitCamera* rig = camera_rig.get()) {
    const Target shown = display_target();
    rig->focus_valid = shown.found;
    if (shown.found) rig->focus_point = shown.point;
  }

  // Pull and hoist.
  const bool gripping = c->get_gripped_count() > 0;
  bool pull = f.pull;
  // Pushing the stick up while hanging without footholds, or on the rope, can only mean climbing,
  // so it pulls.
  if (mv.y > 0.55f && ((gripping && !c->grounded && !c->feet_planted) || c->state == Climber::ROPE)) pull = true;
  const eng::CollisionObject* floor = c->ground_body.get();
  if (c->grounded && gripping && floor && NodeTag::has(*floor, "hoist_car") && mv.y > 0.55f) {
    pull = true;
    // Standing in the car, the same push would also walk the climber away, so the movement is
    // removed and only the pull stays.
    f.move_world = Vector3(0.0f);
  }

  // Reach help: a latched hand whose target is beyond the arm steps the feet or pulls.
  if (gripping && !c->grounded && aim) {
    for (int side = 0; side < 2; ++side) {
      const auto i = static_cast<std::size_t>(side);
      if (!latch[i] || c->hands[i].is_gripped()) continue;
      const Vector3 to = aim->point - c->get_shoulder_world(side);
      if (glm::length(to) <= 0.9f * c->config.reach_length) continue;
      if (c->feet_planted && !stick_on) {
        const Vector3& n = c->wall_normal;
        const Vector3 right = normalized_or(glm::cross(UP, n), Vector3(1.0f, 0.0f, 0.0f));
        // Moving into the wall steps the feet up, so height becomes inward motion: a hold 0.2 m
        // above the shoulder gives 0.6, and from about 0.33 m the value is full. The sideways
        // offset is treated the same way along the wall.
        f.move_world = eng::clamp_length(-n * eng::clamp(3.0f * to.y, -1.0f, 1.0f) +
                                             right * eng::clamp(3.0f * glm::dot(to, right), -1.0f, 1.0f),
                                         1.0f);
      } else if (!c->feet_planted) {
        pull = true;
      }
    }
  }

  // The auto step keeps the feet stepping up.
  if (held[STEP] && !stick_on && c->feet_planted && gripping) f.move_world = -c->wall_normal * 0.8f;

  // Height limit: the feet step no higher than just below the highest hand.
  if (c->feet_planted && gripping) {
    // Runs after the reach help and the auto step, since both may push the feet upward.
    float top = -std::numeric_limits<float>::infinity();
    for (const HandGrip& h : c->hands)
      if (h.is_gripped()) top = std::max(top, h.anchor_world.y);
    if (c->global_position().y > top - 0.12f) {
      const Vector3& n = c->wall_normal;
      // Only the part of the motion into the wall is taken out. With a normal of (0, 0, 1), a move
      // of (0.3, 0, -0.8) has 0.8 inward and becomes (0.3, 0, 0).
      const float into = -glm::dot(f.move_world, n);
      if (into > 0.0f) f.move_world += n * into;
    }
  }

  f.pull = pull;

  // Auto mantle.
  if (gripping && c->can_mantle && mv.y > 0.6f) {
    _mantle_hold += dt;
    if (_mantle_hold > 0.35f) {
      // Restarting the count means one jump per 0.35 s of pushing, not one in every frame. The
      // jump branch below handles this press like a tapped one.
      _mantle_hold = 0.0f;
      f.jump_pressed = true;
    }
  } else {
    _mantle_hold = 0.0f;
  }

  // Tuck on hooks that need it.
  for (const HandGrip& h : c->hands)
    if (h.is_gripped() && h.is_anchor_valid() && NodeTag::has(*h.body.get(), "tuck_hint")) f.tuck = true;

  // Jump.
  if (f.jump_pressed) {
    // The grab flags are already written at this point, so latches changed by the jump take effect
    // in the next frame.
    const bool wall_or_ground = c->grounded || c->feet_planted;
    if (gripping && c->can_mantle) {
      _drop(Climber::LEFT);
      _drop(Climber::RIGHT);
    } else if (gripping) {
      // Feet on the wall or ground leave the aim as it is; only a free hang searches for a hold to
      // leap to.
      if (!wall_or_ground) {
        // A dyno: search ahead and turn the launch toward the best hold.
        Vector3 jpref = glm::normalize(UP * 0.75f + _cam_flat() * 0.65f);
        if (stick_on && glm::length(f.move_world) > 0.2f)
          jpref = glm::normalize(glm::normalize(f.move_world) * 0.85f + UP * 0.5f);
        FindOptions o;
        // The holds being left are excluded, otherwise the nearest good result would often be the
        // one already in hand.
        for (const HandGrip& h : c->hands)
          if (h.is_gripped()) o.exclude.push_back(h.anchor_world);
        o.exclude_r = 0.45f;
        o.view = false;
        const Target far = _find(jpref, 3.2f, true, o);
        Vector3 d = jpref;
        if (far.found) d = _dyno_aim(far.point);
        // The magnet fields were set earlier, so this target can steer the flight from the next
        // frame at the earliest, and only while airborne with assist.
        air_target = far;
        f.look_origin = center;
        f.look_dir = d;
      }
      for (int side = 0; side < 2; ++side) {
        const auto i = static_cast<std::size_t>(side);
        _remember_release(*c, side);
        // Hands with strength stay latched without a time limit, ready to catch at the end of the
        // leap.
        latch[i] = !c->hands[i].tired;
        _try[i] = 0.0f;
        _forced[i] = Target{};
      }
    } else {
      _drop(Climber::LEFT);
      _drop(Climber::RIGHT);
    }
  }
  return f;
}

void TouchInput::_hand_tap(Climber& c, int side, bool stick_on) {
  const auto i = static_cast<std::size_t>(side);
  const HandGrip& h = c.hands[i];
  if (h.is_gripped()) {
    if (stick_on && target.found && !_same_hold(h, target)) {
      _start_regrab(c, side, target);
      return;
    }
    // A grip is let go only with the stick at rest or pulled clearly down, so a tap meant for a
    // new hold does not cause a fall.
    if (stick_on && _mv.y > -0.5f) return;  // no other hold: the hand keeps its own
    const int before = c.get_gripped_count();
    _remember_release(c, side);
    _drop(side);
    // Letting go with the last hand is a wish to drop; for 0.6 s the automatic catch must not undo
    // it.
    if (before <= 1) _catch_block = 0.6f;
    return;
  }
  // A second tap on a hand that is still reaching cancels the reach.
  if (latch[i]) {
    _drop(side);
    return;
  }
  if (h.tired) return;
  latch[i] = true;
  _try[i] = REACH_TRY;
  _forced[i] = target;
}

void TouchInput::_auto_step(Climber& c, const Vector3& pref, bool stick_on) {
  if (_step_cd > 0.0f) return;
  for (std::size_t i = 0; i < 2; ++i)
    if (latch[i] && !c.hands[i].is_gripped()) return;  // a reach is under way
  const Vector3 dir = stick_on ? pref : _default_step_dir();
  const HandGrip& left = c.hands[Climber::LEFT];
  const HandGrip& right = c.hands[Climber::RIGHT];
  const int gripped = c.get_gripped_count();

  if (gripped == 0) {
    const Target found = _find(dir, 1.08f, true);
    if (!found.found) return;
    // The left hand starts unless only the right one has strength; with both tired the next test
    // stops the step.
    const int mover = left.tired && !right.tired ? Climber::RIGHT : Climber::LEFT;
    if (c.hands[static_cast<std::size_t>(mover)].tired) return;
    const auto m = static_cast<std::size_t>(mover);
    latch[m] = true;
    _try[m] = REACH_TRY;
    _forced[m] = found;
    _step_cd = 0.3f;
    return;
  }

  FindOptions o;
  int mover = Climber::LEFT;
  Vector3 lead(0.0f);
  if (gripped == 1) {
    const HandGrip& holder = left.is_gripped() ? left : right;
    mover = holder.side == Climber::LEFT ? Climber::RIGHT : Climber::LEFT;
    if (c.hands[static_cast<std::size_t>(mover)].tired) return;
    lead = holder.anchor_world;
    o.exclude.push_back(holder.anchor_world);
  } else {
    // With both hands on, the one further behind along dir moves. If the left anchor projects to
    // 0.5 and the right to 0.2, the right hand moves and the left anchor is the lead; a tie moves
    // the left.
    const Vector3 center = _center();
    const float pl = glm::dot(left.anchor_world - center, dir);
    const float pr = glm::dot(right.anchor_world - center, dir);
    mover = pr < pl ? Climber::RIGHT : Climber::LEFT;
    lead = mover == Climber::LEFT ? right.anchor_world : left.anchor_world;
    o.exclude.push_back(left.anchor_world);
    o.exclude.push_back(right.anchor_world);
  }
  o.exclude_r = 0.2f;
  o.progress_from = lead;
  // A new hold may lie up to 5 cm behind the lead, so a hand can also come up level with the
  // other.
  o.min_progress = -0.05f;
  const Target found = _find(dir, 1.3f, true, o);
  if (!found.found) {
    _step_cd = 0.15f;
    return;
  }
  const auto m = static_cast<std::size_t>(mover);
  if (c.hands[m].is_gripped()) {
    _start_regrab(c, mover, found);
  } else {
    latch[m] = true;
    _try[m] = REGRAB_TRY;
    _forced[m] = found;
  }
  _step_cd = 0.32f;
}

// --- queries of the touch controls -------------------------------------------------------------

TouchInput::Target TouchInput::display_target() const {
  const Climber* c = _live_climber();
  if (!c) return Target{};
  for (std::size_t i = 0; i < 2; ++i)
    if (latch[i] && !c->hands[i].is_gripped() && _forced[i].found) return _forced[i];
  if (target.found) return target;
  return air_target;
}

// Gives a side only when exactly one hand grips; with none or both it is -1.
int TouchInput::free_side() const {
  const Climber* c = _live_climber();
  if (!c || c->get_gripped_count() != 1) return -1;
  return c->hands[Climber::LEFT].is_gripped() ? Climber::RIGHT : Climber::LEFT;
}

bool TouchInput::chalk_wanted() const {
  const Climber* c = _live_climber();
  if (!c || c->get_gripped_count() == 0) return false;
  bool chalking = false;
  for (const HandGrip& h : c->hands) chalking = chalking || h.chalk_timer > 0.0f;
  if (chalking) return false;
  bool free_hand = false;
  bool needs = false;
  const float max = c->config.hand_max_strength;
  for (const HandGrip& h : c->hands) {
    // An idle hand counts only while it is less than half chalked, so the hint ends once the chalk
    // is fresh.
    if (!h.is_gripped() && !h.is_reaching() && h.chalk < 0.5f) free_hand = true;
    if (h.is_gripped() && (h.strength < 0.55f * max || h.wet > 0.3f ||
                           h.surface != static_cast<int>(Hold::Surface::SOLID) || h.slip > 0.15f))
      needs = true;
  }
  return free_hand && needs;
}

bool TouchInput::clip_wanted() const {
  const Climber* c = _live_climber();
  if (!c) return false;
  if (c->find_interactable()) return true;
  const auto* rope = dynamic_cast<const BelayRope*>(c->tether.get());
  return rope && rope->nearest_ring_in_reach() && c->state != Climber::AIRBORNE;
}

// The tests follow the jump branch of process: climbing over an edge comes before pushing off with
// the feet, and the leap needs a climber off the ground.
std::string TouchInput::jump_label() const {
  const Climber* c = _live_climber();
  if (!c || c->get_gripped_count() == 0) return "Прыжок";
  if (c->can_mantle) return "Вылезти";
  if (c->feet_planted) return "Толчок";
  if (!c->grounded) return "Рывок";
  return "Прыжок";
}

// --- the geometric queries ---------------------------------------------------------------------

Vector3 TouchInput::_cam_flat() const {
  float yaw = 0.0f;
  if (const OrbitCamera* rig = camera_rig.get())
    yaw = rig->yaw;
  else if (const Climber* c = climber.get())
    yaw = c->facing_yaw;
  return Vector3(-std::sin(yaw), 0.0f, -std::cos(yaw));
}

Vector3 TouchInput::_pref_dir(const Vector2& mv, bool stick_on) const {
  const Climber* c = climber.get();
  const Vector3 fwd = _cam_flat();
  const Vector3 right = normalized_or(glm::cross(fwd, UP), Vector3(1.0f, 0.0f, 0.0f));
  const bool ground_free = c && c->state == Climber::GROUNDED && c->get_gripped_count() == 0;
  if (stick_on) {
    if (ground_free) {
      const Vector3 flat = normalized_or(right * mv.x + fwd * mv.y, fwd);
      return glm::normalize(flat + UP * 0.75f);
    }
    Vector3 into = c && c->feet_planted ? -c->wall_normal : fwd;
    into.y = 0.0f;
    into = normalized_or(into, fwd);
    // The small inward part keeps the search facing the rock: stick straight up gives about 0.96
    // up and 0.29 inward.
    return normalized_or(right * mv.x + UP * mv.y + into * 0.3f, into);
  }
  if (ground_free) return glm::normalize(c->get_facing_forward() * 0.55f + fwd * 0.25f + UP * 0.8f);
  return glm::normalize(UP * 0.8f + fwd * 0.5f);
}

Vector3 TouchInput::_default_step_dir() const {
  const Climber* c = climber.get();
  const Vector3 fwd = _cam_flat();
  // Hanging looks about 35 degrees above the horizontal, other states about 72.
  if (c && c->state == Climber::HANGING) return glm::normalize(UP * 0.55f + fwd * 0.8f);
  return glm::normalize(UP * 0.9f + fwd * 0.3f);
}

bool TouchInput::_valid(const Target& t) const {
  const Hold* h = t.collider.get();
  return t.found && h && h->is_inside_tree() && (h->collision_layer() & PhysLayers::HOLDS) != 0;
}

bool TouchInput::_same_hold(const HandGrip& h, const Target& t) const {
  if (!t.found) return false;
  const float d = glm::distance(t.point, h.anchor_world);
  // On one large body, a point 0.35 m or more from the anchor counts as another hold, which lets a
  // hand move along a long edge.
  if (d < SAME_HOLD) return true;
  const Hold* held_body = t.collider.get();
  return held_body && h.body.get() == held_body && d < 0.35f;
}

TouchInput::Target TouchInput::_find(const Vector3& pref, float max_d, bool strict) {
  return _find(pref, max_d, strict, FindOptions{});
}

TouchInput::Target TouchInput::_find(const Vector3& pref, float max_d, bool strict, const FindOptions& opts) {
  Climber* c = _live_climber();
  if (!c) return Target{};
  eng::PhysicsWorld* space = c->physics_world();
  if (!space) return Target{};
  const Vector3 center = _center();

  std::array<eng::OverlapHit, MAX_HITS> hits;
  const std::size_t count =
      space->overlap_sphere(center, max_d + 0.25f, {.mask = PhysLayers::GRAB_MASK, .exclude = c->query_exclusions()},
                            hits);

  const ClimberConfig& cfg = c->config;
  const float reach_c = cfg.reach_length + cfg.grab_assist_radius * 0.5f + 0.1f;

  // The ideal point lies at 0.55 of the range within limits: a range of 1.45 gives about 0.8 m,
  // while 3.2 is capped at 1.2 m. It is then kept at least 0.15 m in front of the wall plane, so
  // it does not sink into the rock.
  Vector3 desired = center + pref * eng::clamp(max_d * 0.55f, 0.6f, 1.2f);
  if (c->feet_planted) {
    const float depth = glm::dot(desired - c->wall_point, c->wall_normal);
    if (depth < 0.15f) desired += c->wall_normal * (0.15f - depth);
  }

  const OrbitCamera* rig = camera_rig.get();
  const bool view = opts.view && rig;
  const Vector3 cam_pos = view ? rig->get_look_origin() : center;
  const Vector3 cam_fwd = view ? normalized_or(rig->get_look_direction(), pref) : pref;

  // Bodies the hands already hold are ignored by the sight ray, or a gripped hold would hide the
  // next one behind it.
  _los_exclude.assign(c->query_exclusions().begin(), c->query_exclusions().end());
  for (const HandGrip& h : c->hands)
    if (h.is_gripped() && h.is_anchor_valid()) _los_exclude.push_back(h.body->object_id());
  const eng::QueryParams los{.mask = PhysLayers::ENVIRONMENT | PhysLayers::MECHANISMS, .exclude = _los_exclude};

  Target best;
  float best_s = -std::numeric_limits<float>::infinity();
  _seen.clear();
  for (std::size_t k = 0; k < count; ++k) {
    const eng::OverlapHit& hit = hits[k];
    // A body reported more than once is judged a single time.
    if (std::find(_seen.begin(), _seen.end(), hit.body_id) != _seen.end()) continue;
    _seen.push_back(hit.body_id);
    auto* hold = dynamic_cast<Hold*>(hit.body);
    if (!hold || (hold->collision_layer() & PhysLayers::HOLDS) == 0) continue;

    const Vector3 p = hold->closest_point(desired);
    const Vector3 to = p - center;
    const float d = glm::length(to);
    // Written as a negated comparison so that a distance that is not a number is rejected too. The
    // lower bound keeps the division below well defined.
    if (!(d <= max_d) || d < 0.05f) continue;
    const Vector3 dn = to / d;
    const float align = glm::dot(dn, pref);
    // A strict search accepts up to about 78 degrees off the wanted direction, a loose one up to
    // about 107.
    if (align < (strict ? 0.2f : -0.3f)) continue;

    bool skip = false;
    for (const Vector3& e : opts.exclude) skip = skip || glm::distance(p, e) < opts.exclude_r;
    for (const Released& r : _released) skip = skip || glm::distance(p, r.point) < 0.35f;
    if (opts.progress_from && glm::dot(p - *opts.progress_from, pref) < opts.min_progress) skip = true;
    if (skip) continue;

    // Line of sight through rock and mechanisms; a blocker right at the hold does not count.
    if (const auto block = space->intersect_ray(center, p + dn * 0.03f, los)) {
      // A blocker counts only when it is over 6 cm nearer than the hold and over 15 cm from the
      // point, so rock around the hold does not hide it.
      if (block->body != hold && glm::distance(block->position, center) < d - 0.06f &&
          glm::distance(block->position, p) > 0.15f)
        continue;
    }

    // An alignment of 0.9 at 0.3 m from the ideal point and within reach scores 1.44 - 0.39 =
    // 1.05. Each 0.1 m beyond reach costs another 0.15.
    float s = 1.6f * align - 1.3f * glm::distance(p, desired) - 1.5f * std::max(d - reach_c, 0.0f);
    if (view && glm::dot(normalized_or(p - cam_pos, cam_fwd), cam_fwd) < 0.25f) s -= 0.8f;
    for (const HandGrip& h : c->hands) {
      if (!h.is_gripped()) continue;
      const float ad = glm::distance(h.anchor_world, p);
      // Alignment earns at most 1.6, so a strict search takes a hold already in hand only when
      // nothing better turns up. Two hands on it subtract twice.
      if (ad < SAME_HOLD || (h.body.get() == hold && ad < 0.35f)) s -= strict ? 2.5f : 0.4f;
    }
    const auto* hot = dynamic_cast<const IHotOwner*>(hold->mech.get());
    if (NodeTag::has(*hold, "hot") || (hot && hot->is_hot())) s -= 1.5f;

    if (s > best_s) {
      best_s = s;
      best.found = true;
      best.point = p;
      best.collider = hold;
      best.dist = d;
      best.in_reach = d <= reach_c;
      best.score = s;
    }
  }
  return best;
}

Vector3 TouchInput::_dyno_aim(const Vector3& hold_point) const {
  const Climber* c = climber.get();
  if (!c) return glm::normalize(UP);
  const Vector3 p0 = c->global_position();
  const Vector3 v = c->get_body_velocity();
  const float g = glm::length(c->world_gravity()) * c->gravity_scale();
  const ClimberConfig& cfg = c->config;
  // The goal is a body position, placed so that the hold ends up 0.45 m above the shoulders.
  const Vector3 goal = hold_point - UP * (cfg.shoulder_height + 0.45f);
  const float mag = cfg.dyno_base + std::min(glm::length(v), 8.0f) * cfg.dyno_speed_gain;

  Vector3 dir = normalized_or(goal - p0, UP);
  float best = std::numeric_limits<float>::infinity();
  for (int k = 0; k < 15; ++k) {
    const float tau = 0.25f + 0.05f * static_cast<float>(k);
    // Tries flight times from 0.25 to 0.95 s and takes the one whose needed launch speed is
    // closest to mag. The gravity term makes up for the drop: 2 m up in 0.5 s at 9.8 needs 4 +
    // 2.45 = 6.45 m/s, less the velocity the body already has.
    const Vector3 vreq = (goal - p0) / tau + UP * (0.5f * g * tau);
    const Vector3 need = vreq - v;
    const float err = std::abs(glm::length(need) - mag);
    if (err < best) {
      best = err;
      dir = normalized_or(need, dir);
    }
  }
  // The climber launches along normalise(look + up * b): solve for the unit look that gives dir.
  const float b = cfg.dyno_up_bias;
  // Solves for the s that gives look unit length. With b = 0.5 and dir level, s is about 0.87 and
  // the look points 30 degrees down, which the upward bias then levels out. The lower bound of
  // zero covers directions that no unit look can reach.
  const float s = b * dir.y + std::sqrt(std::max(b * b * dir.y * dir.y - b * b + 1.0f, 0.0f));
  const Vector3 look = dir * s - UP * b;
  if (glm::dot(look, look) <= 0.0001f) return dir;
  return glm::normalize(look);
}

}  // namespace tez
