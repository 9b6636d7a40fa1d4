// A long icicle hanging from a cornice, and at the same time a slippery hold: a hand on it
// slides slowly down and drops off its lower end. A climber who grabs it at speed snaps it
// off; it falls with the climber, shatters on the ground or after a short fall, and grows back.
// In a co-op race a climber above it may knock it down (the interact key) under a rival.
//
// The icicle's own frame: origin at its root, the ice hanging along -y. The icicle node never
// moves: the fall moves the child body that carries the hold and every mesh, so the co-op key
// (the node's world position) stays the home position. Network state: [phase, timer].
#pragma once

#include "player/i_interactable.h"
#include "world/mech/mechanism.h"

namespace tez {

class Icicle : public Mechanism, public IInteractable {
 public:
  // Values travel over the network.
  enum Phase : int { HANGING = 0, FALLING = 1, GONE = 2, REGROW = 3 };
  static constexpr int PHASE_COUNT = 4;

  static constexpr eng::Color C_ICE{0.72f, 0.9f, 1.0f, 1.0f};
  static constexpr eng::Color C_ICE_DEEP{0.5f, 0.76f, 0.95f, 1.0f};
  // A grab lasting this long (s) never snaps the icicle.
  static constexpr float SNAP_WINDOW = 0.1f;
  // Seconds the regrowth takes.
  static constexpr float REGROW_SECONDS = 1.4f;
  // Slide rate (m/s) of a hand on the ice.
  static constexpr float SLIDE_SPEED = 0.035f;
  static constexpr float INTERACT_RADIUS = 2.6f;

  explicit Icicle(std::string name = "Icicle");
  ~Icicle() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Length of the ice below the root (m).
  float length = 2.5f;
  // Radius at the root (m).
  float top_radius = 0.17f;
  // Grab speed (m/s) above which a grab made off the ground snaps it.
  float break_speed = 3.0f;
  // Grab speed (m/s) above which a grab made standing on the ground snaps it.
  float break_speed_ground = 5.5f;
  // Seconds it stays gone after shattering.
  float regrow_time = 9.0f;
  // Longest fall (s) before it shatters in mid-air.
  float max_fall_time = 1.1f;

  // --- state ------------------------------------------------------------------------------
  Phase phase = HANGING;

  // Seconds in the phase.
  float timer() const { return _timer; }
  // Fall speed (m/s) while falling.
  float fall_speed() const { return _fall_speed; }
  // How far the body has come down from home (m).
  float drop() const { return _drop; }
  // The icicle's transform when it was built.
  const eng::Transform3D& home() const { return _home; }
  // The child that carries the hold and every mesh.
  eng::Node3D* body() const { return _body.get(); }
  Hold* hold() const { return _hold.get(); }
  // World position of the ice's root now (home, lowered by the fall).
  eng::Vector3 root_world() const;

  // The snap rule for one climber: a gripped hand on this icicle's hold, held for less than
  // SNAP_WINDOW, grabbed faster than break_speed (off the ground) or break_speed_ground.
  bool grabbed_hard(const Climber& climber) const;
  // Starts the fall; with a climber its fall speed starts from 30 % of the climber's fall.
  void break_off(const Climber* by);
  // Ends the fall: gone, hold disabled, sound, puffs, shards.
  void shatter();

  // --- interaction (group "interactables") ----------------------------------------------
  float interact_radius() const override { return INTERACT_RADIUS; }
  // Hanging, a race is running, the asker is not on it and someone else is.
  bool can_interact(const Climber& climber) const override;
  // 0.4 m above the root.
  eng::Vector3 get_interact_point() const override;
  std::string get_interact_hint() const override { return "сбить сосульку под соперником!"; }
  // The knock-off, at once (called from inside the climber's step); "icicle", or empty when
  // refused.
  std::string interact(Climber& climber) override;

  // --- network state ----------------------------------------------------------------------
  std::string_view net_type() const override { return "icicle"; }
  std::vector<float> net_state() const override;
  // Host FALLING while hanging: break; host GONE/REGROW while hanging or falling: (break and)
  // shatter; both GONE: the host's timer. Nothing else is adopted.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _fall(float dt);
  void _place_body(float tilt);
  void _spawn_shards(const eng::Vector3& at);

  float _timer = 0.0f;
  float _fall_speed = 0.0f;
  float _drop = 0.0f;
  float _tilt = 0.0f;
  eng::Transform3D _home;
  eng::Handle<eng::Node3D> _body;
  eng::Handle<Hold> _hold;
};

}  // namespace tez
