// A heavy log hung from a pivot on two straps that swings across a path on a fixed sine. A
// climber it touches is shoved away and upwards; the player passes when the log has swung
// aside. It runs on a clock of its own that every peer advances each tick; co-op carries only
// the clock. Nothing of it collides: hits are tested by distance.
//
// The pendulum's own frame: pivot at the origin, swing plane x-y, log axis along z (the builder
// turns it so the log lies along the path). Network state: [clock].
#pragma once

#include "world/mech/hazard_clock.h"
#include "world/mech/hit_cooldowns.h"
#include "world/mech/mechanism.h"

namespace tez {

class LogPendulum : public Mechanism {
 public:
  // How far beyond each end of the log (m) a climber can still be hit.
  static constexpr float END_MARGIN = 0.22f;
  static constexpr eng::Color C_LOG{0.5f, 0.33f, 0.2f, 1.0f};
  static constexpr eng::Color C_LOG_END{0.82f, 0.64f, 0.42f, 1.0f};
  static constexpr eng::Color C_IRON{0.36f, 0.36f, 0.42f, 1.0f};
  // Seconds before the same climber can be hit again.
  static constexpr float HIT_COOLDOWN = 0.9f;
  // Climbers farther than this (m) from the log centre are not tested.
  static constexpr float TEST_RANGE = 3.0f;

  explicit LogPendulum(std::string name = "LogPendulum");
  ~LogPendulum() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Pivot to the log's axis (m).
  float rope_length = 2.6f;
  float log_length = 1.7f;
  float log_radius = 0.3f;
  // Swing amplitude (rad).
  float amplitude = 0.65f;
  // Phase of the swing (rad); the builder staggers neighbouring logs by it.
  float phase_shift = 0.0f;
  // Swing period (s); 0 or less: the natural period of a simple pendulum of rope_length.
  float period = 0.0f;

  // --- state ------------------------------------------------------------------------------
  HazardClock clock;

  // Angular frequency (rad/s), fixed when built.
  double omega() const { return _omega; }
  // The swing angle: amplitude * sin(clock * omega + phase_shift); positive moves the log to +x.
  float angle() const;
  // The log centre in world space.
  eng::Vector3 log_center() const;
  // The log centre's world velocity.
  eng::Vector3 log_velocity() const;
  // The shove (m/s) a climber whose body is at a world point gets from the log now: along the
  // log's horizontal motion, or out to the climber's own side of the swing plane near a
  // turning point; always 3.4 m/s upwards.
  eng::Vector3 shove_for(const eng::Vector3& at) const;
  // The child at the pivot that carries the log.
  eng::Node3D* arm() const { return _arm.get(); }
  // Seconds of cooldown left for a climber, or none.
  const double* cooldown_of(const Climber* climber) { return _cooldowns.find(climber); }

  // --- network state ----------------------------------------------------------------------
  std::string_view net_type() const override { return "log_pendulum"; }
  std::vector<float> net_state() const override { return {clock.sent()}; }
  // The clock sync rule, then the arm is posed at once.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _pose();
  void _compute_omega();
  void _test(Climber& climber, float dt, const eng::Vector3& c0, const eng::Vector3& axis);

  double _omega = 0.0;
  float _whoosh = 0.0f;
  HitCooldowns _cooldowns;
  eng::Handle<eng::Node3D> _arm;
};

}  // namespace tez
