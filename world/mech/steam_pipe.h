// A horizontal iron pipe held off the wall on brackets: a solid hold to hang from and stand on,
// on a fixed heat cycle (cool, a warning hiss while it warms, a burst of steam while it is hot,
// cooling). While hot it burns every hand that grips it. It glows from iron grey to dull red as
// it heats, and jets of steam blow while it bursts. Its cycle runs on a clock of its own that
// every peer advances each tick; co-op carries the clock and the heat.
//
// The pipe's own frame: wall at z = 0, the pipe's axis along x at height 0 and z = standoff.
// Network state: [clock, heat].
#pragma once

#include <array>

#include "engine/render/cpu_particles_3d.h"
#include "world/mech/hazard_clock.h"
#include "world/mech/i_hot_owner.h"
#include "world/mech/mechanism.h"

namespace tez {

class SteamPipe : public Mechanism, public IHotOwner {
 public:
  // Not sent: it follows from the clock.
  enum Phase : int { COOL = 0, WARN = 1, BURST = 2, COOLING = 3 };

  static constexpr eng::Color C_IRON{0.4f, 0.4f, 0.45f, 1.0f};
  static constexpr eng::Color C_IRON_DARK{0.26f, 0.25f, 0.28f, 1.0f};
  static constexpr eng::Color C_BRASS{0.86f, 0.66f, 0.3f, 1.0f};
  // Valve wheels of the joints between pipes (the route builder's colour).
  static constexpr eng::Color C_VALVE{0.82f, 0.18f, 0.16f, 1.0f};
  static constexpr eng::Color C_HOT{0.55f, 0.16f, 0.1f, 1.0f};
  // The glow colour of the pipe's material.
  static constexpr eng::Color EMISSION{1.0f, 0.28f, 0.08f, 1.0f};
  // A climber within this distance (m) hears the phase sounds.
  static constexpr float HEAR_RANGE = 18.0f;

  explicit SteamPipe(std::string name = "SteamPipe");
  ~SteamPipe() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Length of the pipe and of its hold (m).
  float length = 1.6f;
  float radius = 0.075f;
  // Distance of the pipe's axis from the wall (m).
  float standoff = 0.34f;
  // Lengths of the phases (s).
  float cool_time = 3.4f;
  float warn_time = 1.0f;
  float burst_time = 1.6f;
  float cooling_time = 1.4f;
  // Shift of this pipe's cycle (s).
  double offset = 0.0;
  // Heat at and above which the pipe burns hands and counts as hot.
  float burn_heat = 0.55f;

  // --- state ------------------------------------------------------------------------------
  Phase phase = COOL;
  // 0..1.
  float heat = 0.0f;
  HazardClock clock;

  // The sum of the four phase lengths (7.4 s by default).
  double period() const;
  // Where the cycle stands: (clock + offset) modulo the period.
  double cycle_time() const;
  // The phase at a cycle time.
  Phase phase_at(double c) const;
  // IHotOwner: heat >= burn_heat.
  bool is_hot() const override { return heat >= burn_heat; }
  // The offset the route builder gives pipe j of a row of three: a third of a period apart,
  // so they burst in turn.
  static double row_offset(double period, int j) { return period * (1.0 - j / 3.0) + 0.6; }

  Hold* hold() const { return _hold.get(); }
  // The pipe's own material (a private copy: each pipe glows on its own).
  const std::shared_ptr<eng::Material>& material() const { return _material; }
  // The two jets under the pipe and the one at its +x end.
  eng::CpuParticles3D* jet(int i) const { return _jets[static_cast<std::size_t>(i)].get(); }

  // --- network state ----------------------------------------------------------------------
  std::string_view net_type() const override { return "steam_pipe"; }
  std::vector<float> net_state() const override { return {clock.sent(), heat}; }
  // Copies the clock and the heat; the phase follows in the next tick.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _enter_phase(Phase p);
  void _set_jets(bool on);
  void _look();
  void _burn();
  eng::CpuParticles3D* _make_jet(const eng::Vector3& at, const eng::Vector3& dir, int amount);

  eng::Handle<Hold> _hold;
  std::shared_ptr<eng::Material> _material;
  std::array<eng::Handle<eng::CpuParticles3D>, 3> _jets;
};

}  // namespace tez
