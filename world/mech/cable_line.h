// A moving cable strung between station a and station b, running on its own clock (loads are
// taken but never change it). HOOKS: an endless row of hook handles from a to b at a constant
// speed; a climber grabs a passing handle and is carried; release_margin before b the handle
// stops being grippable, so the hands let go over the end station, and the hook then goes
// hidden and comes back at a. CRADLE: one open cradle shuttles between the stations on a
// timetable, waiting at each.
//
// Hooks and the cradle hang in the carrier frame: x along the cable's horizontal direction,
// y up, z = x × up, so they stay upright whatever the slope. Stations that coincide or lie
// one above the other, and a hook spacing of 0, are warned about and leave the line inert.
// Network state: HOOKS the hook positions (exactly one per hook); CRADLE [phase, timer, u].
#pragma once

#include <string>
#include <vector>

#include "world/mech/mech_body.h"
#include "world/mech/mechanism.h"

namespace tez {

class CableLine : public Mechanism {
 public:
  enum Mode : int { HOOKS = 0, CRADLE = 1 };
  // Cradle phases: waiting at a, a to b, waiting at b, b to a. Values travel over the network.
  static constexpr int CRADLE_PHASES = 4;

  static constexpr const char* HINT_HOOK = "Крюк везёт к станции — перед станцией руки отпустятся сами";
  static constexpr const char* HINT_CRADLE = "Люлька ходит между станциями и ждёт на каждой — стой спокойно";

  explicit CableLine(std::string name = "CableLine");
  ~CableLine() override;

  // --- configuration (set before entering the scene) ------------------------------------
  Mode mode = HOOKS;
  // Hook speed along the cable; the cradle's average speed (m/s).
  float speed = 1.5f;
  // Least distance between hooks along the loop (m).
  float spacing = 4.2f;
  // Length of the hidden return, as cable metres.
  float hidden_len = 3.0f;
  // How far a hook handle hangs below the cable (m).
  float handle_drop = 0.55f;
  // Before b, the distance over which a handle is no longer grippable (m).
  float release_margin = 0.6f;
  // The cradle's wait at each station (s).
  float wait_time = 2.6f;
  // How far the cradle floor hangs below the cable (m).
  float cradle_drop = 1.8f;
  // Cradle floor: length along the cable's horizontal direction, width across it (m).
  eng::Vector2 cradle_size{1.3f, 1.1f};
  // Tag every handle with "tuck_hint" (logs under the hook path).
  bool has_obstacles = false;
  // The stations on the cable (line frame).
  eng::Vector3 a{0.0f, 0.0f, 0.0f};
  eng::Vector3 b{10.0f, 3.0f, 0.0f};

  // --- queries ----------------------------------------------------------------------------
  // Line-local point where a hook handle hangs d metres along the cable from a.
  eng::Vector3 handle_point(float d) const;
  // The stations are usable (apart, not one above the other).
  bool stations_ok() const;
  // Distance a to b (m), and the whole loop with the hidden return.
  float length() const { return _len; }
  float loop_length() const { return _len + hidden_len; }
  // The line was built (stations and spacing usable).
  bool is_active() const { return _active; }
  // HOOKS: positions along the loop and handles, in hook order.
  const std::vector<float>& hook_positions() const { return _s; }
  int hook_count() const { return static_cast<int>(_s.size()); }
  Hold* hook_hold(int i) const;
  eng::Node3D* hook(int i) const;
  // CRADLE: phase 0..3, time in phase, position 0 (a) .. 1 (b), the cradle's body.
  int cradle_phase() const { return _phase; }
  float cradle_timer() const { return _timer; }
  float cradle_u() const { return _u; }
  MechBody* cradle() const { return _cradle.get(); }
  // The carrier frame's basis (line frame).
  const eng::Basis& carrier_basis() const { return _carrier; }

  // INetState.
  std::string_view net_type() const override { return "cable_line"; }
  std::vector<float> net_state() const override;
  // HOOKS: taken only with exactly one value per hook (each clamped to the loop); CRADLE:
  // arrays shorter than 3 ignored, else the phase (clamped 0..3), timer and u. Non-finite
  // values void the array. Everything is placed at once.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _build_hook(int i);
  void _build_cradle();
  void _place_hooks();
  void _place_cradle();

  float _len = 0.0f;
  eng::Vector3 _dir{1.0f, 0.0f, 0.0f};
  eng::Basis _carrier;
  bool _active = false;
  std::vector<float> _s;
  std::vector<eng::Handle<Hold>> _holds;
  std::vector<eng::Handle<eng::Node3D>> _hooks;
  int _phase = 0;
  float _timer = 0.0f;
  float _u = 0.0f;
  eng::Handle<MechBody> _cradle;
  eng::Handle<eng::Node3D> _cradle_trolley;
};

}  // namespace tez
