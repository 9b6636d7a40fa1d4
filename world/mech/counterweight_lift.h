// A team lift up a whole tier: a platform on rails rises only while climbers hang on the bar of
// an iron weight ("80 кг") under a gantry beside it. The bar must carry at least NEED load
// units and may carry at most SPARE less than the platform, so one hanger lifts one rider and
// a second rider needs a second hanger. A rise stopped part-way holds, then descends; at the
// top the platform waits while riders stay or the bar is pulled. Every trip that arrives with
// riders credits the hangers "lifts" and the riders "rides", and tells the riders to drop the
// ladder for those who hung on the weight.
//
// Positions are in the lift's own frame; the parts are oriented by (right, up, out).
// Network state: [phase, platform progress, weight sink, wait timer].
#pragma once

#include <string>
#include <vector>

#include "world/mech/climber_set.h"
#include "world/mech/mech_body.h"
#include "world/mech/mechanism.h"

namespace eng {
class AudioPlayer3D;
}

namespace tez {

class CounterweightLift : public Mechanism {
 public:
  // Values travel over the network.
  enum Phase : int { BOTTOM = 0, UP = 1, HOLD = 2, TOP = 3, DOWN = 4 };
  static constexpr int PHASE_COUNT = 5;

  // How far the weight sinks when fully pulled (m).
  static constexpr float TRAVEL = 0.9f;
  // Least load on the bar that can pull (units).
  static constexpr float NEED = 0.75f;
  // The bar may carry this much less than the platform and still pull (units).
  static constexpr float SPARE = 0.8f;
  // Wait before descending, part-way or at the top (s).
  static constexpr float HOLD_TIME = 2.5f;
  // Message time (s).
  static constexpr float SAY_TIME = 2.6f;

  static constexpr const char* HINT_PLATFORM = "Платформа противовеса: встань, а друг пусть повиснет на гире внизу";
  static constexpr const char* HINT_BAR = "Перекладина гири: виси — друзья на платформе поедут наверх";
  static constexpr const char* SAY_SHORT = "Гиря не тянет: на перекладине нужен ещё один!";
  static constexpr const char* SAY_START = "Противовес! Платформа взлетает";
  static constexpr const char* SAY_TOP = "Наверху! Сбросьте лестницу тем, кто висел на гире (E)";

  explicit CounterweightLift(std::string name = "CounterweightLift");
  ~CounterweightLift() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Platform floor: width along right, depth along out (m).
  eng::Vector2 car_size{2.0f, 1.3f};
  // Rising and descending speeds along the straight line, before easing (m/s).
  float speed = 1.8f;
  float down_speed = 0.9f;
  // The lift's caption (the lift shows no text from it).
  std::string title = "Противовес";
  // Platform floor centre at the bottom and at the top.
  eng::Vector3 bottom{0.0f, 0.0f, 0.0f};
  eng::Vector3 top{0.0f, 16.0f, 0.0f};
  eng::Vector3 right{1.0f, 0.0f, 0.0f};
  eng::Vector3 out{0.0f, 0.0f, 1.0f};
  // Centre of the weight's bar when the weight is up, and of the cable drum.
  eng::Vector3 bar_rest{2.4f, 3.3f, 1.15f};
  eng::Vector3 drum{1.5f, 5.0f, 0.3f};

  // --- live state -------------------------------------------------------------------------
  Phase phase = BOTTOM;
  // Load units on the bar (tag 1) and on the platform (tag 0) this tick.
  float hang_units = 0.0f;
  float ride_units = 0.0f;

  // Platform progress 0..1, weight sink 0..1 and the wait timer (s).
  float progress() const { return _u; }
  float sink() const { return _w; }
  float wait_time() const { return _t; }
  // This tick the platform moved.
  bool moving() const { return _moving; }
  bool said_short() const { return _said_short; }
  // The trip's hangers and riders so far (live ones).
  std::vector<Climber*> trip_hangers() const { return _trip_hang.live(); }
  std::vector<Climber*> trip_riders() const { return _trip_ride.live(); }
  MechBody* car() const { return _car.get(); }
  Hold* bar() const { return _bar.get(); }
  eng::Node3D* weight() const { return _weight.get(); }
  // Straight distance bottom to top, at least 0.1 m.
  float length() const;
  // Eased progress: 0.25 smoothstep + 0.75 linear (0.75 of the speed at both ends).
  static float ease(float u);
  // Platform floor point and weight origin (bar centre), lift frame.
  eng::Vector3 platform_point() const;
  eng::Vector3 weight_point() const;
  float loop_db() const { return _loop_db; }

  // INetState: [phase, progress, sink, wait timer].
  std::string_view net_type() const override { return "counterweight_lift"; }
  std::vector<float> net_state() const override;
  // Arrays shorter than 4 (or with non-finite values) are ignored. A host TOP while we are UP
  // runs our own arrival first (sound, and message and credit for the riders we recorded);
  // then the phase (clamped), progress, sink and timer are taken and the parts placed.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  eng::Basis _frame() const;
  void _start_rise();
  void _arrive();
  void _say(const std::vector<Climber*>& to, std::string_view text) const;
  void _place();

  float _u = 0.0f;
  float _w = 0.0f;
  float _t = 0.0f;
  bool _moving = false;
  bool _said_short = false;
  bool _built = false;
  float _loop_db = -40.0f;
  ClimberSet _trip_hang;
  ClimberSet _trip_ride;
  eng::Handle<MechBody> _car;
  eng::Handle<Hold> _bar;
  eng::Handle<eng::Node3D> _weight;
  eng::Handle<eng::Node3D> _drum;
  eng::Handle<eng::MeshInstance3D> _cable;
  eng::Handle<eng::MeshInstance3D> _chain;
  eng::Handle<eng::AudioPlayer3D> _loop;
};

}  // namespace tez
