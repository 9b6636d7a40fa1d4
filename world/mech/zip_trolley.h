// One leg of a zip line: a cable from station a down to station b with a trolley parked near a
// under a hanging handle. A climber hanging on the handle for start_delay starts it; it runs
// under gravity (at least min_accel on flat or rising legs), up to max_speed, slowed by a
// braking curve to end_speed at the stop point release_margin before b. There the handle stops
// being grippable, so the riders drop onto the far station, and the empty trolley returns at
// return_speed to its parking spot. A run whose riders let go ends as well.
//
// The trolley frame: x along the cable's horizontal direction, y up, z = x × up. Stations
// that coincide or lie one above the other are warned about and leave the leg inert.
// Network state: [phase, s, v, phase timer].
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "world/mech/climber_set.h"
#include "world/mech/mechanism.h"

namespace eng {
class AudioPlayer3D;
}

namespace tez {

class ZipTrolley : public Mechanism {
 public:
  // Values travel over the network.
  enum Phase : int { READY = 0, RUN = 1, DROP = 2, RETURN = 3 };
  static constexpr int PHASE_COUNT = 4;

  // More than this many load units hang on the handle: someone rides.
  static constexpr float START_UNITS = 0.45f;
  // Speed at the start of a run (m/s).
  static constexpr float START_SPEED = 0.6f;
  // A run without any load report for longer than this ends empty (s).
  static constexpr float EMPTY_TIME = 0.7f;
  // Deceleration while coasting after the finish (m/s²) and how long it coasts (s).
  static constexpr float DROP_DECEL = 12.0f;
  static constexpr float DROP_TIME = 1.4f;
  // The trolley never coasts closer than this to b (m).
  static constexpr float END_GAP = 0.1f;

  static constexpr const char* HINT_HANDLE = "Канатка: держись ОБЕИМИ руками — у станции ручка отпустит сама";

  explicit ZipTrolley(std::string name = "ZipTrolley");
  ~ZipTrolley() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Top speed (m/s) and least acceleration (m/s²) of a run.
  float max_speed = 8.5f;
  float min_accel = 1.6f;
  // Distance before the stop point at which braking from top speed begins (m).
  float brake_len = 7.0f;
  // Speed allowed at the stop point (m/s).
  float end_speed = 1.5f;
  // The run stops this far before b, where the handle lets go (m).
  float release_margin = 0.7f;
  // Speed of the empty return (m/s).
  float return_speed = 11.0f;
  // How far the handle hangs below the cable, and the bar's length (m).
  float handle_drop = 0.6f;
  float handle_width = 0.72f;
  // Parking position, as distance from a along the cable (m).
  float park = 0.6f;
  // How long the handle must be loaded before a run starts (s).
  float start_delay = 0.2f;
  // The leg's name in its start message.
  std::string title = "Канатка";
  // Start and end of the cable (leg frame).
  eng::Vector3 a{0.0f, 0.0f, 0.0f};
  eng::Vector3 b{40.0f, -7.0f, 0.0f};

  // --- live state -------------------------------------------------------------------------
  Phase phase = READY;
  // Trolley position along the cable from a (m) and its speed (m/s).
  float s = 0.0f;
  float v = 0.0f;

  // --- events -----------------------------------------------------------------------------
  // Once per climber and run: each climber loading the trolley at the start or during a run.
  eng::Signal<Climber*> rider_on;
  // A run reached its stop point (not when it ended empty).
  eng::Signal<> arrived;

  // --- queries and operations -------------------------------------------------------------
  bool stations_ok() const;
  bool is_active() const { return _active; }
  // Distance a to b (m); the stop point len - release_margin.
  float length() const { return _len; }
  float stop_point() const { return _len - release_margin; }
  // World point of the cable d metres from a (d clamped to 0..len).
  eng::Vector3 cable_point(float d) const;
  // World height of the cable above a world point.
  float cable_y_over(const eng::Vector3& p) const;
  // The handle's world position, and its hold (none before ready).
  eng::Vector3 handle_point() const;
  Hold* get_hold() const { return _hold.get(); }
  // Start-delay timer in READY, phase timer in DROP (s); time of a run without loads (s).
  float phase_time() const { return _t; }
  float empty_time() const { return _empty; }
  // Climbers announced in the current run (live ones).
  std::vector<Climber*> riders() const { return _riders.live(); }
  // Current loop volume (dB) and pitch.
  float loop_db() const { return _loop_db; }
  float loop_pitch() const { return _loop_pitch; }
  // Wheel turn (rad), growing 0.11 rad per m/s of v at every placing.
  float wheel_angle() const { return _wheel_angle; }
  // Back to READY at park, v, timers zero, no riders; placed.
  void reset();

  // INetState: [phase, s, v, phase timer].
  std::string_view net_type() const override { return "zip_trolley"; }
  std::vector<float> net_state() const override;
  // Arrays shorter than 4 (or with non-finite values) are ignored; else phase (clamped), s
  // (clamped to the cable), v and the timer are taken and the trolley placed; the handle
  // follows the adopted phase. Riders and rider_on stay local.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _start();
  void _finish(bool at_station);
  // Adds a rider and fires rider_on for it; whether it was new in this run.
  bool _announce(Climber* c);
  void _place();
  void _sound();

  float _len = 0.0f;
  eng::Vector3 _dir{1.0f, 0.0f, 0.0f};
  eng::Basis _frame;
  bool _active = false;
  float _t = 0.0f;
  float _empty = 0.0f;
  float _loop_db = -60.0f;
  float _loop_pitch = 0.7f;
  float _wheel_angle = 0.0f;
  ClimberSet _riders;
  eng::Handle<eng::Node3D> _trolley;
  eng::Handle<Hold> _hold;
  std::array<eng::Handle<eng::Node3D>, 2> _wheels;
  eng::Handle<eng::AudioPlayer3D> _loop;
};

}  // namespace tez
