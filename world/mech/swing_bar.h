// A trapeze: a grab bar hung from a fixed pivot on two ropes. While a climber hangs on it the
// bar chases the angle of the climber's body about the pivot; when nobody holds it, it swings
// on as a damped pendulum, rebounding off its limits, and comes to rest. It never pushes the
// climber: it only moves its hold, and the climber pumps and leaps with its own locomotion.
//
// The bar's own frame (this node): pivot at the origin, swing plane x-y, bar axis along z. The
// arm turns about +z by phi; phi = 0 hangs straight down, a positive phi moves the bar towards
// +x. Network state: [phi, omega], copied outright.
#pragma once

#include "world/mech/mechanism.h"

namespace tez {

class SwingBar : public Mechanism {
 public:
  static constexpr float GRAVITY = 9.8f;
  // Rate (1/s) at which the bar closes on the climber's angle: a fraction 1 - e^(-rate dt) a tick.
  static constexpr float FOLLOW_RATE = 14.0f;
  // Damping of the free swing (1/s).
  static constexpr float FREE_DAMPING = 0.35f;
  // Share of the angular speed kept, reversed, when the free bar hits a limit.
  static constexpr float REBOUND = 0.3f;
  // Largest angular speed (rad/s) taken from the network.
  static constexpr float MAX_NET_OMEGA = 60.0f;
  static constexpr float BAR_RADIUS = 0.04f;
  static constexpr float BAR_MULTIPLIER = 0.85f;
  static constexpr eng::Color C_BAR{0.85f, 0.32f, 0.25f, 1.0f};

  explicit SwingBar(std::string name = "SwingBar");
  ~SwingBar() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Pivot to the bar's axis (m); also the length of the free pendulum.
  float rope_length = 2.1f;
  float bar_length = 0.9f;
  // Swing limit either side of straight down (rad).
  float max_angle = 1.25f;

  // --- state ------------------------------------------------------------------------------
  // Arm angle (rad), 0 straight down, positive towards +x.
  float phi = 0.0f;
  // Angular speed (rad/s).
  float omega = 0.0f;

  // Whether a climber's load arrived in the last update (the bar was following it).
  bool following() const { return _loaded; }
  // The arm that carries bar and ropes, and the bar's hold (none before ready).
  eng::Node3D* arm() const { return _arm.get(); }
  Hold* bar() const { return _bar.get(); }
  // The angle of a world point about the pivot in the swing plane (atan2(x, -y) of its local
  // position), clamped to the limits.
  float angle_of(const eng::Vector3& world_point) const;
  // The bar's centre, world.
  eng::Vector3 bar_centre() const;
  // Poses the arm from phi.
  void draw_pose();

  // INetState: [phi, omega]. Arrays shorter than 2 or with non-finite values are ignored;
  // phi is clamped to the limits, omega to MAX_NET_OMEGA; the arm is posed at once.
  std::string_view net_type() const override { return "swing_bar"; }
  std::vector<float> net_state() const override;
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  bool _loaded = false;
  eng::Handle<eng::Node3D> _arm;
  eng::Handle<Hold> _bar;
};

}  // namespace tez
