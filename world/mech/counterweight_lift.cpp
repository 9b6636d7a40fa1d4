/*
 * Drives a platform along the line from bottom to top while enough load hangs on a separate weight
 * bar. Each tick _mech_process reads the loads on the bar and the platform and moves the weight
 * toward a target sink; only a nearly fully sunk weight lets the progress _u grow, otherwise the
 * phase decides whether the platform waits or descends. _place then derives the moving parts from
 * _u, _w and the configured points, so the tick and net_apply both end with it. Two sets gather
 * the climbers of a rise until _arrive credits and empties them.
 */
#include "world/mech/counterweight_lift.h"

#include <algorithm>
#include <cmath>

#include "core/sfx.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/core/math_funcs.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UPV(0.0f, 1.0f, 0.0f);
const eng::Color C_WOOD{0.6f, 0.44f, 0.27f, 1.0f};
const eng::Color C_WOOD_DARK{0.4f, 0.29f, 0.18f, 1.0f};
const eng::Color C_IRON{0.3f, 0.31f, 0.33f, 1.0f};
const eng::Color C_CABLE{0.2f, 0.2f, 0.22f, 1.0f};
const eng::Color C_BAR{0.85f, 0.62f, 0.2f, 1.0f};
const eng::Color C_SIGN{0.86f, 0.3f, 0.2f, 1.0f};
constexpr float FLOOR_THICKNESS = 0.12f;

}  // namespace

CounterweightLift::CounterweightLift(std::string name) : Mechanism(std::move(name)) {}

CounterweightLift::~CounterweightLift() = default;

float CounterweightLift::ease(float u) { return rail_ease(u); }

// The tick divides both speeds by this, so the lower bound keeps the progress step finite when
// bottom and top coincide.
float CounterweightLift::length() const { return std::max(glm::distance(bottom, top), 0.1f); }

eng::Basis CounterweightLift::_frame() const { return rail_frame(right, out); }

eng::Vector3 CounterweightLift::platform_point() const { return bottom + (top - bottom) * ease(_u); }

// A half-hearted pull with _w = 0.3 lowers the bar by 0.27 m, a full one by 0.9 m.
eng::Vector3 CounterweightLift::weight_point() const { return bar_rest - UPV * (TRAVEL * _w); }

// --- geometry ---------------------------------------------------------------------------------

void CounterweightLift::_ready() {
  const eng::Basis f = _frame();
  const eng::Vector3 r = f.x();
  const eng::Vector3 o = f.z();
  const float w = car_size.x;
  const float d = car_size.y;

  // The platform.
  MechBody* body = make_body("Platform", 0);
  // The tag 0 given to this body is what load_units(0) and loaders(0) ask for; the bar uses tag 1.
  body->set_basis(f);
  body->set_meta("hint", eng::Variant(std::string(HINT_PLATFORM)));
  // Lowered by half its thickness, so the walking surface lies exactly at the body's origin, which
  // is the point platform_point() returns.
  body->add_box(eng::Vector3(w, FLOOR_THICKNESS, d), eng::Transform3D(eng::Vector3(0.0f, -FLOOR_THICKNESS * 0.5f, 0.0f)));
  WorldKit::add_mesh(body, WorldKit::box(eng::Vector3(w, FLOOR_THICKNESS, d)),
                     eng::Transform3D(eng::Vector3(0.0f, -FLOOR_THICKNESS * 0.5f, 0.0f)), C_WOOD, WorldKit::OUTLINE_PROP);
  const eng::Vector3 wall_c(0.0f, 0.5f, d * 0.5f - 0.03f);
  body->add_box(eng::Vector3(w, 1.0f, 0.06f), eng::Transform3D(wall_c));
  WorldKit::add_mesh(body, WorldKit::box(eng::Vector3(w, 1.0f, 0.06f)), eng::Transform3D(wall_c), C_WOOD_DARK,
                     WorldKit::OUTLINE_PROP);
  for (float sx : {-1.0f, 1.0f}) {
    const float x = sx * (w * 0.5f - 0.05f);
    WorldKit::stick(body, eng::Vector3(x, 0.0f, -d * 0.5f + 0.05f), eng::Vector3(x, 2.2f, -d * 0.5f + 0.05f), 0.045f,
                    C_WOOD_DARK);
    WorldKit::stick(body, eng::Vector3(x, 0.55f, -d * 0.5f + 0.05f), eng::Vector3(x, 0.55f, d * 0.5f), 0.03f, C_WOOD);
  }
  WorldKit::add_mesh(body, WorldKit::box(eng::Vector3(w * 0.6f, 0.35f, 0.04f)),
                     eng::Transform3D(eng::Vector3(0.0f, 2.2f, -d * 0.5f + 0.05f)), C_SIGN, WorldKit::OUTLINE_PROP);
  _car = eng::Handle<MechBody>(body);

  // Rails, pulley and cables.
  const eng::Vector3 rail_top = top + UPV * 2.7f;
  for (float sx : {-1.0f, 1.0f}) {
    const eng::Vector3 side = r * (sx * w * 0.4f) - o * (d * 0.5f + 0.08f);
    WorldKit::stick(this, bottom + side, rail_top + side, 0.04f, C_IRON);
  }
  const eng::Vector3 pulley = top + UPV * 2.85f - o * (d * 0.5f + 0.1f);
  WorldKit::stick(this, pulley - r * (w * 0.5f), pulley + r * (w * 0.5f), 0.06f, C_WOOD_DARK);
  WorldKit::add_mesh(this, WorldKit::cylinder(0.26f, 0.08f, 14), eng::Transform3D(WorldKit::basis_y_to(o), pulley), C_IRON,
                     WorldKit::OUTLINE_PROP);
  WorldKit::stick(this, pulley, drum, 0.015f, C_CABLE);
  // A unit stick has no final ends yet; _place stretches it between the car and the pulley each
  // tick. The chain below works the same way.
  _cable = eng::Handle<eng::MeshInstance3D>(unit_stick(this, 0.015f, C_CABLE));

  // The drum.
  auto* drum_node = make_child<eng::Node3D>("Drum");
  drum_node->set_position(drum);
  WorldKit::add_mesh(drum_node, WorldKit::cylinder(0.34f, 0.3f, 14), eng::Transform3D(WorldKit::basis_y_to(o), eng::Vector3(0.0f)),
                     C_IRON, WorldKit::OUTLINE_PROP);
  WorldKit::add_mesh(drum_node, WorldKit::box(eng::Vector3(0.6f, 0.06f, 0.34f)), eng::Transform3D(), C_WOOD_DARK);
  _drum = eng::Handle<eng::Node3D>(drum_node);

  // The gantry: two posts 0.9 m to either side of the bar, 0.3 m out from the wall.
  const float post_h = bar_rest.y - bottom.y + 1.6f;
  // Removes the bar's whole offset along out, then drops to the height of bottom. With the
  // defaults the bar at (2.4, 3.3, 1.15) gives the foot (2.4, 0, 0), the point the posts and steps
  // are measured from.
  const eng::Vector3 wall_foot = bar_rest - o * glm::dot(bar_rest, o) - UPV * (bar_rest.y - bottom.y);
  for (float sx : {-1.0f, 1.0f}) {
    const eng::Vector3 c = wall_foot + r * (sx * 0.9f) + o * 0.3f + UPV * (post_h * 0.5f);
    WorldKit::solid_box(this, eng::Vector3(0.2f, post_h, 0.2f), eng::Transform3D(f, c), C_WOOD_DARK, WorldKit::OUTLINE_PROP);
    const eng::Vector3 arm_from = c + UPV * (post_h * 0.5f - 0.1f);
    const eng::Vector3 arm_to = bar_rest + UPV * 1.6f + r * (sx * 0.9f);
    WorldKit::stick(this, arm_from, arm_to, 0.06f, C_WOOD_DARK, WorldKit::OUTLINE_PROP);
  }
  const eng::Vector3 beam_c = bar_rest + UPV * 1.6f;
  WorldKit::stick(this, beam_c - r * 0.95f, beam_c + r * 0.95f, 0.07f, C_WOOD_DARK, WorldKit::OUTLINE_PROP);
  _chain = eng::Handle<eng::MeshInstance3D>(unit_stick(this, 0.025f, C_IRON));

  // The weight and its bar.
  auto* weight_node = make_child<eng::Node3D>("Weight");
  weight_node->set_basis(f);
  Hold* bar_hold = make_hold(weight_node, this, 1, cyl(0.05f, 1.3f),
                             eng::Transform3D(WorldKit::basis_y_to(eng::Vector3(1.0f, 0.0f, 0.0f)), eng::Vector3(0.0f)),
                             Hold::Kind::BEAM, false);
  bar_hold->set_meta("hint", eng::Variant(std::string(HINT_BAR)));
  WorldKit::add_mesh(bar_hold, WorldKit::cylinder(0.05f, 1.3f, 10), eng::Transform3D(), C_BAR, WorldKit::OUTLINE_HOLD);
  WorldKit::add_mesh(weight_node, WorldKit::sphere(0.34f, 14, 8), eng::Transform3D(eng::Vector3(0.0f, 0.86f, 0.0f)), C_IRON,
                     WorldKit::OUTLINE_PROP);
  WorldKit::stick(weight_node, eng::Vector3(0.0f, 0.0f, 0.0f), eng::Vector3(0.0f, 0.6f, 0.0f), 0.03f, C_IRON);
  WorldKit::add_mesh(weight_node, WorldKit::cylinder(0.06f, 0.14f, 8), eng::Transform3D(eng::Vector3(0.0f, 1.25f, 0.0f)),
                     C_IRON);
  WorldKit::label(weight_node, "80 кг", eng::Transform3D(eng::Vector3(0.0f, 0.86f, 0.35f)), 40.0f,
                  eng::Color(0.95f, 0.92f, 0.85f, 1.0f));
  _weight = eng::Handle<eng::Node3D>(weight_node);
  _bar = eng::Handle<Hold>(bar_hold);

  // The stand: three solid steps rising toward the bar.
  struct Step {
    float at, width, height;
  };
  // The steps touch along right: they cover 1.15 to 2.15, 2.15 to 2.65 and 2.65 to 3.15 m from the
  // foot, each 0.4 m lower than the one before. The highest leaves 2.1 m up to the default resting
  // bar.
  const Step steps[3] = {{1.65f, 1.0f, 1.2f}, {2.4f, 0.5f, 0.8f}, {2.9f, 0.5f, 0.4f}};
  for (const Step& st : steps) {
    const eng::Vector3 c = wall_foot + r * st.at + o * 0.65f + UPV * (st.height * 0.5f);
    WorldKit::solid_box(this, eng::Vector3(st.width, st.height, 1.3f), eng::Transform3D(f, c), C_WOOD,
                        WorldKit::OUTLINE_PROP);
  }

  _loop = eng::Handle<eng::AudioPlayer3D>(Sfx::loop(this, "pulley", drum, -40.0f, 26.0f));
  // The car, the drum and the weight move as one each; the rails, pulley, arms and stand stand still.
  WorldKit::merge_meshes(_car.get());
  WorldKit::merge_meshes(drum_node);
  WorldKit::merge_meshes(weight_node);
  // The cable and chain are named here because _place reshapes them every tick, unlike the other
  // meshes held directly by the lift.
  WorldKit::fix_meshes(this, {_cable.get(), _chain.get()});
  // _place does nothing until this is set, so state applied earlier is merely stored and first
  // shown by the call below.
  _built = true;
  _place();
}

void CounterweightLift::_place() {
  if (!_built) return;
  const float k = ease(_u);
  const float len = length();
  const eng::Vector3 floor = platform_point();
  if (MechBody* b = _car.get()) b->set_position(floor);
  const eng::Vector3 wp = weight_point();
  if (eng::Node3D* wn = _weight.get()) wn->set_position(wp);
  const eng::Basis f = _frame();
  // Turns the drum about the out axis by travelled distance over 0.34, the size its cylinder was
  // built with; change both together. A full 16 m is about 47 radians, or 7.5 turns.
  if (eng::Node3D* dn = _drum.get()) dn->set_basis(eng::Basis(f.z(), -k * len / 0.34f) * f);
  const eng::Vector3 pulley = top + UPV * 2.85f - f.z() * (car_size.y * 0.5f + 0.1f);
  // The cable's lower end rides 2.2 m above the floor and the pulley sits 2.85 m above top, so
  // 0.65 m of cable remains even at full height.
  if (eng::MeshInstance3D* c = _cable.get()) place_stick(c, floor + UPV * 2.2f - f.z() * (car_size.y * 0.5f + 0.1f), pulley);
  if (eng::MeshInstance3D* ch = _chain.get()) place_stick(ch, bar_rest + UPV * 1.6f, wp + UPV * 1.25f);
}

// --- the tick ---------------------------------------------------------------------------------

void CounterweightLift::_say(const std::vector<Climber*>& to, std::string_view text) const {
  if (any_here(to)) event(text, SAY_TIME);
}

void CounterweightLift::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  hang_units = load_units(1);
  ride_units = load_units(0);
  // With 1 unit on the bar, 1 on the platform passes (1.8 >= 1) but 2 do not (1.8 < 2); a second
  // unit on the bar gives 2.8 and lifts them.
  const bool strong = hang_units >= NEED && hang_units + SPARE >= ride_units;

  // The weight follows the bar's load.
  const float target = hang_units <= 0.3f ? 0.0f : (strong ? 1.0f : 0.3f);
  if (target > _w)
    _w = std::min(_w + 2.6f * fdt, target);
  else
    _w = std::max(_w - 1.6f * fdt, target);
  // From rest the weight needs about 0.35 s at 2.6 per second to pass 0.9, which delays the start.
  // Losing strength stops the pull at once, even while the weight is still low.
  const bool pulling = strong && _w > 0.9f;

  // The hint is given once per attempt. It arms again only when the bar drops below 0.2, under the
  // 0.3 that triggers it, so a load wavering around one threshold cannot repeat it.
  if (hang_units > 0.3f && !strong && ride_units > 0.3f && !_said_short) {
    _said_short = true;
    _say(loaders(), SAY_SHORT);
  }
  if (hang_units < 0.2f) _said_short = false;

  const float len = length();
  _moving = false;
  if (pulling && _u < 1.0f) {
    if (phase != UP) _start_rise();
    _u = std::min(_u + speed / len * fdt, 1.0f);
    // Recorded on every rising tick and before _arrive, so whoever took part in any stretch of the
    // trip counts, including the last tick.
    _trip_hang.add(loaders(1));
    _trip_ride.add(loaders(0));
    _moving = true;
    if (_u >= 1.0f) _arrive();
  } else {
    switch (phase) {
      case UP:
        // Reached when _u is already 1 while the phase is still UP, a pair that net_apply can
        // store.
        if (_u >= 1.0f) {
          _arrive();
        } else {
          phase = HOLD;
          _t = 0.0f;
          sfx("ratchet", -4.0f, 1.1f, to_global(platform_point()));
        }
        break;
      case HOLD:
        _t += fdt;
        if (_t > HOLD_TIME) phase = DOWN;
        break;
      case TOP:
        // Any rider or a pull restarts the wait, so the platform leaves only after 2.5 s without
        // either.
        if (ride_units > 0.3f || pulling)
          _t = 0.0f;
        else
          _t += fdt;
        if (_t > HOLD_TIME) phase = DOWN;
        break;
      case DOWN:
        _u -= down_speed / len * fdt;
        _moving = true;
        if (_u <= 0.0f) {
          _u = 0.0f;
          phase = BOTTOM;
          // A trip that sank back to the bottom earns nothing; its climbers must not carry over
          // into the next rise.
          _trip_hang.clear();
          _trip_ride.clear();
          sfx("clank", -4.0f, 0.9f, to_global(platform_point()));
        }
        break;
      case BOTTOM:
        break;
    }
  }

  _loop_db = _moving ? -6.0f : -40.0f;
  if (eng::AudioPlayer3D* p = _loop.get()) p->set_volume_db(_loop_db);
  _place();
}

void CounterweightLift::_start_rise() {
  const Phase previous = phase;
  // Resuming from HOLD or DOWN also passes here but returns below, so the start sound and message
  // belong to departures from the bottom and the recorded climbers are kept.
  phase = UP;
  if (previous != BOTTOM) return;
  sfx("ratchet", -3.0f, 0.8f, to_global(drum));
  if (ride_units > 0.3f) {
    sfx("whoosh_up", 0.0f, 1.0f, to_global(platform_point()));
    _say(loaders(), SAY_START);
  }
}

void CounterweightLift::_arrive() {
  phase = TOP;
  _t = 0.0f;
  sfx("clank", -3.0f, 1.1f, to_global(platform_point()));
  // Copied before the sets are cleared, since the message below still needs the riders.
  const std::vector<Climber*> riders = trip_riders();
  if (_trip_ride.empty()) {
    _trip_hang.clear();
    return;
  }
  credit_team(_trip_hang.handles(), "lifts");
  credit_team(_trip_ride.handles(), "rides");
  _say(riders, SAY_TOP);
  _trip_hang.clear();
  _trip_ride.clear();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> CounterweightLift::net_state() const { return {static_cast<float>(phase), _u, _w, _t}; }

void CounterweightLift::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 4);
  if (!r) return;
  const auto p = static_cast<Phase>(r->phase(0, PHASE_COUNT));
  // Must run before the phase is overwritten, because afterwards the UP to TOP change could no
  // longer be seen. A lift already at TOP skips it, so repeated arrays do not credit again.
  if (p == TOP && phase == UP) _arrive();
  phase = p;
  _u = r->clamped(1, 0.0f, 1.0f);
  _w = r->clamped(2, 0.0f, 1.0f);
  _t = r->time(3);
  _place();
}

}  // namespace tez
