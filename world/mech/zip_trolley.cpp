/*
 * Moves a trolley with a handle along a cable between stations a and b. Enough load for long
 * enough starts a run; it ends at the stop point or after the handle has hung empty too long, then
 * the trolley slows in DROP and rolls back to park. Position s is the distance along the cable
 * from a, v the speed, and _t the timer of the phase. Each tick updates these first, then _place
 * and _sound carry them over to the nodes. A leg that could not be built stays inactive, and its
 * tick and network calls do nothing.
 */
#include "world/mech/zip_trolley.h"

#include <algorithm>
#include <cmath>

#include "core/sfx.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UPV(0.0f, 1.0f, 0.0f);
const eng::Color C_CABLE{0.2f, 0.2f, 0.22f, 1.0f};
const eng::Color C_IRON{0.36f, 0.37f, 0.4f, 1.0f};
const eng::Color C_YELLOW{1.0f, 0.82f, 0.15f, 1.0f};
const eng::Color C_GRIP{0.15f, 0.13f, 0.12f, 1.0f};
const eng::Color C_RED{0.86f, 0.22f, 0.18f, 1.0f};
constexpr float WHEEL_TURN = 0.11f;  // rad per m/s of v at each placing

}  // namespace

ZipTrolley::ZipTrolley(std::string name) : Mechanism(std::move(name)) {}

ZipTrolley::~ZipTrolley() = default;

bool ZipTrolley::stations_ok() const { return cable_stations_ok(a, b); }

eng::Vector3 ZipTrolley::cable_point(float d) const { return to_global(a + _dir * eng::clamp(d, 0.0f, _len)); }

float ZipTrolley::cable_y_over(const eng::Vector3& p) const {
  const eng::Vector3 local = to_local(p) - a;
  const eng::Vector3 hdir = _frame.x();
  const float horizontal_share = std::max(std::hypot(_dir.x, _dir.z), 0.001f);
  const float along = glm::dot(eng::Vector3(local.x, 0.0f, local.z), hdir) / horizontal_share;
  return cable_point(along).y;
}

eng::Vector3 ZipTrolley::handle_point() const {
  if (const Hold* h = _hold.get()) return h->global_position();
  return to_global(a + _dir * s - UPV * handle_drop);
}

// --- geometry ---------------------------------------------------------------------------------

void ZipTrolley::_ready() {
  s = park;
  // Coinciding stations would give a zero _len and break the division below. Returning here leaves
  // _active false, which the other methods test.
  if (!stations_ok()) {
    eng::Log::warning("ZipTrolley %s: stations coincide or lie one above the other; the leg is not built", name());
    return;
  }
  _len = glm::distance(a, b);
  _dir = (b - a) / _len;
  _frame = carrier_frame(_dir);
  _active = true;

  // The cable, station wheels and distance markers.
  auto* cable = WorldKit::stick(this, a - _dir * 0.4f, b + _dir * 0.4f, 0.028f, C_CABLE, 0.0f);
  cable->set_cast_shadow(false);
  for (const eng::Vector3& st : {a, b})
    WorldKit::add_mesh(this, WorldKit::cylinder(0.3f, 0.08f, 14), eng::Transform3D(WorldKit::basis_y_to(_frame.z()), st),
                       C_IRON, WorldKit::OUTLINE_PROP);
  // Plates stand about 6 m apart, with none at the stations: 20 m gives n = 3 and two plates, at
  // 6.67 and 13.33 m.
  const int n = static_cast<int>(_len / 6.0f);
  auto plate = WorldKit::box(eng::Vector3(0.04f, 0.12f, 0.12f));
  for (int i = 1; i < n; ++i) {
    const eng::Vector3 at = a + _dir * (_len * static_cast<float>(i) / static_cast<float>(n)) - UPV * 0.16f;
    WorldKit::add_mesh(this, plate, eng::Transform3D(_frame, at), i % 2 == 0 ? C_RED : C_YELLOW, 0.0f, false);
  }

  // The trolley with its wheels, hanger rod and handle.
  auto* trolley = make_child<eng::Node3D>("Trolley");
  // The trolley takes the leg's frame once; afterwards _place only shifts it along the cable.
  trolley->set_basis(_frame);
  WorldKit::add_mesh(trolley, WorldKit::box(eng::Vector3(0.36f, 0.12f, 0.1f)), eng::Transform3D(eng::Vector3(0.0f, -0.06f, 0.0f)),
                     C_IRON, WorldKit::OUTLINE_PROP);
  for (int i = 0; i < 2; ++i) {
    auto* wheel = trolley->make_child<eng::Node3D>(i == 0 ? "Wheel0" : "Wheel1");
    wheel->set_position(eng::Vector3(i == 0 ? -0.12f : 0.12f, 0.0f, 0.0f));
    WorldKit::add_mesh(wheel, WorldKit::cylinder(0.06f, 0.05f, 10),
                       eng::Transform3D(WorldKit::basis_y_to(eng::Vector3(0.0f, 0.0f, 1.0f)), eng::Vector3(0.0f)), C_GRIP);
    _wheels[static_cast<std::size_t>(i)] = eng::Handle<eng::Node3D>(wheel);
  }
  WorldKit::stick(trolley, eng::Vector3(0.0f, -0.1f, 0.0f), eng::Vector3(0.0f, -handle_drop, 0.0f), 0.016f, C_IRON);
  // Lays the handle's cylinder axis across the cable, so the y offsets of the two grips below run
  // along the handle.
  const eng::Transform3D across(WorldKit::basis_y_to(eng::Vector3(0.0f, 0.0f, 1.0f)), eng::Vector3(0.0f, -handle_drop, 0.0f));
  Hold* hold = make_hold(trolley, this, 0, cyl(0.036f, handle_width), across, Hold::Kind::BEAM, false);
  hold->grip_multiplier = 0.8f;
  hold->set_meta("hint", eng::Variant(std::string(HINT_HANDLE)));
  WorldKit::add_mesh(hold, WorldKit::cylinder(0.036f, handle_width, 10), eng::Transform3D(), C_YELLOW, WorldKit::OUTLINE_HOLD);
  auto grip = WorldKit::cylinder(0.042f, 0.14f, 10);
  for (float y : {-0.22f, 0.22f})
    WorldKit::add_mesh(hold, grip, eng::Transform3D(eng::Vector3(0.0f, y, 0.0f)), C_GRIP, WorldKit::OUTLINE_HOLD);
  WorldKit::merge_meshes(hold);
  _hold = eng::Handle<Hold>(hold);
  _trolley = eng::Handle<eng::Node3D>(trolley);
  // The cable, the station wheels and the markers never move.
  WorldKit::merge_meshes(this);
  WorldKit::fix_meshes(this);

  _loop = eng::Handle<eng::AudioPlayer3D>(Sfx::loop(trolley, "pulley", eng::Vector3(0.0f), -60.0f, 34.0f));
  // Needs the trolley, wheel and hold handles stored above; it puts the trolley at park and sets
  // the hold's first state.
  _place();
}

void ZipTrolley::_place() {
  if (!_active) return;
  if (eng::Node3D* t = _trolley.get()) t->set_position(a + _dir * s);
  // The handle can be held only while waiting or running; DROP and RETURN switch it off.
  set_hold_enabled(_hold.get(), phase == READY || phase == RUN);
  _wheel_angle += WHEEL_TURN * v;
  const eng::Basis turn(eng::Vector3(0.0f, 0.0f, 1.0f), -_wheel_angle);
  for (auto& h : _wheels)
    if (eng::Node3D* w = h.get()) w->set_basis(turn);
}

void ZipTrolley::_sound() {
  // RETURN moves s by return_speed and does not use v, so the sound takes its speed from there.
  const float sp = phase == RETURN ? return_speed * 0.6f : std::abs(v);
  const float k = max_speed > 0.0f ? eng::clamp(sp / max_speed, 0.0f, 1.0f) : 0.0f;
  // The square root lifts low speeds: a quarter of max_speed gives -32.5 dB and a pitch of 0.9.
  _loop_db = k > 0.02f ? -60.0f + 55.0f * std::sqrt(k) : -60.0f;
  _loop_pitch = 0.7f + 0.8f * k;
  if (eng::AudioPlayer3D* p = _loop.get()) {
    p->set_volume_db(_loop_db);
    p->set_pitch_scale(_loop_pitch);
  }
}

void ZipTrolley::reset() {
  phase = READY;
  s = park;
  v = 0.0f;
  _t = 0.0f;
  _empty = 0.0f;
  _riders.clear();
  _place();
}

// --- the tick ---------------------------------------------------------------------------------

bool ZipTrolley::_announce(Climber* c) {
  // A climber already in the set is not announced again, so rider_on fires once per climber in a
  // run even though RUN calls this every tick.
  if (!_riders.add(c)) return false;
  rider_on.emit(c);
  return true;
}

void ZipTrolley::_start() {
  phase = RUN;
  v = START_SPEED;
  _t = 0.0f;
  _empty = 0.0f;
  // Must be emptied before the loop below, or climbers left in the set would go unannounced.
  _riders.clear();
  sfx("clank", -8.0f, 1.2f, handle_point());
  for (Climber* c : loaders())
    if (_announce(c) && is_here(c)) event(eng::fmt("%s: держись обеими руками!", title), 2.2f);
}

// Leaves v as it is, so that DROP has a speed to slow down from.
void ZipTrolley::_finish(bool at_station) {
  phase = DROP;
  _t = 0.0f;
  if (at_station) {
    sfx("clank", -6.0f, 1.0f, handle_point());
    arrived.emit();
  }
  _riders.clear();
}

void ZipTrolley::_mech_process(double dt) {
  if (!_active) return;
  const float fdt = static_cast<float>(dt);
  switch (phase) {
    case READY:
      // The load has to stay above START_UNITS for the whole start_delay; one tick at or below it
      // starts the count again.
      if (load_units() > START_UNITS) {
        _t += fdt;
        if (_t >= start_delay) _start();
      } else {
        _t = 0.0f;
      }
      break;
    case RUN: {
      // The grade is the height lost per metre of cable: 6 m over 60 m is 0.1, or 0.98 m/s² of
      // acceleration. min_accel takes over where the slope gives less.
      const float grade = (a.y - b.y) / _len;
      v = std::min(v + std::max(9.8f * grade, min_accel) * fdt, max_speed);
      const float stop_s = stop_point();
      // Deceleration that takes max_speed down to end_speed within brake_len. With 10, 2 and 12 m
      // it is 96 / 24 = 4 m/s².
      const float dec = (max_speed * max_speed - end_speed * end_speed) / (2.0f * std::max(brake_len, 0.1f));
      // Square of the highest speed from which that braking still reaches end_speed at the stop.
      // In the same example 12 m left allows 10 m/s, 4 m left allows 6, and none left allows 2.
      const float cap_sq = end_speed * end_speed + 2.0f * dec * std::max(stop_s - s, 0.0f);
      v = std::min(v, std::sqrt(std::max(cap_sq, 0.0f)));
      s += v * fdt;
      // Catches climbers who grab the handle after the start.
      for (Climber* c : loaders()) _announce(c);
      // Counts unbroken empty time; any load sets it back to zero.
      _empty = current_loads().empty() ? _empty + fdt : 0.0f;
      // Tested before the empty time, so a trolley that gets there empty still counts as arrived.
      if (s >= stop_s) {
        s = stop_s;
        _finish(true);
      } else if (_empty > EMPTY_TIME) {
        _finish(false);
      }
      break;
    }
    case DROP: {
      const float step = DROP_DECEL * fdt;
      // Brings v to zero from either sign without overshooting; net_apply accepts negative speeds.
      v = v > 0.0f ? std::max(v - step, 0.0f) : std::min(v + step, 0.0f);
      s = std::min(s + v * fdt, _len - END_GAP);
      _t += fdt;
      if (_t >= DROP_TIME) phase = RETURN;
      break;
    }
    case RETURN:
      // Rolls back to park, not to the station. Clearing _t there gives the next start its full
      // delay.
      s -= return_speed * fdt;
      if (s <= park) {
        s = park;
        v = 0.0f;
        _t = 0.0f;
        phase = READY;
        sfx("clank", -12.0f, 1.4f, handle_point());
      }
      break;
  }
  // Placed after the switch so that the hold follows a phase change within the same tick.
  _place();
  _sound();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> ZipTrolley::net_state() const {
  if (!_active) return {};
  return {static_cast<float>(phase), s, v, _t};
}

void ZipTrolley::net_apply(std::span<const float> state) {
  if (!_active) return;
  const auto r = NetStateReader::open(state, 4);
  if (!r) return;
  // START_SPEED is included so that a leg with a lower max_speed still accepts the speed that
  // _start sets.
  const float vmax = std::max({std::abs(max_speed), std::abs(return_speed), START_SPEED});
  // The phase is written directly, so _start and _finish do not run and their sounds and signals
  // stay out. If it is RUN, the next tick announces the loaders.
  phase = static_cast<Phase>(r->phase(0, PHASE_COUNT));
  s = r->clamped(1, 0.0f, _len);
  v = r->clamped(2, -vmax, vmax);
  _t = r->time(3);
  // Moves the trolley and switches the hold at once, without waiting for the next tick.
  _place();
}

}  // namespace tez
