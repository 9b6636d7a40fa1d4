/*
 * Swings a log on a pure sine of the hazard clock: angle, position and velocity are recomputed
 * from the clock on demand, so no motion state is integrated or stored. Each tick advances the
 * clock, poses the arm, then tests climbers by their distance to the log's axis and shoves those
 * it touches. The arm only shows the swing; hits use the computed centre, not the arm's transform.
 * The frequency is fixed on entering the scene, before the first pose.
 */
#include "world/mech/log_pendulum.h"

#include <cmath>

#include "core/i_juice.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "player/climber.h"
#include "world/mech/climber_hits.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 Z_AXIS(0.0f, 0.0f, 1.0f);
constexpr const char* REASON = "Бревно-маятник сбило! Проходи, когда оно ушло в сторону";

eng::Transform3D along_z(const eng::Vector3& at) {
  return eng::Transform3D(Mechanism::lying_along_z(), at);
}

}  // namespace

LogPendulum::LogPendulum(std::string name) : Mechanism(std::move(name)) {}

LogPendulum::~LogPendulum() = default;

void LogPendulum::_compute_omega() {
  if (period > 0.0f) {
    _omega = eng::kTau / static_cast<double>(period);
  } else if (rope_length > 0.0f) {
    _omega = std::sqrt(9.8 / static_cast<double>(rope_length));
  } else {
    eng::Log::warning("LogPendulum: rope_length %.2f and no period; the log stands still", rope_length);
    _omega = 0.0;
  }
}

void LogPendulum::_ready() {
  _compute_omega();
  const eng::Color iron = C_IRON;
  // The pivot bar hangs on the mechanism itself and stays still; what goes under the arm is
  // modelled at angle 0 and turns with it.
  WorldKit::add_mesh(this, WorldKit::cylinder(0.05f, log_length + 0.3f, 8), along_z(eng::Vector3(0.0f)), iron);
  auto* arm = make_child<eng::Node3D>("Arm");
  _arm = eng::Handle<eng::Node3D>(arm);
  const eng::Vector3 centre(0.0f, -rope_length, 0.0f);
  WorldKit::add_mesh(arm, WorldKit::faceted(*WorldKit::cylinder(log_radius, log_length, 10)), along_z(centre), C_LOG,
                     WorldKit::OUTLINE_PROP);
  const float zs = log_length * 0.5f - 0.22f;
  for (float side : {-1.0f, 1.0f}) {
    const float z = side * zs;
    WorldKit::stick(arm, eng::Vector3(0.0f, -0.08f, z), eng::Vector3(0.0f, -rope_length + log_radius, z), 0.03f, iron,
                    0.0f, 5);
    WorldKit::add_mesh(arm, WorldKit::cylinder(log_radius + 0.02f, 0.06f, 10), along_z(centre + Z_AXIS * z), iron);
    WorldKit::add_mesh(arm, WorldKit::cylinder(log_radius * 0.85f, 0.02f, 10),
                       along_z(centre + Z_AXIS * (side * (log_length * 0.5f + 0.005f))), C_LOG_END, 0.0f, false);
  }
  _pose();
}

float LogPendulum::angle() const {
  return amplitude * static_cast<float>(std::sin(clock.time * _omega + static_cast<double>(phase_shift)));
}

eng::Vector3 LogPendulum::log_center() const {
  const float th = angle();
  return global_transform().xform(eng::Vector3(std::sin(th) * rope_length, -std::cos(th) * rope_length, 0.0f));
}

// The derivative of the centre's path: angular speed times rope length along the tangent (cos th,
// sin th). The basis is orthonormalized, so a scaled node does not scale the speed. Defaults peak
// at 0.65 * 1.94 * 2.6, about 3.3 m/s, at the lowest point.
eng::Vector3 LogPendulum::log_velocity() const {
  const float th = angle();
  const float speed = amplitude * static_cast<float>(_omega) *
                      static_cast<float>(std::cos(clock.time * _omega + static_cast<double>(phase_shift))) *
                      rope_length;
  const eng::Basis rot = global_transform().basis.orthonormalized();
  return rot.xform(eng::Vector3(std::cos(th), std::sin(th), 0.0f) * speed);
}

eng::Vector3 LogPendulum::shove_for(const eng::Vector3& at) const {
  const eng::Vector3 lv = log_velocity();
  eng::Vector3 push(lv.x, 0.0f, lv.z);
  if (glm::length(push) < 1.0f) {
    eng::Vector3 x = global_transform().basis.x();
    x = glm::length(x) > 1e-6f ? glm::normalize(x) : eng::Vector3(1.0f, 0.0f, 0.0f);
    // The small offset breaks the tie for a climber exactly in the plane through the pivot, who
    // goes to +x.
    const float side = glm::dot(at - global_position(), x) + 0.001f;
    push = x * (side < 0.0f ? -1.0f : 1.0f);
  }
  // The log's speed counts as at least 2, so the horizontal shove is never under 4.4 m/s, even at
  // a turning point; at the default peak it is about 5.7.
  push = glm::normalize(push) * (std::max(glm::length(lv), 2.0f) + 2.4f);
  return push + eng::Vector3(0.0f, 3.4f, 0.0f);
}

void LogPendulum::_pose() {
  if (eng::Node3D* a = _arm.get()) a->set_transform(eng::Transform3D(eng::Basis(Z_AXIS, angle()), eng::Vector3(0.0f)));
}

void LogPendulum::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  clock.advance(dt);
  _pose();
  // The 0.6 s lock keeps one pass through the lowest point, which lasts several ticks, to a single
  // gust.
  _whoosh -= fdt;
  if (std::fabs(angle()) < 0.08f && _whoosh <= 0.0f) {
    _whoosh = 0.6f;
    sfx("gust", -20.0f, 1.7f, log_center());
  }
  if (!is_inside_tree()) return;
  const eng::Vector3 c0 = log_center();
  eng::Vector3 axis = global_transform().basis.z();
  const float axis_len = glm::length(axis);
  if (axis_len < 1e-6f) return;
  // The axis must have unit length, because _test reads its dot product as metres along the log.
  axis /= axis_len;
  _cooldowns.prune();
  for (Climber* c : ClimberHits::targets(this)) _test(*c, fdt, c0, axis);
}

void LogPendulum::_test(Climber& climber, float dt, const eng::Vector3& c0, const eng::Vector3& axis) {
  // The cooldown runs down before the range check, so it also expires for a climber who has moved
  // away. On the tick it expires the climber is tested again.
  if (double* left = _cooldowns.find(&climber)) {
    *left -= dt;
    if (*left > 0.0) return;
    _cooldowns.erase(&climber);
  }
  const eng::Vector3 pos = climber.global_position();
  if (glm::distance(pos, c0) > TEST_RANGE) return;
  const float half = log_length * 0.5f;
  bool hit = false;
  for (const eng::Vector3& p : ClimberHits::test_points(climber)) {
    // k is the point's place along the log from its centre; the distance to the axis at k is then
    // compared, which makes the log a cylinder lengthened by END_MARGIN at both ends.
    const float k = glm::dot(p - c0, axis);
    if (std::fabs(k) > half + END_MARGIN) continue;
    if (glm::distance(p, c0 + axis * k) < log_radius + ClimberHits::BODY_RADIUS) {
      hit = true;
      break;
    }
  }
  if (!hit) return;
  _cooldowns.set(&climber, HIT_COOLDOWN);
  climber.shove(shove_for(pos), REASON);
  sfx("bump", 0.0f, 0.8f, c0);
  if (IJuice* j = juice()) {
    j->splinters(pos + eng::Vector3(0.0f, 0.2f, 0.0f), 8, eng::Color(0.62f, 0.46f, 0.3f, 1.0f), 1.2f);
    if (is_here(&climber)) j->shake(0.35f, 50);
  }
}

// The clock alone restores the whole swing, provided the peers share the same amplitude, phase and
// frequency.
void LogPendulum::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 1);
  if (!r) return;
  clock.sync(r->clamped(0, -HazardClock::MAX_NET_CLOCK, HazardClock::MAX_NET_CLOCK));
  _pose();
}

}  // namespace tez
