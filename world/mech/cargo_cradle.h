// A shortcut lift car on rails up the full height of a tier. It starts tied at the top to a
// stopper post; a climber at the top unties it (interaction kind "untie"), the car runs down
// and from then on works as a lift: it waits at the bottom, carries up whoever stands in it for
// more than 0.8 s, waits at the top until its riders have stepped off, and returns. It never
// ties up again.
//
// Positions are in the cradle's own frame, oriented by (right, up, out).
// Network state: [phase, progress, wait timer].
#pragma once

#include <string>

#include "player/i_interactable.h"
#include "world/mech/mech_body.h"
#include "world/mech/mechanism.h"

namespace eng {
class AudioPlayer3D;
}

namespace tez {

class CargoCradle : public Mechanism, public IInteractable {
 public:
  // Values travel over the network.
  enum Phase : int { LOCKED = 0, DOWN = 1, BOTTOM = 2, UP = 3, TOP = 4 };
  static constexpr int PHASE_COUNT = 5;

  static constexpr float INTERACT_RADIUS = 2.0f;
  // Standing in the car longer than this at the bottom starts it (s).
  static constexpr float BOARD_TIME = 0.8f;
  // Unoccupied at the top longer than this sends it down (s).
  static constexpr float LEAVE_TIME = 2.5f;

  static constexpr const char* HINT_CAR = "Постой в люльке — она поднимет наверх";
  static constexpr const char* INTERACT_HINT = "отвязать стопор люльки (короткий путь)";

  explicit CargoCradle(std::string name = "CargoCradle");
  ~CargoCradle() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Car floor: width along right, depth along out (m).
  eng::Vector2 car_size{1.6f, 1.25f};
  // Speed along the straight line bottom to top, before easing, both ways (m/s).
  float speed = 1.7f;
  // The cradle's name in its untie message.
  std::string title = "Люлька";
  // Car floor centre at the bottom and at the top.
  eng::Vector3 bottom{0.0f, 0.0f, 0.0f};
  eng::Vector3 top{0.0f, 12.0f, 0.0f};
  eng::Vector3 right{1.0f, 0.0f, 0.0f};
  eng::Vector3 out{0.0f, 0.0f, 1.0f};
  // Foot of the stopper post on the top ledge.
  eng::Vector3 stopper{1.5f, 12.0f, -0.8f};

  // --- live state -------------------------------------------------------------------------
  Phase phase = LOCKED;

  // Car progress 0 (bottom) .. 1 (top), and the wait timer (s).
  float progress() const { return _u; }
  float wait_time() const { return _t; }
  bool moving() const { return _moving; }
  // Someone stood in the car in the previous tick.
  bool occupied() const { return _occupied; }
  MechBody* car() const { return _car.get(); }
  // The tie rope (shown while tied).
  eng::MeshInstance3D* tie() const { return _tie.get(); }
  // Straight distance bottom to top, at least 0.1 m.
  float length() const;
  // Eased progress: 0.25 smoothstep + 0.75 linear.
  static float ease(float u);
  // Car floor point, cradle frame.
  eng::Vector3 car_point() const;
  float loop_db() const { return _loop_db; }

  // Unties at once (nothing unless LOCKED).
  void untie_now();

  // IInteractable
  float interact_radius() const override { return INTERACT_RADIUS; }
  // Only while tied, whoever asks.
  bool can_interact(const Climber& climber) const override;
  // The world point 0.6 m above the stopper's foot.
  eng::Vector3 get_interact_point() const override;
  std::string get_interact_hint() const override { return INTERACT_HINT; }
  // Returns "untie"; the untie runs at the end of the frame.
  std::string interact(Climber& climber) override;

  // INetState: [phase, progress, wait timer].
  std::string_view net_type() const override { return "cargo_cradle"; }
  std::vector<float> net_state() const override;
  // Arrays shorter than 3 (or with non-finite values) are ignored. A host phase past LOCKED
  // while we are LOCKED runs our own untie first; a host LOCKED never ties an untied cradle
  // again (the array is then ignored). Then phase, progress and timer are taken.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  eng::Basis _frame() const;
  void _place();

  float _u = 1.0f;
  float _t = 0.0f;
  bool _moving = false;
  bool _occupied = false;
  bool _built = false;
  float _loop_db = -40.0f;
  eng::Handle<MechBody> _car;
  eng::Handle<eng::Node3D> _counterweight;
  eng::Handle<eng::MeshInstance3D> _tie;
  eng::Handle<eng::AudioPlayer3D> _loop;
};

}  // namespace tez
