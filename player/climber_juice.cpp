/*
 * Translates what happens to a climber into camera shake, dust and footprints, all played through
 * the Juice node looked up at the moment of each event. Grips, jumps, knocks and slips arrive as
 * signals connected in _ready; landings, footprints and the late hookup to the rope are found by
 * polling in the physics tick. The tick compares the climber with values saved on the previous
 * one, so those are stored only after the landing check.
 */
#include "player/climber_juice.h"

#include <algorithm>
#include <cmath>

#include "core/juice.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_object.h"
#include "player/climber.h"
#include "player/i_belay_rope_view.h"

namespace tez {

using eng::Color;
using eng::Vector3;

namespace {

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

// Where the feet push off: the wall when planted, else the ground, else below the body.
Vector3 feet_point(const Climber& c) {
  if (c.feet_planted) return c.wall_point + c.wall_normal * 0.1f;
  if (c.grounded) return c.ground_point + kUp * 0.05f;
  return c.global_position() - kUp * 0.55f;
}

}  // namespace

ClimberJuice::ClimberJuice(std::string name) : eng::Node(std::move(name)) {}

// The first match wins: wetness overrides height, and heights are tested from the top band down,
// so the thresholds must keep descending.
Color ClimberJuice::dust_color(float height, float wetness) {
  if (wetness > 0.3f) return C_WATER;
  if (height > ICE_Y) return C_ICE;
  if (height > SNOW_Y) return C_SNOW;
  if (height > MINE_Y) return C_DUST_MINE;
  return C_DUST_FOOT;
}

void ClimberJuice::_ready() {
  Climber* c = climber.get();
  // The climber must be bound before this runs; without it neither the signals nor the physics
  // tick are started.
  if (!c) return;
  _connect_climber(*c);
  set_physics_process(true);
}

void ClimberJuice::_connect_climber(Climber& c) {
  c.hand_gripped.connect(this, [this](int side, eng::Vector3 point) { _on_gripped(side, point); });
  c.jumped.connect(this, [this](int kind) { _on_jumped(kind); });
  c.knocked.connect(this, [this](const std::string&) {
    if (Juice* j = Juice::of(this)) j->shake(0.28f, 40);
  });
  c.hand_slipped.connect(this, [this](int) {
    if (Juice* j = Juice::of(this)) j->shake(0.08f, 0);
  });
}

void ClimberJuice::_on_gripped(int side, const Vector3& point) {
  Climber* c = climber.get();
  Juice* j = Juice::of(this);
  if (!c || !j || side < 0 || side > 1) return;
  const HandGrip& hand = c->hands[static_cast<std::size_t>(side)];
  // A normal that was never set has a squared length near zero, and up then stands in for it.
  const Vector3 n = glm::dot(hand.anchor_normal, hand.anchor_normal) > 0.5f ? hand.anchor_normal : kUp;
  const bool high = point.y > SNOW_Y;
  j->dust(point + n * 0.06f, high ? 4 : 3, dust_color(point.y, hand.wet), high ? 0.055f : 0.045f, 0.45f, 0.15f);
}

void ClimberJuice::_on_jumped(int kind) {
  Climber* c = climber.get();
  Juice* j = Juice::of(this);
  if (!c || !j) return;
  int puffs = 0;
  switch (kind) {
    case Climber::DYNO:
      j->shake(0.34f, 45);
      puffs = 6;
      break;
    case Climber::WALL_KICK:
      j->shake(0.18f, 25);
      puffs = 4;
      break;
    case Climber::GROUND:
      puffs = 3;
      break;
    default:
      return;
  }
  const Vector3 at = feet_point(*c);
  j->dust(at, puffs, dust_color(at.y), 0.06f, 0.8f, 0.25f);
}

void ClimberJuice::_on_caught(float fall) {
  Juice* j = Juice::of(this);
  if (!j) return;
  // A fall of 5 gives a strength of 0.31; from just under 10 the cap of 0.45 holds.
  j->shake(eng::clamp(0.16f + 0.03f * fall, 0.16f, 0.45f), fall > 2.0f ? 35 : 0);
}

void ClimberJuice::_physics_process(double) { tick(); }

void ClimberJuice::tick() {
  Climber* c = climber.get();
  if (!c || !c->is_inside_tree()) return;
  // The tether may be absent or of another kind at first, so each tick tries again until one
  // connection is made; the flag prevents a second one.
  if (!_rope_connected) {
    if (auto* rope = dynamic_cast<IBelayRopeView*>(c->tether.get())) {
      rope->caught_signal().connect(this, [this](float fall) { _on_caught(fall); });
      _rope_connected = true;
    }
  }
  const float vy = c->get_body_velocity().y;
  // The speed of the previous tick is used because contact may already have stopped the body in
  // this one. Coming down at 10.5 m/s gives k = 0.5, hence 9 puffs and a shake of 0.27; an
  // ordinary jump at the default 5.2 m/s on level ground stays below the threshold.
  if (c->grounded && !_was_grounded && _prev_vy < -6.5f) {
    const float k = eng::clamp((-_prev_vy - 6.5f) / 8.0f, 0.0f, 1.0f);
    if (Juice* j = Juice::of(this)) {
      const Vector3 at = c->ground_point + kUp * 0.05f;
      j->dust(at, 6 + static_cast<int>(6.0f * k), dust_color(at.y), 0.08f, 1.2f, 0.3f);
      j->shake(0.12f + 0.3f * k, k > 0.3f ? 30 : 0);
    }
  }
  _was_grounded = c->grounded;
  _prev_vy = vy;
  _footprints(*c);
}

void ClimberJuice::_footprints(const Climber& c) {
  if (!c.grounded || c.on_ice || c.ground_point.y < SNOW_Y || c.ground_normal.y < 0.7f) {
    _last_foot.reset();
    return;
  }
  // On a body that is not static, movement of the contact point may come from the body rather than
  // from steps, so tracking starts over.
  if (const eng::CollisionObject* body = c.ground_body.get();
      body && body->mode() != eng::CollisionObject::Mode::STATIC) {
    _last_foot.reset();
    return;
  }
  const Vector3 point = c.ground_point;
  if (!_last_foot) {
    _last_foot = point;
    return;
  }
  Vector3 d = point - *_last_foot;
  d.y = 0.0f;
  const float dist = glm::length(d);
  // Stored before the teleport test, so a long jump is skipped once and measuring resumes from the
  // new place.
  _last_foot = point;
  if (dist > TELEPORT_STEP) return;
  _step_acc += dist;
  if (_step_acc < STEP) return;
  // Distance beyond one step is dropped, so a tick leaves at most one print.
  _step_acc = 0.0f;
  _side = -_side;
  Juice* j = Juice::of(this);
  // Also guards the division by dist below when there was no horizontal movement.
  if (!j || glm::dot(d, d) <= 0.000001f) return;
  j->footprint(point, c.ground_normal, d / dist, _side);
  if (_rng.randf() < 0.5f) j->dust(point + kUp * 0.04f, 1, C_SNOW, 0.04f, 0.3f, 0.1f);
}

}  // namespace tez
