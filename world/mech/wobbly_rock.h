// A loose knob of rock on the wall. Under load it wobbles (shorter for a crowd), slides out of
// the wall and falls, and regrows later.
//
// The rock's own frame: origin on the wall surface, z out of the wall, y up. Network state:
// [phase, time in phase]; a client reconciles its phase with the host's (see net_apply).
#pragma once

#include "world/mech/climber_set.h"
#include "world/mech/mechanism.h"

namespace tez {

class WobblyRock : public Mechanism {
 public:
  // Values travel over the network.
  enum Phase : int { IDLE = 0, WOBBLE = 1, SLIDE = 2, GONE = 3, REGROW = 4 };
  static constexpr int PHASE_COUNT = 5;

  // Seconds of the slide out of the wall and of the regrowth.
  static constexpr float SLIDE_TIME = 0.35f;
  static constexpr float REGROW_TIME = 0.5f;
  // Seconds between the small puffs while wobbling.
  static constexpr float PUFF_INTERVAL = 0.3f;

  explicit WobblyRock(std::string name = "WobblyRock");
  ~WobblyRock() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Rock radius (m).
  float size = 0.17f;
  // Wobble time in crowd-scaled seconds.
  float wobble_time = 0.9f;
  // Seconds gone before regrowing.
  float respawn_time = 6.0f;
  eng::Color color{0.74f, 0.62f, 0.5f, 1.0f};

  // --- state ------------------------------------------------------------------------------
  Phase phase = IDLE;
  // The crowd of the current tick while wobbling; 0 otherwise.
  int crowd_now = 0;

  // Time in the phase (s; crowd-scaled while wobbling).
  float phase_time() const { return _t; }
  int crowd_said() const { return _crowd_said; }
  bool player_on() const { return _player_on; }
  // Climbers that loaded the rock in this cycle and are still there.
  std::vector<Climber*> riders() const { return _riders.live(); }
  // The rock's resting position in the mechanism's frame.
  const eng::Vector3& rest() const { return _rest; }
  eng::Node3D* rock() const { return _rock.get(); }
  Hold* hold() const { return _hold.get(); }

  // Forces the fall now (also what a host's fallen rock does to a client's).
  void fall();

  // INetState: [phase, time in phase].
  std::string_view net_type() const override { return "wobbly_rock"; }
  std::vector<float> net_state() const override;
  // Arrays shorter than 2 or with non-finite values are ignored. Host phase p against ours:
  // p GONE/REGROW while we are IDLE/WOBBLE/SLIDE: fall; else p WOBBLE/SLIDE while IDLE: wobble
  // (from the host's time, or at its end for SLIDE) with nothing else set; then when p equals
  // our phase and is WOBBLE or GONE, take the host's time. No cancel.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _start_wobble();
  void _wobble(float dt);
  void _pose(const eng::Vector3& euler, const eng::Vector3& position);

  float _t = 0.0f;
  eng::Vector3 _rest{0.0f};
  float _puff_t = 0.0f;
  bool _player_on = false;
  int _crowd_said = 1;
  ClimberSet _riders;
  eng::Handle<eng::Node3D> _rock;
  eng::Handle<Hold> _hold;
};

}  // namespace tez
