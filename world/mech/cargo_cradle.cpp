/*
 * Runs a lift car along a straight line between two points with a five-phase state machine. _u
 * holds the progress and _t the waiting time, and the phase decides which of them a tick changes;
 * _place then derives the positions of the car, the counterweight and the tie. Leaving the tied
 * phase goes through untie_now, whether a climber asks for it or the network reports it. _place
 * does nothing until _ready has built the nodes.
 */
#include "world/mech/cargo_cradle.h"

#include <algorithm>
#include <cmath>

#include "core/sfx.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UPV(0.0f, 1.0f, 0.0f);
const eng::Color C_WOOD{0.6f, 0.44f, 0.27f, 1.0f};
const eng::Color C_WOOD_DARK{0.4f, 0.29f, 0.18f, 1.0f};
const eng::Color C_IRON{0.32f, 0.33f, 0.35f, 1.0f};
const eng::Color C_ROPE{0.8f, 0.7f, 0.5f, 1.0f};
constexpr float FLOOR_THICKNESS = 0.12f;

}  // namespace

CargoCradle::CargoCradle(std::string name) : Mechanism(std::move(name)) {}

CargoCradle::~CargoCradle() = default;

float CargoCradle::ease(float u) { return rail_ease(u); }

// The lower limit keeps the tick's division by this length finite when bottom and top coincide.
float CargoCradle::length() const { return std::max(glm::distance(bottom, top), 0.1f); }

eng::Basis CargoCradle::_frame() const { return rail_frame(right, out); }

eng::Vector3 CargoCradle::car_point() const { return bottom + (top - bottom) * ease(_u); }

// --- geometry ---------------------------------------------------------------------------------

void CargoCradle::_ready() {
  add_to_group("interactables");
  const eng::Basis f = _frame();
  const eng::Vector3 r = f.x();
  const eng::Vector3 o = f.z();
  const float w = car_size.x;
  const float d = car_size.y;

  MechBody* body = make_body("Car", 0);
  body->set_basis(f);
  body->set_meta("hint", eng::Variant(std::string(HINT_CAR)));
  // The floor box hangs below the body's origin, so car_point is a point on the floor's upper
  // face.
  const eng::Vector3 floor_c(0.0f, -FLOOR_THICKNESS * 0.5f, 0.0f);
  body->add_box(eng::Vector3(w, FLOOR_THICKNESS, d), eng::Transform3D(floor_c));
  WorldKit::add_mesh(body, WorldKit::box(eng::Vector3(w, FLOOR_THICKNESS, d)), eng::Transform3D(floor_c), C_WOOD,
                     WorldKit::OUTLINE_PROP);
  const eng::Vector3 wall_c(0.0f, 0.5f, d * 0.5f - 0.03f);
  body->add_box(eng::Vector3(w, 1.0f, 0.06f), eng::Transform3D(wall_c));
  WorldKit::add_mesh(body, WorldKit::box(eng::Vector3(w, 1.0f, 0.06f)), eng::Transform3D(wall_c), C_WOOD_DARK,
                     WorldKit::OUTLINE_PROP);
  for (float sx : {-1.0f, 1.0f}) {
    const float x = sx * (w * 0.5f - 0.04f);
    WorldKit::stick(body, eng::Vector3(x, 0.0f, -d * 0.5f + 0.04f), eng::Vector3(x, 2.1f, -d * 0.5f + 0.04f), 0.04f, C_WOOD_DARK);
  }
  WorldKit::stick(body, eng::Vector3(-w * 0.5f, 2.1f, -d * 0.5f + 0.04f), eng::Vector3(w * 0.5f, 2.1f, -d * 0.5f + 0.04f),
                  0.04f, C_WOOD_DARK);
  _car = eng::Handle<MechBody>(body);

  // Rails behind the car, the counterweight's rail beyond the right end, pulley and head beam.
  const eng::Vector3 rail_top = top + UPV * 2.6f;
  // _place repeats this offset and the 0.55 m sideways one below for the counterweight; change
  // them together or the weight leaves its rail.
  const eng::Vector3 back = -o * (d * 0.5f + 0.08f);
  for (float sx : {-1.0f, 1.0f})
    WorldKit::stick(this, bottom + back + r * (sx * w * 0.4f), rail_top + back + r * (sx * w * 0.4f), 0.04f, C_IRON);
  const eng::Vector3 cw_side = r * (w * 0.5f + 0.55f);
  WorldKit::stick(this, bottom + back + cw_side, rail_top + back + cw_side, 0.035f, C_IRON);
  auto* cw = make_child<eng::Node3D>("Counterweight");
  cw->set_basis(f);
  WorldKit::add_mesh(cw, WorldKit::box(eng::Vector3(0.45f, 0.7f, 0.35f)), eng::Transform3D(eng::Vector3(0.0f, 0.35f, 0.0f)),
                     C_IRON, WorldKit::OUTLINE_PROP);
  _counterweight = eng::Handle<eng::Node3D>(cw);
  const eng::Vector3 pulley = top + UPV * 2.7f + back;
  WorldKit::add_mesh(this, WorldKit::cylinder(0.3f, 0.08f, 14), eng::Transform3D(WorldKit::basis_y_to(o), pulley), C_IRON,
                     WorldKit::OUTLINE_PROP);
  WorldKit::stick(this, pulley - r * (w * 0.5f + 0.3f), pulley + cw_side + r * 0.3f, 0.07f, C_WOOD_DARK,
                  WorldKit::OUTLINE_PROP);

  // The stopper post and the tie.
  WorldKit::solid_box(this, eng::Vector3(0.18f, 0.95f, 0.18f), eng::Transform3D(f, stopper + UPV * 0.475f), C_WOOD_DARK,
                      WorldKit::OUTLINE_PROP);
  _tie = eng::Handle<eng::MeshInstance3D>(unit_stick(this, 0.02f, C_ROPE));

  _loop = eng::Handle<eng::AudioPlayer3D>(Sfx::loop(this, "pulley", pulley, -40.0f, 24.0f));
  // The car and the weight move as one each; the rails, pulley, beam and post stand still.
  WorldKit::merge_meshes(body);
  WorldKit::merge_meshes(cw);
  // The tie is named separately because _place goes on stretching and hiding it after this.
  WorldKit::fix_meshes(this, {_tie.get()});
  // Set before the call below, since _place returns at once without it.
  _built = true;
  _place();
}

void CargoCradle::_place() {
  if (!_built) return;
  const float k = ease(_u);
  const eng::Basis f = _frame();
  const eng::Vector3 floor = car_point();
  if (MechBody* b = _car.get()) b->set_position(floor);
  if (eng::Node3D* cw = _counterweight.get()) {
    // Mirror of car_point: the weight is as far below top as the car is above bottom. At an eased
    // progress of 0.25 on the default 12 m run the car is at 3 m and the weight at 9 m.
    const eng::Vector3 along = top + (bottom - top) * k;
    cw->set_position(along + f.x() * (car_size.x * 0.5f + 0.55f) - f.z() * (car_size.y * 0.5f + 0.08f));
  }
  if (eng::MeshInstance3D* t = _tie.get()) {
    if (phase == LOCKED) {
      place_stick(t, stopper + UPV * 0.75f, floor + f.x() * (car_size.x * 0.5f) + UPV * 1.0f);
    } else {
      t->hide();
    }
  }
}

// --- interaction ------------------------------------------------------------------------------

bool CargoCradle::can_interact(const Climber& climber) const {
  (void)climber;
  return phase == LOCKED;
}

eng::Vector3 CargoCradle::get_interact_point() const { return to_global(stopper + UPV * 0.6f); }

std::string CargoCradle::interact(Climber& climber) {
  (void)climber;
  // Two requests in one frame untie only once: the later call finds the phase already changed and
  // returns.
  if (eng::SceneTree* t = tree())
    t->call_deferred([this] { untie_now(); }, this);
  else
    untie_now();
  return "untie";
}

void CargoCradle::untie_now() {
  if (phase != LOCKED) return;
  phase = DOWN;
  sfx("untie", 0.0f, 1.0f, to_global(stopper + UPV * 0.7f));
  if (eng::MeshInstance3D* t = _tie.get()) t->hide();
  event(eng::fmt("%s отвязана и уехала вниз — теперь она поднимет снизу!", title), 3.0f);
}

// --- the tick ---------------------------------------------------------------------------------

void CargoCradle::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  const float len = length();
  const MechBody* body = _car.get();
  _occupied = false;
  for (const LoadReport& r : current_loads()) {
    const auto* c = dynamic_cast<const Climber*>(r.who.get());
    // Only a climber whose ground is the car body itself counts as a rider; other load reports are
    // passed over.
    if (c && body && c->ground_body.refers_to(body)) {
      _occupied = true;
      break;
    }
  }

  _moving = false;
  switch (phase) {
    case LOCKED:
      break;
    case DOWN:
      // Progress per second is speed over length: 1.7 / 12 = 0.142, so a default run takes about
      // 7.1 s. Easing is applied afterwards, in car_point, so it reshapes the motion without
      // changing the total time.
      _u -= speed / len * fdt;
      _moving = true;
      if (_u <= 0.0f) {
        _u = 0.0f;
        phase = BOTTOM;
        // The timer is cleared on arrival because the waiting phases leave their last value in it
        // when they end.
        _t = 0.0f;
        sfx("clank", -4.0f, 0.9f, to_global(car_point()));
      }
      break;
    case BOTTOM:
      // Boarding time has to be unbroken: stepping off after 0.5 s puts the count back to 0.
      _t = _occupied ? _t + fdt : 0.0f;
      if (_t > BOARD_TIME) {
        phase = UP;
        sfx("ratchet", -6.0f, 0.8f, to_global(car_point()));
      }
      break;
    // Occupancy is not consulted here: once started, the car finishes the run even if it empties
    // on the way.
    case UP:
      _u += speed / len * fdt;
      _moving = true;
      if (_u >= 1.0f) {
        _u = 1.0f;
        phase = TOP;
        _t = 0.0f;
        sfx("clank", -4.0f, 1.0f, to_global(car_point()));
      }
      break;
    case TOP:
      // The reverse of the bottom: time counts only while the car is empty, so a rider who stays
      // in holds it at the top.
      _t = _occupied ? 0.0f : _t + fdt;
      if (_t > LEAVE_TIME) phase = DOWN;
      break;
  }

  // The loop is not stopped while the car stands, only turned down.
  _loop_db = _moving ? -8.0f : -40.0f;
  if (eng::AudioPlayer3D* p = _loop.get()) p->set_volume_db(_loop_db);
  _place();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> CargoCradle::net_state() const { return {static_cast<float>(phase), _u, _t}; }

void CargoCradle::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 3);
  if (!r) return;
  const auto p = static_cast<Phase>(r->phase(0, PHASE_COUNT));
  if (p == LOCKED && phase != LOCKED) return;  // never tied again
  // Has to run before phase is overwritten, since untie_now does nothing unless LOCKED; it brings
  // the sound, the message and the hidden tie. The DOWN it sets is then replaced by the received
  // phase.
  if (phase == LOCKED && p != LOCKED) untie_now();
  phase = p;
  _u = r->clamped(1, 0.0f, 1.0f);
  _t = r->time(2);
  _place();
}

}  // namespace tez
