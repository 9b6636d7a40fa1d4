// A wooden water wheel or an iron gear turning at a constant rate about a horizontal axis, with
// grab bars sticking out of its front face near the rim. A climber gripping a bar on the rising
// side is lifted; loads never slow the wheel.
//
// The wheel's own frame (this node): wheel plane x-y, axis along z, front face towards +z. The
// rotor turns about +z by angle; with a positive omega the bars on the +x side rise. The gear
// style adds a pinion that turns the other way, 2.6 times as fast. Network state: [angle],
// copied outright.
#pragma once

#include <string>
#include <vector>

#include "world/mech/mechanism.h"

namespace tez {

class MillWheel : public Mechanism {
 public:
  static constexpr eng::Color C_WOOD{0.62f, 0.42f, 0.25f, 1.0f};
  static constexpr eng::Color C_WOOD_D{0.45f, 0.3f, 0.18f, 1.0f};
  static constexpr eng::Color C_IRON{0.45f, 0.45f, 0.5f, 1.0f};
  static constexpr eng::Color C_BRASS{0.8f, 0.62f, 0.3f, 1.0f};
  // Pinion turns per rotor turn (the other way round).
  static constexpr float PINION_RATIO = 2.6f;
  // Rim segments and gear teeth around the rotor; spokes of the gear style.
  static constexpr int RIM_SEGMENTS = 20;
  static constexpr int GEAR_SPOKES = 6;
  static constexpr int PINION_TEETH = 10;
  // Most grab bars a wheel is built with.
  static constexpr int MAX_BARS = 64;
  static constexpr float BAR_MULTIPLIER = 0.8f;

  explicit MillWheel(std::string name = "MillWheel");
  ~MillWheel() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Radius of the circle the grab bars sit on (m).
  float radius = 2.8f;
  // Number of grab bars (and of spokes in the wheel style).
  int bars = 8;
  // Turning rate (rad/s).
  float omega = 0.5f;
  // "wheel" (wooden, with paddles) or "gear" (iron, with teeth and a pinion); anything else
  // builds the wheel.
  std::string style = "wheel";
  // How far each bar sticks out of the front face (m).
  float bar_out = 0.75f;

  // --- state ------------------------------------------------------------------------------
  // Rotor angle (rad), kept in [0, 2π).
  double angle = 0.0;

  bool is_gear() const { return style == "gear"; }
  eng::Node3D* rotor() const { return _rotor.get(); }
  // The pinion (gear style only; none otherwise or before ready).
  eng::Node3D* pinion() const { return _pinion.get(); }
  // The grab bars in tag order.
  std::vector<Hold*> bar_holds() const;
  // Spokes built on the rotor.
  int spoke_count() const { return _spokes; }
  // Paddles built (wheel style only).
  int paddle_count() const { return _paddles; }
  // The angle of bar k about the axis at angle 0: k·2π/bars + π/bars.
  double bar_angle(int k) const;
  // Wraps any finite angle into [0, 2π).
  static double wrap(double a);
  // Poses rotor and pinion from angle.
  void draw_pose();

  // INetState: [angle]. An empty or non-finite array is ignored; the angle is wrapped into
  // [0, 2π) and rotor and pinion are posed at once.
  std::string_view net_type() const override { return "mill_wheel"; }
  std::vector<float> net_state() const override;
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  // The rotor's plain pieces, gathered into one mesh per colour and outline (they turn
  // together): a wheel draws as a handful of meshes instead of some eighty.
  struct RotorMeshes;
  void _build_rotor(bool gear, RotorMeshes& meshes);
  void _build_bars(bool gear, RotorMeshes& meshes);
  void _build_pinion();

  int _spokes = 0;
  int _paddles = 0;
  eng::Handle<eng::Node3D> _rotor;
  eng::Handle<eng::Node3D> _pinion;
  std::vector<eng::Handle<Hold>> _bars;
};

}  // namespace tez
