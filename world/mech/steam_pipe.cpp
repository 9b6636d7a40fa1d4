/*
 * Runs one pipe's heat cycle and turns it into glow, steam, sounds and burnt hands. Each tick
 * advances the clock, reads the phase from it, moves heat by that phase's rule, handles a phase
 * change, then repaints the pipe and burns whoever loads it. The phase follows from the clock
 * alone, but heat is built up from tick to tick, so net_apply has to set both. Sounds and jets
 * hang on the change of phase, while burning depends on heat and can outlast the burst.
 */
#include "world/mech/steam_pipe.h"

#include <algorithm>
#include <cmath>

#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/core/pcg32.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

// Russian hint attached to the hold: hang on while the pipe is cold, and move over to the valve
// when it hisses.
constexpr const char* HINT = "Паровая труба: держись, пока холодная! Шипит — перехватывайся на вентиль";
// Particles a jet keeps alive over one lifetime: under the pipe and at its end.
constexpr int JET_AMOUNT = 28;
constexpr int END_JET_AMOUNT = 16;

}  // namespace

SteamPipe::SteamPipe(std::string name) : Mechanism(std::move(name)) {}

SteamPipe::~SteamPipe() = default;

// The first cast makes the whole sum run in double, like the clock and the bounds in phase_at.
double SteamPipe::period() const {
  return static_cast<double>(cool_time) + warn_time + burst_time + cooling_time;
}

// With the default 7.4 s period, a clock of 10 s and no offset give 2.6 s, which is in COOL.
double SteamPipe::cycle_time() const { return HazardClock::positive_mod(clock.time + offset, period()); }

// The bounds are running sums: 3.4, 4.4 and 6.0 s by default. The comparisons are strict, so a
// time equal to a bound belongs to the next phase, and a warn or burst phase of zero length is
// never returned. Whatever lies past the last bound counts as COOLING.
SteamPipe::Phase SteamPipe::phase_at(double c) const {
  if (c < cool_time) return COOL;
  if (c < static_cast<double>(cool_time) + warn_time) return WARN;
  if (c < static_cast<double>(cool_time) + warn_time + burst_time) return BURST;
  return COOLING;
}

void SteamPipe::_ready() {
  const eng::Vector3 axis(0.0f, 0.0f, standoff);
  Hold* hold = make_hold(this, this, 0, cyl(radius, length), eng::Transform3D(lying_along_x(), axis), Hold::Kind::BEAM,
                         true);
  hold->grip_multiplier = 0.85f;
  hold->set_meta("hint", eng::Variant(std::string(HINT)));
  _hold = eng::Handle<Hold>(hold);
  _material = Toon::unique(C_IRON, WorldKit::OUTLINE_HOLD, 0.2f, 0.35f);
  _material->set_param("emission_color", EMISSION);
  auto* pipe = WorldKit::add_mesh(hold, WorldKit::cylinder(radius, length, 12), eng::Transform3D(), C_IRON);
  // Puts the private material in place of the one add_mesh chose, so that _look can change this
  // pipe's colour and glow.
  pipe->set_material(_material);
  set_hold_enabled(hold, true);

  // Decoration, no collision.
  for (float side : {-1.0f, 1.0f}) {
    // The end collars are 0.05 m thick and set in by half of that, so their outer faces are flush
    // with the pipe's ends: for 1.6 m they are centred at x = ±0.775.
    WorldKit::add_mesh(this, WorldKit::cylinder(1.45f * radius, 0.05f, 12),
                       eng::Transform3D(lying_along_x(), axis + eng::Vector3(side * (0.5f * length - 0.025f), 0, 0)),
                       C_IRON_DARK, 0.015f);
    const float bx = side * (length - 0.35f) * 0.5f;
    WorldKit::add_mesh(this, WorldKit::box(eng::Vector3(0.05f, 0.05f, standoff)),
                       eng::Transform3D(eng::Vector3(bx, 0.0f, 0.5f * standoff)), C_IRON_DARK, 0.015f);
    WorldKit::add_mesh(this, WorldKit::box(eng::Vector3(0.14f, 0.2f, 0.03f)),
                       eng::Transform3D(eng::Vector3(bx, 0.0f, 0.015f)), C_IRON_DARK, 0.015f);
  }
  for (int i = 0; i < 4; ++i) {
    const float a = static_cast<float>(i) * static_cast<float>(eng::kPi) * 0.5f;
    const eng::Vector3 at = axis + eng::Vector3(-0.5f * length + 0.09f, std::sin(a) * radius * 1.45f,
                                                std::cos(a) * radius * 1.45f);
    WorldKit::add_mesh(this, WorldKit::sphere(0.012f, 6, 3), eng::Transform3D(at), C_BRASS, 0.0f, false);
  }
  const eng::Vector3 nozzle(0.0f, -radius - 0.06f, standoff + 0.02f);
  WorldKit::add_mesh(this, WorldKit::cylinder(0.03f, 0.08f, 8, 0.02f), eng::Transform3D(nozzle), C_BRASS, 0.015f);
  const eng::Vector3 gauge = axis + eng::Vector3(0.25f * length, radius + 0.06f, 0.0f);
  WorldKit::add_mesh(this, WorldKit::cylinder(0.012f, 0.08f, 6), eng::Transform3D(gauge - eng::Vector3(0, 0.03f, 0)),
                     C_BRASS, 0.0f, false);
  WorldKit::add_mesh(this, WorldKit::cylinder(0.05f, 0.025f, 12),
                     eng::Transform3D(lying_along_z(), gauge + eng::Vector3(0, 0.04f, 0)),
                     eng::Color(0.92f, 0.9f, 0.84f), 0.012f);

  // Steam jets.
  const eng::Vector3 under = glm::normalize(eng::Vector3(0.0f, -1.0f, 0.35f));
  _jets[0] = eng::Handle<eng::CpuParticles3D>(
      _make_jet(eng::Vector3(-0.22f * length, nozzle.y - 0.05f, nozzle.z), under, JET_AMOUNT));
  _jets[1] = eng::Handle<eng::CpuParticles3D>(
      _make_jet(eng::Vector3(0.22f * length, nozzle.y - 0.05f, nozzle.z), under, JET_AMOUNT));
  _jets[2] = eng::Handle<eng::CpuParticles3D>(_make_jet(eng::Vector3(0.5f * length - 0.02f, 0.0f, standoff),
                                                        glm::normalize(eng::Vector3(0.3f, 0.4f, 0.6f)), END_JET_AMOUNT));
  // The brackets, rivets, nozzle and gauge never move (the pipe itself glows: its own material).
  WorldKit::merge_meshes(this);
  WorldKit::fix_meshes(this);
  // Paints the cold state now instead of waiting for the first tick. It needs the material made
  // above.
  _look();
}

eng::CpuParticles3D* SteamPipe::_make_jet(const eng::Vector3& at, const eng::Vector3& dir, int amount) {
  auto* jet = make_child<eng::CpuParticles3D>("Steam");
  jet->set_position(at);
  auto material = eng::StandardMaterials::unshaded(eng::Color(0.96f, 0.97f, 1.0f, 1.0f));
  material->blend = eng::Material::Blend::ALPHA;
  // The puffs are translucent; writing depth would let a near one cut out those drawn behind it
  // later.
  material->depth_write = false;
  jet->set_mesh(WorldKit::sphere(0.09f, 6, 3));
  jet->set_material(material);
  jet->set_amount(amount);
  jet->lifetime = 0.9f;
  jet->world_space = true;
  jet->direction = dir;
  jet->spread_degrees = 14.0f;
  jet->initial_velocity_min = 3.0f;
  jet->initial_velocity_max = 4.5f;
  // Gravity points up here: steam shot downwards slows and then drifts upwards.
  jet->gravity = eng::Vector3(0.0f, 1.6f, 0.0f);
  jet->damping_min = 3.0f;
  jet->damping_max = 4.0f;
  jet->scale_min = 0.6f;
  jet->scale_max = 1.0f;
  jet->scale_curve = eng::Curve::line(0.25f, 2.6f);
  jet->color_ramp = eng::ColorRamp({{0.0f, eng::Color(1.0f, 1.0f, 1.0f, 0.85f)}, {1.0f, eng::Color(1.0f, 1.0f, 1.0f, 0.0f)}});
  // The pipe starts in COOL and _enter_phase runs only on a change, so the jets have to be made
  // switched off.
  jet->set_emitting(false);
  return jet;
}

void SteamPipe::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  clock.advance(dt);
  const double c = cycle_time();
  const Phase now = phase_at(c);
  // Heat moves by the phase of this tick's clock, before _enter_phase stores that phase, so look
  // and burning below use the new heat.
  switch (now) {
    case COOL:
      heat = eng::move_toward(heat, 0.0f, 0.6f * fdt);
      break;
    case WARN: {
      const float k = warn_time > 0.0f ? static_cast<float>((c - cool_time) / warn_time) : 1.0f;
      // Warming never lowers heat left from before. It ends near 0.45, below the default burn_heat
      // of 0.55, so the warning itself does not burn.
      heat = std::max(heat, 0.45f * k);
      break;
    }
    case BURST:
      // At 4 per second heat climbs from 0.45 past the default burn_heat in about 0.03 s and is
      // full after about 0.14 s.
      heat = eng::move_toward(heat, 1.0f, 4.0f * fdt);
      break;
    case COOLING:
      // The factor 1.1 brings full heat to zero shortly before the phase ends, after about 1.27 of
      // 1.4 s. Falling from 1 to 0.55 takes about 0.57 s, and during that time the pipe still
      // burns although its burst is over.
      heat = cooling_time > 0.0f ? eng::move_toward(heat, 0.0f, fdt * 1.1f / cooling_time) : 0.0f;
      break;
  }
  if (now != phase) _enter_phase(now);
  _look();
  _burn();
}

// Runs once per change of phase, also when net_apply has moved the clock. Distance decides only
// about the sounds; the jets switch for everybody.
void SteamPipe::_enter_phase(Phase p) {
  phase = p;
  bool near = false;
  // The climbers are looked up through the tree, so outside one nobody counts as near and the
  // change is silent.
  if (is_inside_tree()) {
    const eng::Vector3 here = global_position();
    for (const Climber* c : tree()->members<Climber>("climbers"))
      if (glm::distance(c->global_position(), here) <= HEAR_RANGE) {
        near = true;
        break;
      }
  }
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  switch (p) {
    case WARN:
      if (near) sfx("hiss", -6.0f, rng.randf_range(0.9f, 1.1f));
      break;
    case BURST:
      _set_jets(true);
      if (near) sfx("steam", -2.0f, rng.randf_range(0.92f, 1.05f));
      break;
    case COOLING:
      _set_jets(false);
      break;
    case COOL:
      break;
  }
}

void SteamPipe::_set_jets(bool on) {
  for (const auto& h : _jets)
    if (eng::CpuParticles3D* j = h.get()) j->set_emitting(on);
}

void SteamPipe::_look() {
  // There is no material before _ready, and net_apply also calls this.
  if (!_material) return;
  // The colour turns earlier than the glow: at heat 0.45 the albedo is halfway to C_HOT, while the
  // emission energy is only about 0.63 of its 2.2.
  _material->set_param("emission_energy", eng::smoothstep(0.15f, 1.0f, heat) * 2.2f);
  _material->set_param("albedo", C_IRON.lerp(C_HOT, eng::smoothstep(0.1f, 0.8f, heat)));
}

void SteamPipe::_burn() {
  if (!is_hot()) return;
  const Hold* h = _hold.get();
  for (const LoadReport& r : current_loads()) {
    // The cast gives null for a load whose owner is gone or is not a climber, and such loads are
    // skipped.
    auto* c = dynamic_cast<Climber*>(r.who.get());
    if (c && c->burn_hands_on(h) > 0) sfx("sizzle", -2.0f, 1.0f, r.point);
  }
}

void SteamPipe::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 2);
  if (!r) return;
  // The stored phase is left alone on purpose: the next tick compares it with the new clock and
  // lets _enter_phase switch jets and sounds.
  clock.time = r->clamped(0, -HazardClock::MAX_NET_CLOCK, HazardClock::MAX_NET_CLOCK);
  heat = r->clamped(1, 0.0f, 1.0f);
  _look();
}

}  // namespace tez
