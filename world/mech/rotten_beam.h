// A short wooden beam sticking straight out of the wall, made of two halves. As soon as anybody
// loads it, it cracks: it sags more and more, creaks, and after its break time (shorter for a
// crowd, longer in easy mode, shorter in hard mode) it snaps in the middle, drops whoever holds
// it, and regrows later.
//
// The beam's own frame: origin on the wall, y along the beam out of the wall (basis_for gives
// it from the outward wall normal). Network state: [phase, time in phase]; a client reconciles
// its phase with the host's instead of copying it (see net_apply).
#pragma once

#include <optional>

#include "player/climber_config.h"
#include "world/mech/climber_set.h"
#include "world/mech/mechanism.h"

namespace eng {
class AudioPlayer3D;
}

namespace tez {

class RottenBeam : public Mechanism {
 public:
  // Values travel over the network.
  enum Phase : int { IDLE = 0, CRACKING = 1, BROKEN = 2, REGROW = 3 };
  static constexpr int PHASE_COUNT = 4;

  static constexpr eng::Color C_ROT{0.5f, 0.4f, 0.31f, 1.0f};
  static constexpr eng::Color C_ROT_DARK{0.3f, 0.23f, 0.18f, 1.0f};
  // Easy and hard break times without a tuning record.
  static constexpr float ASSIST_MIN_DEFAULT = 3.5f;
  static constexpr float ASSIST_MAX_DEFAULT = 4.0f;
  static constexpr float HARD_FACTOR_DEFAULT = 0.7f;
  // Factor on break_time in easy mode, before the record's clamp.
  static constexpr float ASSIST_FACTOR = 1.875f;
  // Seconds a regrowing beam takes to reach full size.
  static constexpr float REGROW_TIME = 0.6f;
  // Fractions of the break time at which the three crack stages come.
  static constexpr std::array<float, 3> CRACK_STAGES{0.3f, 0.6f, 0.85f};

  explicit RottenBeam(std::string name = "RottenBeam");
  ~RottenBeam() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Beam length from the wall (m).
  float length = 1.3f;
  float radius = 0.075f;
  // Crack time at normal difficulty, in crowd-scaled seconds.
  float break_time = 2.0f;
  // Seconds broken before regrowing.
  float respawn_time = 7.0f;

  // --- state ------------------------------------------------------------------------------
  Phase phase = IDLE;
  // The crowd of the current tick while cracking; 0 otherwise.
  int crowd_now = 0;

  // y = the direction made unit; x = up × y (or (1, 0, 0) when nearly parallel); z = x × y.
  static eng::Basis basis_for(const eng::Vector3& direction);

  // The break time of the running cycle (crowd-scaled seconds): easy, hard or normal.
  float break_limit() const;
  // Time in the phase (s; crowd-scaled while cracking).
  float phase_time() const { return _t; }
  // Crack stages passed in this cycle (0..3).
  int cracks() const { return _cracks; }
  // The largest crowd announced in this cycle.
  int crowd_said() const { return _crowd_said; }
  bool player_on() const { return _player_on; }
  bool assist_on() const { return _assist_on; }
  bool hard_on() const { return _hard_on; }
  // Climbers that loaded the beam in this cycle and are still there.
  std::vector<Climber*> riders() const { return _riders.live(); }
  // The holds of the inner and outer half (none before ready).
  Hold* inner_hold() const { return _holds[0].get(); }
  Hold* outer_hold() const { return _holds[1].get(); }
  eng::Node3D* inner_half() const { return _halves[0].get(); }
  eng::Node3D* outer_half() const { return _halves[1].get(); }
  // The middle of the beam, world.
  eng::Vector3 middle() const;

  // Forces the snap now (also what a host's broken beam does to a client's).
  void snap();

  // INetState: [phase, time in phase].
  std::string_view net_type() const override { return "rotten_beam"; }
  std::vector<float> net_state() const override;
  // Arrays shorter than 2 or with non-finite values are ignored. Host phase p against ours:
  // p BROKEN/REGROW while we are IDLE/CRACKING: snap; else p CRACKING while IDLE: crack from
  // the host's time (nothing else reset); else p IDLE while CRACKING: cycle cancelled; then
  // when p equals our phase and is not REGROW, take the host's time. Otherwise left alone.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _start_cycle();
  void _crack(float dt);
  void _crack_stage(int s);
  void _straighten();
  void _cancel();
  void _creak_start();
  void _creak_stop();
  // A beam at rest never moves: its meshes are static (batched with the wall's still pieces)
  // until a cycle begins, and static again once it is whole and idle.
  void _set_still(bool on);

  float _t = 0.0f;
  int _cracks = 0;
  bool _player_on = false;
  bool _assist_on = false;
  bool _hard_on = false;
  // Copy of the tuning record in force for the easy or hard break time, taken when it began.
  std::optional<ClimberConfig> _cfg;
  int _crowd_said = 1;
  ClimberSet _riders;
  std::array<eng::Handle<eng::Node3D>, 2> _halves;
  std::array<eng::Handle<Hold>, 2> _holds;
  eng::Handle<eng::AudioPlayer3D> _creak;
  bool _creak_made = false;
  bool _still = false;
};

}  // namespace tez
