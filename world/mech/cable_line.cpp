/*
 * Builds a cable between two stations and moves either a row of hooks or one cradle along it by
 * elapsed time alone. The motion lives in plain numbers: a loop position per hook, or a phase, a
 * timer and a 0 to 1 position for the cradle. A tick advances these numbers and a placing step
 * poses the nodes from them; an accepted network array overwrites the same numbers and goes
 * through the same step. All of this stays idle until _ready has accepted the configuration and
 * set _active.
 */
#include "world/mech/cable_line.h"

#include <algorithm>
#include <cmath>

#include "core/sfx.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UPV(0.0f, 1.0f, 0.0f);
const eng::Color C_CABLE{0.22f, 0.22f, 0.24f, 1.0f};
const eng::Color C_IRON{0.36f, 0.37f, 0.4f, 1.0f};
const eng::Color C_HANDLE{0.9f, 0.55f, 0.15f, 1.0f};
const eng::Color C_WOOD{0.6f, 0.45f, 0.28f, 1.0f};

}  // namespace

CableLine::CableLine(std::string name) : Mechanism(std::move(name)) {}

CableLine::~CableLine() = default;

bool CableLine::stations_ok() const { return cable_stations_ok(a, b); }

eng::Vector3 CableLine::handle_point(float d) const {
  // Works from a and b rather than _len and _dir, so the answer does not depend on _ready having
  // run. d is not limited: values past the cable's length run on beyond b.
  const float len = glm::length(b - a);
  const eng::Vector3 dir = len > 0.0f ? (b - a) / len : eng::Vector3(0.0f);
  return a + dir * d - UPV * handle_drop;
}

Hold* CableLine::hook_hold(int i) const {
  if (i < 0 || i >= static_cast<int>(_holds.size())) return nullptr;
  return _holds[static_cast<std::size_t>(i)].get();
}

eng::Node3D* CableLine::hook(int i) const {
  if (i < 0 || i >= static_cast<int>(_hooks.size())) return nullptr;
  return _hooks[static_cast<std::size_t>(i)].get();
}

// --- geometry ---------------------------------------------------------------------------------

void CableLine::_ready() {
  // Comes first because the direction below divides by the distance between the stations.
  // Returning here leaves _active false, which keeps the tick and both network calls inert.
  if (!stations_ok()) {
    eng::Log::warning("CableLine %s: stations coincide or lie one above the other; the line is not built",
                      name().c_str());
    return;
  }
  // Negated so that NaN, which fails the comparison, is turned away along with zero, negative and
  // infinite values.
  if (mode == HOOKS && !(spacing > 0.0f && std::isfinite(spacing))) {
    eng::Log::warning("CableLine %s: hook spacing %.3f is not positive; the line is not built", name().c_str(),
                      static_cast<double>(spacing));
    return;
  }
  _len = glm::distance(a, b);
  _dir = (b - a) / _len;
  _carrier = carrier_frame(_dir);
  _active = true;

  WorldKit::stick(this, a - _dir * 0.3f, b + _dir * 0.3f, 0.022f, C_CABLE, 0.0f);
  for (const eng::Vector3& st : {a, b})
    WorldKit::add_mesh(this, WorldKit::cylinder(0.32f, 0.08f, 14),
                       eng::Transform3D(WorldKit::basis_y_to(_carrier.z()), st), C_IRON, WorldKit::OUTLINE_PROP);
  Sfx::loop(this, "cable", (a + b) * 0.5f, -14.0f, 22.0f);

  if (mode == HOOKS) {
    const float loop = loop_length();
    // Rounding down keeps the gap at or above spacing, and the loop is then shared out evenly.
    // With the default stations the cable is 10.44 m and the loop 13.44 m: 13.44 / 4.2 gives 3
    // hooks, at 0, 4.48 and 8.96 m. A loop shorter than spacing still gets one hook.
    const int n = std::max(static_cast<int>(loop / spacing), 1);
    for (int i = 0; i < n; ++i) {
      _s.push_back(loop * static_cast<float>(i) / static_cast<float>(n));
      _build_hook(i);
    }
    _place_hooks();
  } else {
    _build_cradle();
    WorldKit::merge_meshes(_cradle.get());
    _place_cradle();
  }
  // The cable and the station wheels never move.
  WorldKit::fix_meshes(this);
}

void CableLine::_build_hook(int i) {
  auto* h = make_child<eng::Node3D>("Hook");
  h->set_basis(_carrier);
  WorldKit::add_mesh(h, WorldKit::box(eng::Vector3(0.24f, 0.1f, 0.08f)), eng::Transform3D(eng::Vector3(0.0f, 0.02f, 0.0f)),
                     C_IRON, WorldKit::OUTLINE_PROP);
  WorldKit::stick(h, eng::Vector3(0.0f), eng::Vector3(0.0f, -handle_drop, 0.0f), 0.015f, C_IRON);
  const eng::Transform3D along_x(WorldKit::basis_y_to(eng::Vector3(1.0f, 0.0f, 0.0f)), eng::Vector3(0.0f, -handle_drop, 0.0f));
  Hold* hold = make_hold(h, this, i, cyl(0.035f, 0.6f), along_x, Hold::Kind::BEAM, false);
  hold->grip_multiplier = 0.8f;
  hold->set_meta("hint", eng::Variant(std::string(HINT_HOOK)));
  if (has_obstacles) hold->set_meta("tuck_hint", eng::Variant(true));
  WorldKit::add_mesh(hold, WorldKit::cylinder(0.035f, 0.6f, 8), eng::Transform3D(), C_HANDLE, WorldKit::OUTLINE_HOLD);
  // Slot i of _hooks, _holds and _s belongs to the same hook; _place_hooks walks all three by one
  // index without a bounds check.
  _hooks.emplace_back(h);
  _holds.emplace_back(hold);
}

void CableLine::_build_cradle() {
  const float l = cradle_size.x;
  const float w = cradle_size.y;
  auto* trolley = make_child<eng::Node3D>("Trolley");
  trolley->set_basis(_carrier);
  WorldKit::add_mesh(trolley, WorldKit::box(eng::Vector3(0.5f, 0.14f, 0.12f)), eng::Transform3D(), C_IRON,
                     WorldKit::OUTLINE_PROP);
  _cradle_trolley = eng::Handle<eng::Node3D>(trolley);

  MechBody* body = make_body("Cradle", 0);
  body->set_basis(_carrier);
  body->set_meta("hint", eng::Variant(std::string(HINT_CRADLE)));
  // Half the thickness down, so the floor's upper face lies at the body's origin and cradle_drop
  // measures to that face.
  const eng::Vector3 floor_c(0.0f, -0.05f, 0.0f);
  body->add_box(eng::Vector3(l, 0.1f, w), eng::Transform3D(floor_c));
  WorldKit::add_mesh(body, WorldKit::box(eng::Vector3(l, 0.1f, w)), eng::Transform3D(floor_c), C_WOOD, WorldKit::OUTLINE_PROP);
  for (float sz : {-1.0f, 1.0f}) {
    const eng::Vector3 c(0.0f, 0.375f, sz * (w * 0.5f - 0.025f));
    body->add_box(eng::Vector3(l, 0.75f, 0.05f), eng::Transform3D(c));
    WorldKit::add_mesh(body, WorldKit::box(eng::Vector3(l, 0.75f, 0.05f)), eng::Transform3D(c), C_WOOD,
                       WorldKit::OUTLINE_PROP);
    // Hanger rods from the wall tops up to the trolley (which sits cradle_drop above the floor).
    for (float sx : {-1.0f, 1.0f})
      WorldKit::stick(body, eng::Vector3(sx * l * 0.45f, 0.75f, c.z), eng::Vector3(0.0f, cradle_drop, 0.0f), 0.014f, C_IRON);
  }
  _cradle = eng::Handle<MechBody>(body);
}

void CableLine::_place_hooks() {
  for (std::size_t i = 0; i < _s.size(); ++i) {
    const float s = _s[i];
    const bool visible = s <= _len;
    if (eng::Node3D* h = _hooks[i].get()) {
      // A hook on the hidden return is parked at b until its position wraps and it reappears near
      // a.
      h->set_position(a + _dir * std::min(s, _len));
      h->set_visible(visible);
    }
    // With the default numbers a handle stops being grippable at 9.84 m but stays in sight up to
    // 10.44 m, about 0.4 s at 1.5 m/s.
    set_hold_enabled(_holds[i].get(), visible && s < _len - release_margin);
  }
}

void CableLine::_place_cradle() {
  const eng::Vector3 carrier = a + _dir * (_len * _u);
  if (eng::Node3D* t = _cradle_trolley.get()) t->set_position(carrier);
  if (MechBody* c = _cradle.get()) c->set_position(carrier - UPV * cradle_drop);
}

// --- the tick ---------------------------------------------------------------------------------

void CableLine::_mech_process(double dt) {
  if (!_active) return;
  const float fdt = static_cast<float>(dt);
  if (mode == HOOKS) {
    const float loop = loop_length();
    for (float& s : _s) {
      s += speed * fdt;
      // Subtracting the loop instead of resetting to 0 keeps the overshoot, and with it the even
      // gaps between hooks.
      if (s > loop) s -= loop;
    }
    _place_hooks();
    return;
  }

  _timer += fdt;
  // A speed of zero makes the trip endless: k stays 0 and the cradle rests at the station it was
  // about to leave.
  const float dur = speed > 0.0f ? _len / speed : INFINITY;
  if (_phase == 0 || _phase == 2) {
    if (_timer >= wait_time) {
      _timer = 0.0f;
      sfx("clank", -10.0f, 1.3f, to_global(_phase == 0 ? a : b));
      _phase += 1;
    }
  } else {
    const float k = eng::clamp(_timer / dur, 0.0f, 1.0f);
    // Smoothstep, so the cradle starts and stops gently. At k = 0.25 it gives 0.1875 - 0.03125 =
    // 0.156, and on the way back u is the mirrored 0.844.
    const float e = 3.0f * k * k - 2.0f * k * k * k;
    _u = _phase == 1 ? e : 1.0f - e;
    if (k >= 1.0f) {
      _timer = 0.0f;
      _phase = (_phase + 1) % CRADLE_PHASES;
    }
  }
  _place_cradle();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> CableLine::net_state() const {
  if (!_active) return {};
  if (mode == HOOKS) return _s;
  return {static_cast<float>(_phase), _timer, _u};
}

void CableLine::net_apply(std::span<const float> state) {
  if (!_active) return;
  if (mode == HOOKS) {
    const auto r = NetStateReader::open(state, _s.size(), true);
    if (!r) return;
    for (std::size_t i = 0; i < _s.size(); ++i) _s[i] = r->clamped(i, 0.0f, loop_length());
    _place_hooks();
    return;
  }
  const auto r = NetStateReader::open(state, 3);
  if (!r) return;
  _phase = r->phase(0, CRADLE_PHASES);
  _timer = r->time(1);
  // u is part of the state because the waiting phases never recompute it from the timer; the
  // moving phases do so on the next tick.
  _u = r->clamped(2, 0.0f, 1.0f);
  _place_cradle();
}

}  // namespace tez
