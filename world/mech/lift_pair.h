// A weight-balanced lift: one or two cars hang from a rope over two pulleys and move only
// because of the weights on them. COUNTERWEIGHT: car 0 against a counterweight (climbers sink
// it, a heavier counterweight pulls it back up). TWIN: two cars on one rope, the heavier side
// goes down. A car may carry a hand chain: a climber standing in that car, holding its chain
// and pulling hoists the car upward at a fixed speed whatever the balance. A ratchet holds an
// occupied lift (or lets it only rise); the empty return drives an unoccupied lift back to
// rest after a delay. Three looks share the logic: "platform", "cage" and "sinker" (a bare
// floor with grabbable lips that sinks under a climber who lingers).
//
// Everything is in the lift's own frame (y up). A climber standing in a car and holding its
// chain counts twice (floor plus hand share), about 1.15 weights: intended.
// Network state: [s, vs, empty time].
#pragma once

#include <array>
#include <string>
#include <vector>

#include "world/mech/mech_body.h"
#include "world/mech/mechanism.h"

namespace eng {
class AudioPlayer3D;
}

namespace tez {

class LiftPair : public Mechanism {
 public:
  // Values travel in the build configuration only.
  enum Mode : int { COUNTERWEIGHT = 0, TWIN = 1 };

  // Seconds an empty lift waits before the empty return drives it.
  static constexpr float RETURN_DELAY = 2.5f;
  // Below this many kilograms on the cars the lift counts as unoccupied.
  static constexpr float OCCUPIED_KG = 15.0f;
  // The pull (kg of imbalance) of the empty return.
  static constexpr float RETURN_PULL = 30.0f;
  // Imbalance below this (kg) does not move the lift; from FULL_KG on it runs at full speed.
  static constexpr float DEAD_BAND_KG = 5.0f;
  static constexpr float FULL_KG = 40.0f;
  // Least share of full speed outside the dead band.
  static constexpr float MIN_SPEED_SHARE = 0.35f;
  // Acceleration of the ratchet catching a loaded lift, and of everything else (m/s²).
  static constexpr float CATCH_ACCEL = 9.0f;
  static constexpr float ACCEL = 2.6f;
  // An end stop hit faster than this (m/s) clanks.
  static constexpr float CLANK_SPEED = 0.45f;
  // Hoisted travel between two ratchet clicks (m).
  static constexpr float RATCHET_STEP = 0.35f;

  static constexpr const char* HINT_SINKER_CAR = "Платформа проседает под весом — прыгай дальше, пока не ушла вниз!";
  static constexpr const char* HINT_SINKER_LIP = "Под твоим весом платформа опускается · Space — вылезти";
  static constexpr const char* HINT_HOIST_CAR = "Держись за цепь и жми Shift — кабина поедет вверх";
  static constexpr const char* HINT_CHAIN = "Shift — перебирать цепь: кабина едет вверх";
  static constexpr const char* HINT_TWIN = "Кабины-близнецы на одном тросе: одна вверх — другая вниз";
  static constexpr const char* HINT_COUNTERWEIGHT = "Кабина едет вниз под твоим весом, противовес — вверх";

  explicit LiftPair(std::string name = "LiftPair");
  ~LiftPair() override;

  // --- configuration (set before entering the scene) ------------------------------------
  Mode mode = COUNTERWEIGHT;
  // Vertical travel of each car (m).
  float travel = 6.0f;
  // Car floor: width along x, depth along z (m).
  eng::Vector2 car_size{1.6f, 1.4f};
  // "platform", "cage" or "sinker".
  std::string style = "platform";
  // Cars may carry a hand chain.
  bool hoist = true;
  // An occupied lift is held (COUNTERWEIGHT: may only rise; TWIN: locked).
  bool ratchet = false;
  // An empty lift returns to rest after RETURN_DELAY.
  bool return_empty = false;
  // Masses (kg) of one empty car and of the counterweight.
  float car_mass = 60.0f;
  float cw_mass = 60.0f;
  // Full speeds (m/s) while car 0 descends and ascends, and of a chain hoist.
  float speed_down = 1.2f;
  float speed_up = 0.7f;
  float hoist_speed = 1.0f;
  // Initial height of car 0 (m), clamped to 0..travel.
  float start_s = 0.0f;
  // Bit i set: car i gets a chain (when hoist).
  int hoist_mask = 3;
  // Rest position of s for the TWIN empty return.
  float rest_s = 0.0f;
  // Floor centres of car 0 and car 1 at their lowest, and the counterweight's base.
  eng::Vector3 bottom_a{0.0f, 0.0f, 0.0f};
  eng::Vector3 bottom_b{2.4f, 0.0f, 0.0f};
  eng::Vector3 cw_bottom{1.2f, 0.0f, -0.4f};

  // --- live state -------------------------------------------------------------------------
  // Height of car 0 above bottom_a (0..travel); car 1 and the counterweight sit at travel - s.
  float s = 0.0f;
  // Rate of change of s (m/s).
  float vs = 0.0f;

  // Car height of the style (m).
  float car_height() const;
  // The rope's attachment point on a car, car-local.
  eng::Vector3 car_attach() const;
  // Wheel 0's and wheel 1's points (lift frame); valid before the lift is built too.
  std::array<eng::Vector3, 2> pulley_points() const;
  // Floor point of car 0 (index 0) or car 1 (any other index), lift frame.
  eng::Vector3 car_floor(int index) const;
  // Base of the counterweight, lift frame.
  eng::Vector3 cw_base() const;
  // The car bodies (car i carries tag i); none before ready.
  MechBody* car(int index) const;
  int car_count() const { return static_cast<int>(_cars.size()); }
  // Car i's chain, or none.
  Hold* chain(int index) const;
  // Car i's lip holds ("sinker").
  std::vector<Hold*> lips(int index) const;
  eng::Node3D* counterweight() const { return _cw.get(); }
  // Time unoccupied while return_empty is on (s).
  float empty_time() const { return _empty_t; }
  // Kilograms on car 0 and car 1 this tick.
  const std::array<float, 2>& load_kg() const { return _load; }
  // The car hoisted this tick, or -1.
  int hoisted_car() const { return _hoisted; }
  bool hoisting() const { return _hoisted >= 0; }
  float ratchet_acc() const { return _ratchet_acc; }
  // Height of the pulley points above the car bottoms (m).
  float top_y() const;
  // Current loop volume (dB).
  float loop_db() const { return _loop_db; }

  // INetState: [s, vs, empty time].
  std::string_view net_type() const override { return "lift_pair"; }
  std::vector<float> net_state() const override;
  // Arrays shorter than 3 (or with non-finite values) are ignored; else s (clamped to
  // 0..travel), vs and the empty time are taken and everything placed at once.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _build_car(int index);
  void _build_counterweight();
  void _build_pulleys();
  void _place();
  bool _is_hoister(const Climber& c, int car) const;

  float _empty_t = 0.0f;
  float _ratchet_acc = 0.0f;
  int _hoisted = -1;
  std::array<float, 2> _load{0.0f, 0.0f};
  float _loop_db = -40.0f;
  bool _built = false;
  std::vector<eng::Handle<MechBody>> _cars;
  std::array<eng::Handle<Hold>, 2> _chains;
  std::array<std::vector<eng::Handle<Hold>>, 2> _lips;
  eng::Handle<eng::Node3D> _cw;
  std::array<eng::Handle<eng::Node3D>, 2> _wheels;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _ropes;
  eng::Handle<eng::AudioPlayer3D> _loop;
};

}  // namespace tez
