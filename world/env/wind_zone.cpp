/*
 * Runs a timed calm, warning, gust and fade cycle and turns its level into a wind vector at a
 * point. _ready seeds the generator from the zone's position; step then advances the timer,
 * changes phase through _enter_phase and eases level toward the phase's target. wind_at scales
 * dir_at by that level. net_apply uses the same _enter_phase, so a received phase change warns and
 * counts like a local one. The pause flag and gust count are shared by all zones.
 */
#include "world/env/wind_zone.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "ui/i_hud.h"
#include "world/mech/mechanism.h"
#include "world/mech/net_state_reader.h"

namespace tez {

namespace {

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);
const eng::Vector3 PLUS_X(1.0f, 0.0f, 0.0f);
// Within this horizontal distance (squared, m²) of a ring's axis the wind blows along +x.
constexpr float AXIS_SQ = 0.01f;

}  // namespace

WindZone::WindZone(std::string name) : EnvZone(std::move(name)) {
  // Co-op finds the zones with the mechanisms; a wind zone is not itself a mechanism.
  add_to_group("mechanisms");
  set_physics_process(true);
}

WindZone::~WindZone() = default;

std::uint64_t WindZone::seed_for(const eng::Vector3& p) {
  // In double, so the sum is the same on every peer for the same float position.
  return eng::Pcg32::whole_seed(std::fabs(static_cast<double>(p.x)) * 131.0 +
                                std::fabs(static_cast<double>(p.z)) * 17.0 + static_cast<double>(p.y) * 7.0);
}

// A ring tests points against center and its world height band, not against the node's transform.
// Moving the returned node therefore changes its seed and net_home but not where the wind blows.
std::unique_ptr<WindZone> WindZone::summit_ring(std::string name, const eng::Vector3& centre, float y_min, float y_max,
                                                float r_max) {
  auto zone = std::make_unique<WindZone>(std::move(name));
  zone->shape = RING;
  zone->center = centre;
  zone->y_min = y_min;
  zone->y_max = y_max;
  zone->r_max = r_max;
  zone->strength = 11.0f;
  zone->ground_push = false;
  zone->calm_min = 5.0f;
  zone->calm_max = 8.0f;
  return zone;
}

void WindZone::_ready() {
  _rng.seed(seed_for(global_position()));
  phase = CALM;
  timer = 0.0f;
  duration = _rng.randf_range(FIRST_CALM_MIN, FIRST_CALM_MAX);
  level = breeze;
}

bool WindZone::contains(const eng::Vector3& p) const {
  if (shape != RING) return EnvZone::contains(p);
  if (p.y < y_min || p.y > y_max) return false;
  const float dx = p.x - center.x;
  const float dz = p.z - center.z;
  return dx * dx + dz * dz <= r_max * r_max;
}

eng::Vector3 WindZone::dir_at(const eng::Vector3& p) const {
  if (shape != RING) return Mechanism::unit_or(dir, PLUS_X);
  const eng::Vector3 r(p.x - center.x, 0.0f, p.z - center.z);
  if (glm::dot(r, r) < AXIS_SQ) return PLUS_X;
  const eng::Vector3 n = glm::normalize(r);
  return Mechanism::unit_or(glm::cross(UP, n) * spin + n * outward, PLUS_X);
}

eng::Vector3 WindZone::wind_at(const eng::Vector3& p) const {
  if (level <= STILL_LEVEL) return eng::Vector3(0.0f);
  const double wave = 7.3 * clock + 0.7 * static_cast<double>(p.x) + 0.5 * static_cast<double>(p.z);
  // The factor runs from 0.72 to 1, so strength is the peak and not the mean: at 15 m/s and level
  // 1 the wind swings between 10.8 and 15.
  const float flutter = 0.86f + 0.14f * static_cast<float>(std::sin(wave));
  return dir_at(p) * (strength * level * flutter);
}

Climber* WindZone::_local_climber() const {
  Climber* c = _climber.get();
  return c && c->is_inside_tree() ? c : nullptr;
}

bool WindZone::player_inside() const {
  const Climber* c = _local_climber();
  return c && is_inside_tree() && contains(c->global_position());
}

void WindZone::_physics_process(double dt) { step(dt); }

void WindZone::step(double dt) {
  clock += dt;
  if (!_local_climber() && is_inside_tree())
    _climber = eng::Handle<Climber>(dynamic_cast<Climber*>(tree()->first_node_in_group("local_climber")));
  const float fdt = static_cast<float>(dt);
  if (paused) {
    // Resetting the cycle on every paused tick means that a full calm of calm_min seconds follows
    // the release, before the next warning. The level sinks to 0 here, below the usual breeze.
    phase = CALM;
    timer = 0.0f;
    duration = calm_min;
    level = eng::move_toward(level, 0.0f, PAUSE_RATE * fdt);
    return;
  }
  timer += fdt;
  float target = breeze;
  switch (phase) {
    case CALM:
      if (timer >= duration) _enter_phase(WARN, warn_time);
      break;
    case WARN:
      // The floor of 0.01 avoids dividing by zero when warn_time is 0. With the defaults, 0.65 s
      // into a 1.3 s warning the target is 0.06 + 0.19 * 0.5 = 0.155.
      target = breeze + (WARN_LEVEL - breeze) * eng::clamp01(timer / std::max(duration, 0.01f));
      if (timer >= duration) _enter_phase(GUST, _rng.randf_range(gust_min, gust_max));
      break;
    case GUST:
      target = 1.0f;
      if (timer >= duration) _enter_phase(FADE, FADE_TIME);
      break;
    case FADE:
      if (timer >= duration) _enter_phase(CALM, _rng.randf_range(calm_min, calm_max));
      break;
  }
  const float rate = phase == GUST ? GUST_RATE : EASE_RATE;
  level = eng::move_toward(level, target, rate * fdt);
}

void WindZone::_enter_phase(Phase p, float seconds) {
  phase = p;
  timer = 0.0f;
  duration = seconds;
  // The phase is already set here, so an absent climber skips just the toast and the count. The
  // test also guarantees that the climber and tree() used below exist.
  if (!player_inside()) return;
  const Climber* c = _local_climber();
  if (!ground_push && c->grounded) return;
  if (p == WARN)
    tree()->broadcast<IHud>("hud", [](IHud& hud) { hud.show_event(WARNING, WARNING_TIME); });
  else if (p == GUST)
    ++gusts;
}

std::vector<float> WindZone::net_state() const { return {static_cast<float>(phase), level, timer, duration}; }

void WindZone::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 4);
  if (!r) return;
  // The phase number is truncated, then kept to the four phases.
  const auto p = static_cast<Phase>(static_cast<int>(r->clamped(0, 0.0f, static_cast<float>(PHASE_COUNT - 1))));
  const float seconds = r->time(3);
  // Entering only on a change keeps repeated states from showing the toast or counting the gust
  // again. It must come before the assignments below, because _enter_phase resets timer to 0.
  if (p != phase) _enter_phase(p, seconds);
  level = r->clamped(1, 0.0f, 1.0f);
  timer = r->time(2);
  duration = seconds;
}

}  // namespace tez
