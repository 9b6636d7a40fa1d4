/*
 * Builds every rung and rope piece in place at the start, hidden and with its hold disabled, and
 * then reveals them as a single progress value grows from 0 to 1. A kick or a network state leads
 * to the same start function, which ignores repeated calls. From there the tick advances the
 * progress, opens the rungs it has passed and moves the shrinking roll, until the ladder is marked
 * as unrolled for good.
 */
#include "world/mech/rope_ladder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

constexpr const char* HINT = "Верёвочная лестница: перехватывайся вверх, W — ноги вверх";
// Rung depth off the wall (m), rung and rope radii.
constexpr float RUNG_Z = 0.11f;
constexpr float RUNG_RADIUS = 0.03f;
constexpr float ROPE_RADIUS = 0.016f;
// The roll's rest point and radius.
const eng::Vector3 ROLL_REST(0.0f, 0.12f, 0.24f);
constexpr float ROLL_RADIUS = 0.24f;
// The rolled-up ladder never thins below this squared fraction of its size.
constexpr float MIN_ROLL_SQ = 0.05f;

}  // namespace

RopeLadder::RopeLadder(std::string name) : Mechanism(std::move(name)) { add_to_group("interactables"); }

RopeLadder::~RopeLadder() {
  // The sound may still be waiting when the ladder goes away.
  if (_sound_timer) _sound_timer->cancel();
}

// Counts whole pitches only: 14 / 0.42 = 33.3 gives 33 rungs. The negated comparisons also turn
// NaN into 0, and the finiteness test keeps an infinite quotient away from the integer cast.
int RopeLadder::rung_count(float length, float rung_step) {
  if (!(rung_step > 0.0f) || !(length > 0.0f) || !std::isfinite(length / rung_step)) return 0;
  return static_cast<int>(std::floor(length / rung_step));
}

void RopeLadder::_ready() {
  const int n = rung_count(length, rung_step);
  if (!(rung_step > 0.0f)) eng::Log::warning("RopeLadder \"%s\": rung_step %.3f, no rungs", title, rung_step);
  const float outline = 0.7f * WorldKit::OUTLINE_HOLD;
  auto rung_mesh = WorldKit::cylinder(RUNG_RADIUS, width, 6);
  _rungs.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    // Rungs sit in the middle of their pitch: by default rung 0 hangs at -0.21 m and rung 32 at
    // -13.65 m.
    const float y = -(static_cast<float>(k) + 0.5f) * rung_step;
    Rung rung;
    Hold* hold = make_hold(this, this, k, cyl(RUNG_RADIUS, width),
                           eng::Transform3D(lying_along_x(), eng::Vector3(0.0f, y, RUNG_Z)));
    hold->grip_multiplier = 0.7f;
    hold->set_meta("hint", eng::Variant(std::string(HINT)));
    set_hold_enabled(hold, false);
    hold->hide();
    rung.mesh = eng::Handle<eng::MeshInstance3D>(WorldKit::add_mesh(hold, rung_mesh, eng::Transform3D(), C_RUNG, outline));
    rung.hold = eng::Handle<Hold>(hold);
    for (int s = 0; s < 2; ++s) {
      const float x = (s == 0 ? -0.5f : 0.5f) * width;
      eng::MeshInstance3D* rope = unit_stick(this, ROPE_RADIUS, C_ROPE);
      // Each rope piece reaches half a pitch above and below its rung, so neighbouring pieces meet
      // and the ropes look continuous once both are shown.
      place_stick(rope, eng::Vector3(x, y + 0.5f * rung_step, RUNG_Z), eng::Vector3(x, y - 0.5f * rung_step, RUNG_Z));
      rope->hide();
      rung.ropes[static_cast<std::size_t>(s)] = eng::Handle<eng::MeshInstance3D>(rope);
    }
    // Below 1 for every rung, since the count is rounded down: the last default rung opens at
    // 13.65 / 14 = 0.975. All rungs are therefore open when the progress reaches 1.
    rung.threshold = (static_cast<float>(k) + 0.5f) * rung_step / length;
    _rungs.push_back(rung);
  }

  auto* roll = make_child<eng::Node3D>("Roll");
  roll->set_position(ROLL_REST);
  _roll = eng::Handle<eng::Node3D>(roll);
  WorldKit::add_mesh(roll, WorldKit::cylinder(ROLL_RADIUS, width + 0.12f, 12), eng::Transform3D(lying_along_x(), eng::Vector3(0.0f)),
                     darkened(C_ROPE, 0.08f), WorldKit::OUTLINE_PROP);
  for (float x : {-0.25f, 0.0f, 0.25f})
    WorldKit::add_mesh(roll, WorldKit::cylinder(0.25f, 0.04f, 12),
                       eng::Transform3D(lying_along_x(), eng::Vector3(x, 0.0f, 0.0f)), darkened(C_ROPE, 0.3f));

  const eng::Color tie(0.35f, 0.33f, 0.35f, 1.0f);
  for (float side : {-0.5f, 0.5f}) {
    const float x = side * width;
    WorldKit::stick(this, eng::Vector3(x, 0.0f, RUNG_Z), eng::Vector3(x, 0.25f, -0.35f), 0.03f, tie, 0.0f, 6);
  }
  // Rungs and ropes only ever appear where they hang, and the ties never move: all of them
  // are drawn with the still world (the roll shrinks as it unrolls, so it stays apart).
  WorldKit::merge_meshes(roll);
  WorldKit::fix_meshes(this);
  for (const Rung& rung : _rungs)
    if (eng::MeshInstance3D* m = rung.mesh.get()) m->set_static(true);
}

bool RopeLadder::can_interact(const Climber& climber) const {
  (void)climber;
  return !unrolled && !_unrolling;
}

eng::Vector3 RopeLadder::get_interact_point() const { return to_global(eng::Vector3(0.0f, 0.3f, -0.7f)); }

std::string RopeLadder::interact(Climber& climber) {
  (void)climber;
  // The pending flag keeps a second kick before the deferred call from scheduling another start.
  // The answer is "kick" either way.
  if (!_kick_pending && is_inside_tree()) {
    _kick_pending = true;
    tree()->call_deferred(
        [this] {
          _kick_pending = false;
          start();
        },
        this);
  }
  return "kick";
}

void RopeLadder::start() {
  if (unrolled || _unrolling) return;
  // Set before the tree check below, so outside a tree only the delayed sound is left out, not the
  // unrolling state.
  _unrolling = true;
  _u = 0.0f;
  eng::Node3D* r = _roll.get();
  sfx("kick", 0.0f, 1.0f, r ? r->global_position() : global_position());
  if (!is_inside_tree()) return;
  _sound_timer = tree()->create_timer(UNROLL_SOUND_DELAY, true, true);
  // The callback holds a handle instead of a bare pointer and does nothing if the ladder is gone
  // by then.
  const eng::Handle<RopeLadder> self(this);
  _sound_timer->timeout.connect(this, [self] {
        RopeLadder* l = self.get();
        if (!l) return;
        eng::Node3D* roll = l->_roll.get();
        l->sfx("unroll", 0.0f, 1.0f, roll ? roll->global_position() : l->global_position());
      });
}

void RopeLadder::_mech_process(double dt) {
  if (!_unrolling) return;
  const float fdt = static_cast<float>(dt);
  // The speed grows with the progress, from 0.18 to 1.08 per second, so the roll seems to gather
  // pace. A full unrolling takes about ln(6) / 0.9 = 2 s whatever the length; the cap makes the
  // end test below exact.
  _u = std::min(_u + (0.18f + 0.9f * _u) * fdt, 1.0f);
  for (Rung& rung : _rungs) {
    // One long tick can pass several rungs, so the loop checks all of them; the open flag lets
    // each be enabled just once.
    if (rung.open || rung.threshold > _u) continue;
    rung.open = true;
    if (Hold* h = rung.hold.get()) {
      h->show();
      set_hold_enabled(h, true);
    }
    for (const auto& rope : rung.ropes)
      if (eng::MeshInstance3D* m = rope.get()) m->show();
  }
  _place_roll();
  if (_u >= 1.0f) {
    _unrolling = false;
    unrolled = true;
    if (eng::Node3D* r = _roll.get()) r->hide();
    if (!_announced) {
      _announced = true;
      sfx("chime", -4.0f);
      event(eng::fmt("%s размоталась — короткий путь открыт!", title), 3.0f);
    }
  }
}

void RopeLadder::_place_roll() {
  eng::Node3D* r = _roll.get();
  if (!r) return;
  // The roll's cross-section shrinks with the ladder left on it, so its radius goes with the
  // square root: at progress 0.75 it is half size. The depth shrinks by the same factor, and as
  // resting depth and radius are both 0.24 m, the roll keeps touching the wall plane.
  const float k = std::sqrt(std::max(1.0f - _u, MIN_ROLL_SQ));
  r->set_transform(eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.0f, k, k)),
                                    eng::Vector3(0.0f, -_u * length, ROLL_REST.z * k)));
}

std::vector<float> RopeLadder::net_state() const { return {(unrolled || _unrolling) ? 1.0f : 0.0f, _u}; }

void RopeLadder::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 2);
  if (!r) return;
  // A value of 0 never rolls a ladder back up, and a repeated 1 changes nothing once the unrolling
  // has begun.
  if (r->real(0) > 0.5f) start();
}

}  // namespace tez
