/*
 * Moves two loads on a rope by a single number: s is car 0's height above its lowest point, and
 * its partner, a second car or a counterweight, sits at travel - s. Each tick _mech_process turns
 * load reports into kilograms per side, picks a target velocity from hoisting or from the
 * imbalance, eases vs toward it and moves s. _place then derives the cars, weight, ropes and
 * wheels from s, and net_apply ends in the same call. _ready has to build the parts first; until
 * _built is set the tick and _place do nothing.
 */
#include "world/mech/lift_pair.h"

#include <algorithm>
#include <cmath>

#include "core/sfx.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/core/math_funcs.h"
#include "engine/render/mesh_arrays.h"
#include "engine/render/omni_light_3d.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);
const eng::Vector3 X_AXIS(1.0f, 0.0f, 0.0f);
const eng::Vector3 Z_AXIS(0.0f, 0.0f, 1.0f);
constexpr float FLOOR_THICKNESS = 0.12f;
constexpr float WHEEL_RAISE = 0.1f;

const eng::Color C_WOOD{0.62f, 0.45f, 0.28f, 1.0f};
const eng::Color C_WOOD_DARK{0.42f, 0.3f, 0.19f, 1.0f};
const eng::Color C_IRON{0.34f, 0.35f, 0.37f, 1.0f};
const eng::Color C_ROPE{0.78f, 0.7f, 0.52f, 1.0f};
const eng::Color C_CHAIN{0.55f, 0.56f, 0.58f, 1.0f};
const eng::Color C_SACK{0.66f, 0.56f, 0.4f, 1.0f};

// A box mesh without collision.
void deco_box(eng::Node* parent, const eng::Vector3& size, const eng::Vector3& at, const eng::Color& c) {
  WorldKit::add_mesh(parent, WorldKit::box(size), eng::Transform3D(at), c, WorldKit::OUTLINE_PROP);
}

}  // namespace

LiftPair::LiftPair(std::string name) : Mechanism(std::move(name)) {}

LiftPair::~LiftPair() = default;

// --- derived quantities -----------------------------------------------------------------------

float LiftPair::car_height() const {
  if (style == "cage") return 2.35f;
  if (style == "sinker") return 0.3f;
  return 2.2f;
}

eng::Vector3 LiftPair::car_attach() const {
  if (style == "sinker") return eng::Vector3(0.0f, 0.3f, -car_size.y * 0.5f + 0.06f);
  return eng::Vector3(0.0f, car_height(), 0.0f);
}

// High enough to leave some rope at the top of the travel. With travel 4 a cage's attachment rises
// to 6.35 and this height is 6.9; for a sinker they are 4.3 and 6.6.
float LiftPair::top_y() const {
  if (style == "sinker") return travel + 2.6f;
  return travel + car_height() + 0.55f;
}

std::array<eng::Vector3, 2> LiftPair::pulley_points() const {
  const eng::Vector3 at = car_attach();
  const float top = top_y();
  const eng::Vector3 p0 = bottom_a + eng::Vector3(at.x, top, at.z);
  // A counterweight's pulley takes x and z from cw_bottom but its height from bottom_a, so both
  // wheels stand level even when the weight's lowest point is higher or lower than the car's.
  const eng::Vector3 p1 = mode == TWIN ? bottom_b + eng::Vector3(at.x, top, at.z)
                                       : eng::Vector3(cw_bottom.x, bottom_a.y + top, cw_bottom.z);
  return {p0, p1};
}

// The two heights add up to travel: with travel 4 and s = 1, car 0 is 1 m above its lowest point
// and car 1 is 3 m above its own.
eng::Vector3 LiftPair::car_floor(int index) const {
  if (index == 0) return bottom_a + eng::Vector3(0.0f, s, 0.0f);
  return bottom_b + eng::Vector3(0.0f, travel - s, 0.0f);
}

eng::Vector3 LiftPair::cw_base() const { return cw_bottom + eng::Vector3(0.0f, travel - s, 0.0f); }

MechBody* LiftPair::car(int index) const {
  if (index < 0 || index >= car_count()) return nullptr;
  return _cars[static_cast<std::size_t>(index)].get();
}

Hold* LiftPair::chain(int index) const {
  if (index < 0 || index > 1) return nullptr;
  return _chains[static_cast<std::size_t>(index)].get();
}

std::vector<Hold*> LiftPair::lips(int index) const {
  std::vector<Hold*> out;
  if (index < 0 || index > 1) return out;
  for (const auto& h : _lips[static_cast<std::size_t>(index)])
    if (Hold* l = h.get()) out.push_back(l);
  return out;
}

// --- geometry ---------------------------------------------------------------------------------

void LiftPair::_ready() {
  s = eng::clamp(start_s, 0.0f, std::max(travel, 0.0f));
  _build_car(0);
  if (mode == TWIN)
    _build_car(1);
  else
    _build_counterweight();
  _build_pulleys();
  // Each car, the weight and each wheel move as one: one mesh per look; the frame stands still.
  for (const auto& c : _cars) WorldKit::merge_meshes(c.get());
  WorldKit::merge_meshes(_cw.get());
  for (const auto& w : _wheels) WorldKit::merge_meshes(w.get());
  WorldKit::fix_meshes(this, {_ropes[0].get(), _ropes[1].get()});
  // _place returns at once while this is false, so it has to be set before the first placing.
  _built = true;
  _place();
}

void LiftPair::_build_car(int index) {
  const float w = car_size.x;
  const float d = car_size.y;
  const float h = car_height();
  MechBody* body = make_body(index == 0 ? "Car0" : "Car1", index);
  // car(index) finds cars by position in this list, so car 0 has to be built before car 1.
  _cars.emplace_back(body);

  // The floor: its top face is the car's floor point.
  body->add_box(eng::Vector3(w, FLOOR_THICKNESS, d), eng::Transform3D(eng::Vector3(0.0f, -FLOOR_THICKNESS * 0.5f, 0.0f)));
  // One plank per full 0.32 m, but at least two: a 1.5 m floor gets 4 planks at a pitch of 0.375
  // m, each drawn 6 % narrower to leave a gap.
  const int planks = std::max(static_cast<int>(w / 0.32f), 2);
  const float pw = w / static_cast<float>(planks);
  for (int i = 0; i < planks; ++i) {
    const float x = -w * 0.5f + pw * (static_cast<float>(i) + 0.5f);
    deco_box(body, eng::Vector3(pw * 0.94f, FLOOR_THICKNESS, d), eng::Vector3(x, -FLOOR_THICKNESS * 0.5f, 0.0f),
             i % 2 == 0 ? C_WOOD : C_WOOD_DARK);
  }

  if (style == "sinker") {
    body->set_meta("hint", eng::Variant(std::string(HINT_SINKER_CAR)));
    struct Edge {
      eng::Vector3 center;
      eng::Vector3 along;
      float length;
    };
    // The side lips end flush with the front edge and stop 0.1 m short of the rear, near the
    // bridle: with d = 1.2 they are 1.1 m long and run from z = -0.5 to 0.6. The rear edge gets no
    // lip.
    const float side_len = d - 0.1f;
    const Edge edges[3] = {
        {eng::Vector3(0.0f, -0.02f, d * 0.5f), X_AXIS, w},
        {eng::Vector3(-w * 0.5f, -0.02f, 0.05f), Z_AXIS, side_len},
        {eng::Vector3(w * 0.5f, -0.02f, 0.05f), Z_AXIS, side_len},
    };
    for (const Edge& e : edges) {
      const eng::Transform3D xf(WorldKit::basis_y_to(e.along), e.center);
      Hold* lip = make_hold(body, this, index, cyl(0.045f, e.length), xf, Hold::Kind::LIP, false);
      lip->set_meta("hint", eng::Variant(std::string(HINT_SINKER_LIP)));
      WorldKit::add_mesh(lip, WorldKit::cylinder(0.045f, e.length, 8), eng::Transform3D(), C_WOOD_DARK,
                         WorldKit::OUTLINE_HOLD);
      _lips[static_cast<std::size_t>(index)].emplace_back(lip);
    }
    // The bridle from the rear corners to the attachment point.
    const eng::Vector3 at = car_attach();
    for (float sx : {-1.0f, 1.0f})
      WorldKit::stick(body, eng::Vector3(sx * (w * 0.5f - 0.08f), 0.0f, -d * 0.5f + 0.06f), at, 0.014f, C_ROPE);
    return;  // a sinker never has a chain
  }

  // Posts, top rails and the roof beam.
  const float post = 0.07f;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      deco_box(body, eng::Vector3(post, h, post), eng::Vector3(sx * (w * 0.5f - post * 0.5f), h * 0.5f, sz * (d * 0.5f - post * 0.5f)),
               C_WOOD_DARK);
  for (float sz : {-1.0f, 1.0f})
    deco_box(body, eng::Vector3(w, post, post), eng::Vector3(0.0f, h, sz * (d * 0.5f - post * 0.5f)), C_WOOD_DARK);
  deco_box(body, eng::Vector3(0.1f, 0.1f, d), eng::Vector3(0.0f, h, 0.0f), C_WOOD_DARK);

  // Walls on the two depth sides; the width sides stay open for stepping in.
  const bool cage = style == "cage";
  // The solid wall is one box in either style, full height in a cage and 1 m otherwise. Bars and
  // boards are only drawn, so the gaps seen between them are closed to climbers.
  const float wall_h = cage ? h : 1.0f;
  for (float sz : {-1.0f, 1.0f}) {
    const eng::Vector3 c(0.0f, wall_h * 0.5f, sz * (d * 0.5f - 0.04f));
    body->add_box(eng::Vector3(w, wall_h, 0.06f), eng::Transform3D(c));
    if (cage) {
      // The six bars of a wall are one mesh: they ride together.
      const auto bar = WorldKit::cylinder(0.018f, h, 8);
      eng::MeshArrays bars;
      for (int i = 0; i < 6; ++i) {
        const float x = -w * 0.5f + w * (static_cast<float>(i) + 0.5f) / 6.0f;
        bars.append(bar->arrays(), eng::Transform3D(eng::Vector3(x, h * 0.5f, c.z)));
      }
      WorldKit::add_mesh(body, eng::Mesh::make(std::move(bars)), eng::Transform3D(), C_IRON, 0.015f);
    } else {
      deco_box(body, eng::Vector3(w, 0.06f, 0.06f), eng::Vector3(0.0f, 1.0f, c.z), C_WOOD);
      deco_box(body, eng::Vector3(w, 0.32f, 0.04f), eng::Vector3(0.0f, 0.16f, c.z), C_WOOD);
    }
  }
  if (cage) {
    body->add_box(eng::Vector3(w, 0.05f, d), eng::Transform3D(eng::Vector3(0.0f, h + 0.03f, 0.0f)));
    deco_box(body, eng::Vector3(w, 0.05f, d), eng::Vector3(0.0f, h + 0.03f, 0.0f), C_IRON);
    auto* lamp = body->make_child<eng::OmniLight3D>("Lamp");
    lamp->color = eng::Color(1.0f, 0.8f, 0.5f, 1.0f);
    lamp->energy = 1.2f;
    lamp->range = 3.5f;
    lamp->set_position(eng::Vector3(0.0f, h - 0.25f, 0.0f));
  }

  // Bit number index of hoist_mask gives that car its chain: with hoist on, mask 2 equips car 1
  // alone and 3 both. Without a chain _is_hoister refuses the car.
  const bool has_chain = hoist && (hoist_mask & (1 << index)) != 0;
  if (has_chain) {
    body->set_meta("hoist_car", eng::Variant(true));
    body->set_meta("hint", eng::Variant(std::string(HINT_HOIST_CAR)));
    // The chain runs from 0.3 m above the floor to the car's top: at h = 2.2 it is 1.9 m long,
    // centred at 1.25.
    const float len = h - 0.3f;
    const eng::Vector3 c(0.0f, h * 0.5f + 0.15f, -d * 0.5f + 0.28f);
    Hold* ch = make_hold(body, this, index, cyl(0.035f, len), eng::Transform3D(c), Hold::Kind::BEAM, false);
    ch->set_meta("hint", eng::Variant(std::string(HINT_CHAIN)));
    // The links are one mesh: the chain only ever moves as a whole.
    const auto link = WorldKit::cylinder(0.03f, 0.07f, 6);
    eng::MeshArrays links;
    for (float y = -len * 0.5f; y <= len * 0.5f; y += 0.09f)
      links.append(link->arrays(), eng::Transform3D(eng::Vector3(0.0f, y, 0.0f)));
    WorldKit::add_mesh(ch, eng::Mesh::make(std::move(links)), eng::Transform3D(), C_CHAIN, WorldKit::OUTLINE_HOLD);
    _chains[static_cast<std::size_t>(index)] = eng::Handle<Hold>(ch);
  } else {
    body->set_meta("hint", eng::Variant(std::string(mode == TWIN ? HINT_TWIN : HINT_COUNTERWEIGHT)));
  }
}

void LiftPair::_build_counterweight() {
  auto* cw = make_child<eng::Node3D>("Counterweight");
  _cw = eng::Handle<eng::Node3D>(cw);
  if (style == "sinker") {
    const eng::Transform3D xf(eng::Basis::from_scale(eng::Vector3(1.0f, 1.3f, 1.0f)), eng::Vector3(0.0f, 0.29f, 0.0f));
    WorldKit::add_mesh(cw, WorldKit::faceted(*WorldKit::sphere(0.22f, 8, 5)), xf, C_SACK, WorldKit::OUTLINE_PROP);
  } else {
    deco_box(cw, eng::Vector3(0.6f, 0.8f, 0.45f), eng::Vector3(0.0f, 0.4f, 0.0f), C_IRON);
    deco_box(cw, eng::Vector3(0.3f, 0.06f, 0.2f), eng::Vector3(0.0f, 0.83f, 0.0f), C_IRON);
  }
}

void LiftPair::_build_pulleys() {
  const auto pts = pulley_points();
  const float r = style == "sinker" ? 0.22f : 0.32f;
  for (int i = 0; i < 2; ++i) {
    auto* wheel = make_child<eng::Node3D>(i == 0 ? "Wheel0" : "Wheel1");
    wheel->set_position(pts[static_cast<std::size_t>(i)] + UP * WHEEL_RAISE);
    const eng::Basis flat = lying_along_z();  // its axle along z
    WorldKit::add_mesh(wheel, WorldKit::cylinder(r, 0.08f, 14), eng::Transform3D(flat, eng::Vector3(0.0f)), C_IRON,
                       WorldKit::OUTLINE_PROP);
    for (int k = 0; k < 3; ++k) {
      // Each bar crosses the whole wheel, so three of them 60° apart look like six spokes.
      const eng::Basis bar(Z_AXIS, static_cast<float>(k) * 1.0471976f);
      WorldKit::add_mesh(wheel, WorldKit::box(eng::Vector3(0.04f, 2.0f * r * 0.9f, 0.1f)), eng::Transform3D(bar, eng::Vector3(0.0f)),
                         C_WOOD_DARK);
    }
    _wheels[static_cast<std::size_t>(i)] = eng::Handle<eng::Node3D>(wheel);
    _ropes[static_cast<std::size_t>(i)] = eng::Handle<eng::MeshInstance3D>(unit_stick(this, 0.02f, C_ROPE));
  }
  // The frame beam over both wheels, 0.06 m above their tops, 0.3 m past each.
  const eng::Vector3 w0 = pts[0] + UP * WHEEL_RAISE;
  const eng::Vector3 w1 = pts[1] + UP * WHEEL_RAISE;
  const eng::Vector3 span = w1 - w0;
  const float span_len = glm::length(span);
  // Wheels at the same point give no direction, and X_AXIS then avoids a division by zero.
  const eng::Vector3 along = span_len > 0.001f ? span / span_len : X_AXIS;
  const eng::Vector3 lift = UP * (r + 0.06f + 0.07f);
  WorldKit::stick(this, w0 - along * 0.3f + lift, w1 + along * 0.3f + lift, 0.07f, C_WOOD_DARK, WorldKit::OUTLINE_PROP);
  _loop = eng::Handle<eng::AudioPlayer3D>(Sfx::loop(this, "pulley", (w0 + w1) * 0.5f + lift, -40.0f, 24.0f));
}

void LiftPair::_place() {
  if (!_built) return;
  const auto pts = pulley_points();
  const eng::Vector3 at = car_attach();
  if (MechBody* c0 = car(0)) c0->set_position(car_floor(0));
  eng::Vector3 end1 = cw_base() + UP * 0.66f;
  if (mode == TWIN) {
    if (MechBody* c1 = car(1)) c1->set_position(car_floor(1));
    end1 = car_floor(1) + at;
  } else if (eng::Node3D* cw = _cw.get()) {
    cw->set_position(cw_base());
  }
  if (eng::MeshInstance3D* r0 = _ropes[0].get()) place_stick(r0, car_floor(0) + at, pts[0] + UP * WHEEL_RAISE);
  if (eng::MeshInstance3D* r1 = _ropes[1].get()) place_stick(r1, end1, pts[1] + UP * WHEEL_RAISE);
  // The angle comes from s itself rather than from summed motion, so the wheels turn back as car 0
  // sinks and stay right after a network jump. s = 0.6 gives -2 rad.
  const eng::Basis turn(Z_AXIS, -s / 0.3f);
  for (auto& h : _wheels)
    if (eng::Node3D* w = h.get()) w->set_basis(turn);
}

// --- the tick ---------------------------------------------------------------------------------

bool LiftPair::_is_hoister(const Climber& c, int index) const {
  if (!hoist) return false;
  const Hold* ch = chain(index);
  const MechBody* body = car(index);
  if (!ch || !body) return false;
  // Pull held, standing on this car and a gripped hand on its own chain are all needed at once. A
  // climber who only hangs from the chain, or grips it while standing on a landing, does not
  // hoist.
  if (!c.last_input.pull || !c.grounded || !c.ground_body.refers_to(body)) return false;
  return std::any_of(c.hands.begin(), c.hands.end(),
                     [ch](const HandGrip& h) { return h.is_gripped() && h.body.refers_to(ch); });
}

void LiftPair::_mech_process(double dt) {
  if (!_built) return;
  const float fdt = static_cast<float>(dt);
  const float max_s = std::max(travel, 0.0f);

  // 1, 2. Kilograms per side, and who hoists.
  _load = {0.0f, 0.0f};
  _hoisted = -1;
  for (const LoadReport& r : current_loads()) {
    // The tag is the car index given to the bodies and holds when built; the clamp puts any other
    // value on the nearer side. Dividing by 9.8 makes 686 N count as 70 kg. If both cars have a
    // hoister, the last report wins.
    const int side = std::clamp(r.tag, 0, 1);
    _load[static_cast<std::size_t>(side)] += glm::length(r.force) / 9.8f;
    if (const auto* c = dynamic_cast<const Climber*>(r.who.get()); c && _is_hoister(*c, side)) _hoisted = side;
  }
  const float total = _load[0] + _load[1];
  const bool occupied = total > OCCUPIED_KG;

  // 3. Target velocity.
  float vt = 0.0f;
  // Hoisting overrides the balance. Raising car 1 means lowering s, hence the minus sign, and the
  // target is zero once the hoisted car is at its top.
  if (_hoisted == 0) {
    vt = s < max_s ? hoist_speed : 0.0f;
  } else if (_hoisted == 1) {
    vt = s > 0.0f ? -hoist_speed : 0.0f;
  } else {
    // A positive net raises car 0. In twin mode the car masses cancel: 80 kg in car 1 against 50
    // kg in car 0 leaves +30.
    float net = mode == TWIN ? (car_mass + _load[1]) - (car_mass + _load[0]) : cw_mass - (car_mass + _load[0]);
    // With a ratchet an occupied counterweight car may rise but not sink under its load, and
    // occupied twin cars hold still unless hoisted.
    if (ratchet && occupied) net = mode == COUNTERWEIGHT ? std::max(net, 0.0f) : 0.0f;
    // An empty lift first waits RETURN_DELAY. Twin cars then head for rest_s, with a 0.02 m
    // tolerance so they do not hunt around it; a counterweight car goes down to s = 0. RETURN_PULL
    // has to reach DEAD_BAND_KG to move anything.
    if (return_empty && !occupied) {
      _empty_t += fdt;
      if (mode == TWIN) {
        if (_empty_t <= RETURN_DELAY || std::abs(s - rest_s) < 0.02f)
          net = 0.0f;
        else
          net = rest_s > s ? RETURN_PULL : -RETURN_PULL;
      } else {
        net = _empty_t > RETURN_DELAY ? -RETURN_PULL : 0.0f;
      }
    } else {
      _empty_t = 0.0f;
    }
    // Below the dead band vt stays 0. Above it speed follows the imbalance: half of FULL_KG gives
    // half of speed_up or speed_down, unless MIN_SPEED_SHARE is larger, and FULL_KG or more gives
    // all of it.
    if (std::abs(net) >= DEAD_BAND_KG) {
      const float k = eng::clamp(std::abs(net) / FULL_KG, MIN_SPEED_SHARE, 1.0f);
      vt = net > 0.0f ? speed_up * k : -speed_down * k;
    }
  }
  // 4. Acceleration toward the target.
  const float accel = (ratchet && _hoisted < 0 && vt == 0.0f && occupied) ? CATCH_ACCEL : ACCEL;
  const float step = accel * fdt;
  // Lands on vt without overshooting: with vt = 0.5 and a step of 0.1, 0.45 becomes 0.5, not 0.55.
  vs = vs < vt ? std::min(vs + step, vt) : std::max(vs - step, vt);

  // 5. Move and stop hard at the ends.
  const float before = s;
  s += vs * fdt;
  // This also runs while the lift is parked at an end, so vs is cleared there each tick and the
  // clank needs an arrival faster than CLANK_SPEED. A move away from the end passes, since s has
  // already left the limit.
  if (s <= 0.0f || s >= max_s) {
    s = eng::clamp(s, 0.0f, max_s);
    if (std::abs(vs) > CLANK_SPEED) sfx("clank", -4.0f, 1.0f, to_global(car_floor(0)));
    vs = 0.0f;
  }

  // 6. Ratchet clicks while hoisting.
  if (_hoisted >= 0) {
    // Distance counts in both directions. The remainder is dropped at a click, so a tick makes at
    // most one sound.
    _ratchet_acc += std::abs(s - before);
    if (_ratchet_acc > RATCHET_STEP) {
      _ratchet_acc = 0.0f;
      sfx("ratchet", -6.0f, 1.0f, to_global(car_floor(_hoisted) + UP * 1.2f));
    }
  }

  // 7. Loop volume.
  _loop_db = -40.0f + 33.0f * eng::clamp(std::abs(vs) / 0.9f, 0.0f, 1.0f);
  if (eng::AudioPlayer3D* p = _loop.get()) p->set_volume_db(_loop_db);

  // 8.
  _place();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> LiftPair::net_state() const { return {s, vs, _empty_t}; }

void LiftPair::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 3);
  if (!r) return;
  // The fastest of the three configured speeds bounds the received velocity in both directions;
  // the absolute values keep the bound valid if a speed is set negative.
  const float max_speed = std::max({std::abs(speed_up), std::abs(speed_down), std::abs(hoist_speed)});
  // A state that arrives before _ready does not last: _ready sets s from start_s again.
  s = r->clamped(0, 0.0f, std::max(travel, 0.0f));
  vs = r->clamped(1, -max_speed, max_speed);
  _empty_t = r->time(2);
  _place();
}

}  // namespace tez
