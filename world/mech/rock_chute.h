// Rockfall lanes down a wall onto a ledge. Each lane repeats a fixed cycle on the chute's own
// clock: quiet, a warning (grinding, trickling dust, a message), then three rocks falling one
// after another. A climber a rock touches is shoved off the ledge. Every peer advances the same
// clock, so every peer sees the same falls; co-op carries only the clock. Rocks hit climbers by
// distance; nothing of the chute collides. Network state: [clock].
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "world/mech/hazard_clock.h"
#include "world/mech/hit_cooldowns.h"
#include "world/mech/mechanism.h"

namespace tez {

class RockChute : public Mechanism {
 public:
  // Rocks per lane.
  static constexpr int ROCKS = 3;
  static constexpr eng::Color C_ROCK{0.5f, 0.46f, 0.46f, 1.0f};
  // Seconds of the chute's clock before the same climber can be hit again.
  static constexpr double HIT_COOLDOWN = 1.0;
  // A local climber closer than this (m) to a lane's middle is warned.
  static constexpr float WARN_RANGE = 9.0f;

  // One rockfall lane; points are world points.
  struct Lane {
    eng::Vector3 top{0.0f};
    eng::Vector3 bottom{0.0f};
    // Shift of the lane's cycle (s).
    double offset = 0.0;
    // Unit direction the rocks scatter along.
    eng::Vector3 side{1.0f, 0.0f, 0.0f};
    // The warning of the current cycle was given.
    bool warned = false;
    float dust_timer = 0.0f;
    std::array<eng::Handle<eng::MeshInstance3D>, ROCKS> rocks;
  };

  explicit RockChute(std::string name = "RockChute");
  ~RockChute() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Length of one lane cycle (s).
  float period = 5.4f;
  // Warning before the fall (s).
  float warn_time = 1.1f;
  // Fall part of the cycle (s), from the first rock's start to the last rock's end.
  float fall_time = 1.5f;
  // Delay from one rock to the next (s).
  float stagger = 0.26f;
  // Radius of the first rock (m); each further rock is 14 % of it smaller.
  float rock_radius = 0.36f;
  // Largest sideways offset of a rock's path (m).
  float spread = 0.4f;
  // Direction in which hit climbers are shoved (the wall's outward normal).
  eng::Vector3 out_dir{0.0f, 0.0f, 1.0f};

  // --- state ------------------------------------------------------------------------------
  HazardClock clock;

  // Appends a lane from world point top to bottom, its cycle shifted by offset seconds, rocks
  // scattered along side; makes its three hidden rocks. Call once the chute is in the scene.
  void add_lane(const eng::Vector3& top, const eng::Vector3& bottom, double offset, const eng::Vector3& side);
  const std::vector<Lane>& lanes() const { return _lanes; }

  // (clock - offset of lane i) modulo period, in [0, period), negative clocks included.
  double lane_clock(std::size_t i) const;
  // The cycle number of lane i: a floor, so correct for negative lane times.
  std::int64_t lane_cycle(std::size_t i) const;
  bool is_warning(std::size_t i) const;
  bool is_falling(std::size_t i) const;
  // Where rock k of lane i is now, or none while it is not in flight.
  std::optional<eng::Vector3> rock_pos(std::size_t i, int k) const;
  // The radius of rock k.
  float rock_size(int k) const { return rock_radius * (1.0f - 0.14f * static_cast<float>(k)); }
  // The clock time until which a climber cannot be hit, or none.
  const double* cooldown_of(const Climber* climber) { return _cooldowns.find(climber); }

  // --- network state ----------------------------------------------------------------------
  std::string_view net_type() const override { return "rock_chute"; }
  std::vector<float> net_state() const override { return {clock.sent()}; }
  // The clock sync rule; the rocks follow in the next tick.
  void net_apply(std::span<const float> state) override;

 protected:
  void _mech_process(double dt) override;

 private:
  void _warn_players(const Lane& lane);
  void _hit_test(std::span<Climber* const> targets, const eng::Vector3& p, float radius);

  std::vector<Lane> _lanes;
  HitCooldowns _cooldowns;
};

}  // namespace tez
