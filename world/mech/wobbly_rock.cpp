/*
 * Runs a loose rock through a cycle of phases driven by the mechanism tick: a load starts the
 * wobble, which leads to the slide, the fall, a pause and the regrowth. The timer _t is shared by
 * the phases and restarts at most changes of phase, so its meaning depends on the current one.
 * Climbers gathered during the wobble are credited when the rock falls. A client runs the same
 * cycle and is only nudged towards the host's phase.
 */
#include "world/mech/wobbly_rock.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/core/pcg32.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 DOWN(0.0f, -1.0f, 0.0f);
constexpr const char* HINT = "Камень шатается! Скорее перехватись на надёжный зацеп";

}  // namespace

WobblyRock::WobblyRock(std::string name) : Mechanism(std::move(name)) {}

WobblyRock::~WobblyRock() = default;

void WobblyRock::_ready() {
  // The centre sits 0.55 of the radius out of the wall, so part of the rock is sunk in it: at size
  // 0.17 the centre is 0.0935 m out and the back 0.0765 m deep.
  _rest = eng::Vector3(0.0f, 0.0f, 0.55f * size);
  auto* rock = make_child<eng::Node3D>("Rock");
  rock->set_position(_rest);
  _rock = eng::Handle<eng::Node3D>(rock);
  Hold* hold = make_hold(rock, this, 0, eng::Shape::sphere(size), eng::Transform3D(), Hold::Kind::KNOB, false);
  hold->set_meta("hint", eng::Variant(std::string(HINT)));
  _hold = eng::Handle<Hold>(hold);
  WorldKit::add_mesh(rock, WorldKit::faceted(*WorldKit::sphere(1.05f * size, 7, 4)),
                     eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.15f, 0.9f, 1.0f)), eng::Vector3(0.0f)),
                     color, WorldKit::OUTLINE_HOLD);
  // Three cracks on the wall around it.
  auto crack = WorldKit::box(eng::Vector3(0.018f, 1.3f * size, 0.008f));
  // Each crack box is long in y and turned by a; b, a quarter turn further, is the direction its
  // long side then points in. Placing it along b makes the three cracks radiate from the rock, 120
  // degrees apart.
  for (int k = 0; k < 3; ++k) {
    const float a = static_cast<float>(k) * static_cast<float>(eng::kTau) / 3.0f + 0.4f;
    const float b = a + static_cast<float>(eng::kPi) * 0.5f;
    WorldKit::add_mesh(this, crack,
                       eng::Transform3D(eng::Basis(eng::Vector3(0.0f, 0.0f, 1.0f), a),
                                        eng::Vector3(std::cos(b), std::sin(b), 0.0f) * 1.35f * size),
                       eng::Color(0.25f, 0.2f, 0.18f), 0.0f, false);
  }
  // The dust heap under it.
  WorldKit::add_mesh(this, WorldKit::sphere(0.5f * size, 6, 3),
                     eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.4f, 0.35f, 0.6f)),
                                      eng::Vector3(0.0f, -1.7f * size, 0.03f)),
                     eng::Color(0.82f, 0.76f, 0.66f), 0.0f, false);
}

// Replaces the whole transform, so successive poses start from rest and do not add up.
void WobblyRock::_pose(const eng::Vector3& euler, const eng::Vector3& position) {
  if (eng::Node3D* r = _rock.get()) r->set_transform(eng::Transform3D(eng::Basis::from_euler(euler), position));
}

void WobblyRock::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  switch (phase) {
    case IDLE:
      if (!current_loads().empty()) _start_wobble();
      break;
    case WOBBLE:
      _wobble(fdt);
      break;
    case SLIDE: {
      _t += fdt;
      const float k = eng::clamp(_t / SLIDE_TIME, 0.0f, 1.0f);
      // The slide starts 0.03 m out, where the wobble's push ends at k = 1, and finishes 0.21 m
      // out and 0.04 m down.
      _pose(eng::Vector3(0.3f * k, 0.1f, 0.2f * k), _rest + eng::Vector3(0.0f, -0.04f * k, 0.03f + 0.18f * k));
      if (k >= 1.0f) fall();
      break;
    }
    case GONE:
      _t += fdt;
      if (_t >= respawn_time) {
        phase = REGROW;
        _t = 0.0f;
        if (eng::Node3D* r = _rock.get()) {
          r->set_transform(eng::Transform3D(eng::Basis::from_scale(eng::Vector3(0.05f)), _rest));
          r->show();
        }
      }
      break;
    case REGROW: {
      _t += fdt;
      // The lower bound matches the 5% scale set on leaving GONE and keeps the scale off zero. The
      // hold comes back only at full size.
      const float k = eng::clamp(_t / REGROW_TIME, 0.05f, 1.0f);
      if (eng::Node3D* r = _rock.get()) r->set_scale(eng::Vector3(k));
      if (k >= 1.0f) {
        set_hold_enabled(_hold.get(), true);
        phase = IDLE;
      }
      break;
    }
  }
}

void WobblyRock::_start_wobble() {
  phase = WOBBLE;
  _t = 0.0f;
  // Starting at 1 keeps the crowd message for two climbers or more.
  _crowd_said = 1;
  _riders.clear();
  _riders.add(loaders());
  _player_on = loaded_by_player() != nullptr;
  sfx("rock_grind", -3.0f);
  dust(to_global(_rest - eng::Vector3(0.0f, size, 0.0f)), 2, 0.05f);
  if (_player_on) event("Камень шатается!", 1.2f);
}

void WobblyRock::_wobble(float dt) {
  crowd_now = crowd();
  // The crowd speeds up the clock instead of shortening wobble_time: at a rate of 2, a wobble_time
  // of 0.9 is used up in 0.45 real seconds.
  _t += dt * crowd_rate(crowd_now);
  const std::vector<Climber*> now = loaders();
  _riders.add(now);
  // Only a new largest crowd is announced, so going from three climbers to two and back to three
  // says nothing more.
  if (crowd_now > _crowd_said && crowd_now >= 2) {
    _crowd_said = crowd_now;
    if (any_here(now))
      event(eng::fmt("Камень не держит %s!", CROWD_NUM[static_cast<std::size_t>(crowd_now)]), 1.6f);
  }
  // A wobble_time of zero or less would break the division; it counts as fully wobbled instead.
  const float k = wobble_time > 0.0f ? _t / wobble_time : 1.0f;
  const eng::Vector3 shake(std::sin(31.0f * _t), std::sin(27.0f * _t + 1.0f), std::sin(37.0f * _t));
  _pose(shake * (0.05f + 0.1f * k), _rest + eng::Vector3(0.0f, 0.0f, 0.03f * k));
  _puff_t -= dt;
  if (_puff_t <= 0.0f) {
    _puff_t = PUFF_INTERVAL;
    eng::Pcg32& rng = eng::Pcg32::cosmetic();
    dust(to_global(_rest + eng::Vector3(rng.randf_range(-1.0f, 1.0f) * size, -0.8f * size, 0.0f)), 1, 0.04f);
  }
  // Loads are not consulted here, so letting go does not stop a wobble that has begun.
  if (_t >= wobble_time) {
    phase = SLIDE;
    _t = 0.0f;
    sfx("rock_grind", 0.0f, 0.8f);
    dust(to_global(_rest), 5, 0.07f);
  }
}

void WobblyRock::fall() {
  // The credit has to come before the clear, which empties the set it reads.
  credit_team(_riders.handles(), "rocks");
  _riders.clear();
  crowd_now = 0;
  phase = GONE;
  _t = 0.0f;
  set_hold_enabled(_hold.get(), false);
  eng::Node3D* r = _rock.get();
  const eng::Vector3 where = r ? r->global_position() : to_global(_rest);
  if (r) {
    const eng::Vector3 out = glm::normalize(global_transform().basis.z());
    eng::Pcg32& rng = eng::Pcg32::cosmetic();
    const eng::Vector3 spin(rng.randf_range(-6.0f, 6.0f), rng.randf_range(-3.0f, 3.0f), rng.randf_range(-6.0f, 6.0f));
    spawn_debris(r, eng::Shape::sphere(size), eng::Transform3D(), out * 1.3f + DOWN * 0.5f, spin);
  }
  sfx("rock_fall", -1.0f);
  dust(where, 6, 0.08f);
  if (_player_on) event("Камень выпал из стены!", 1.6f);
  _player_on = false;
  if (r) r->hide();
}

std::vector<float> WobblyRock::net_state() const { return {static_cast<float>(phase), _t}; }

void WobblyRock::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 2);
  if (!r) return;
  const auto p = static_cast<Phase>(r->phase(0, PHASE_COUNT));
  const float t = r->time(1);
  // fall() leaves us in GONE with _t at 0, so the last line of this method can then take the
  // host's time if the host is in GONE as well.
  if ((p == GONE || p == REGROW) && (phase == IDLE || phase == WOBBLE || phase == SLIDE)) {
    fall();
  } else if ((p == WOBBLE || p == SLIDE) && phase == IDLE) {
    phase = WOBBLE;
    // For a sliding host the wobble starts at its end, so the next _wobble call moves on to SLIDE
    // by the usual path.
    _t = p == WOBBLE ? t : wobble_time;
  }
  if (p == phase && (p == WOBBLE || p == GONE)) _t = t;
}

}  // namespace tez
