// A plank hung on two chains from one pivot, lying along the wall. Climbers hang from it or
// stand on it; it tips down towards the side the weight is on, and once it leans more than
// 0.2 rad its surface turns slippery, the faster the more it leans.
//
// Simulated as a damped rigid pendulum about the pivot's axis (out of the wall), driven by the
// plank's own weight and the load reports of this tick, with a stop on either side.
//
// The board's own frame (this node): origin at the pivot, x along the wall, y up, z out of the
// wall. The plank node sits at the pivot and turns about z by theta; a negative theta tips the
// +x end down. Network state: [theta, omega], copied outright.
#pragma once

#include <array>

#include "world/mech/mechanism.h"

namespace tez {

class BalanceBoard : public Mechanism {
 public:
  static constexpr float GRAVITY = 9.8f;
  // Above this tilt (rad) the plank is slippery.
  static constexpr float SLIP_TILT = 0.2f;
  // Slide speed (m/s) just past SLIP_TILT, and its growth per radian beyond it.
  static constexpr float SLIDE_BASE = 0.06f;
  static constexpr float SLIDE_PER_RAD = 0.9f;
  // Reaching a stop faster than this (rad/s) clanks the chains.
  static constexpr float CLANK_SPEED = 0.8f;
  // Swinging faster than this (rad/s) creaks, at most once per CREAK_INTERVAL seconds.
  static constexpr float CREAK_SPEED = 0.6f;
  static constexpr float CREAK_INTERVAL = 1.2f;
  // Largest angular speed (rad/s) taken from the network.
  static constexpr float MAX_NET_OMEGA = 50.0f;

  explicit BalanceBoard(std::string name = "BalanceBoard");
  ~BalanceBoard() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Plank length along the wall, width out from it and thickness (m).
  float board_length = 2.0f;
  float board_width = 0.34f;
  float thickness = 0.08f;
  // Depth of the plank's centre below the pivot (m).
  float hang = 0.95f;
  float board_mass = 22.0f;
  // The stop on either side (rad).
  float max_tilt = 0.62f;
  // Linear damping of the angular speed (1/s).
  float damping = 2.2f;

  // --- state ------------------------------------------------------------------------------
  // Tilt about the pivot axis (rad); negative tips the +x end down.
  float theta = 0.0f;
  // Angular speed (rad/s).
  float omega = 0.0f;

  // The plank's hold (none before ready) and the node that turns with theta.
  Hold* hold() const { return _hold.get(); }
  eng::Node3D* plank() const { return _plank.get(); }
  // Number of drawn planks: the whole part of board_length / 0.33 (at least 1).
  int plank_count() const;
  // The chain sticks, -x side first.
  eng::MeshInstance3D* chain(int k) const { return _chains[static_cast<std::size_t>(k)].get(); }
  // Poses the plank and the chains from theta.
  void draw_pose();
  // Sets the hold's surface from the tilt: SLIPPERY with a slide speed growing from
  // SLIDE_BASE beyond SLIP_TILT, else SOLID without slide. Each update ends with it.
  void update_surface();

  // INetState: [theta, omega]. Arrays shorter than 2 or with non-finite values are ignored;
  // theta is clamped to the stops, omega to MAX_NET_OMEGA; the pose follows at once and the
  // surface at the next update.
  std::string_view net_type() const override { return "balance_board"; }
  std::vector<float> net_state() const override;
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  float _creak_cd = 0.0f;
  eng::Handle<eng::Node3D> _plank;
  eng::Handle<Hold> _hold;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _chains;
};

}  // namespace tez
