// The third-person camera rig of a player rig: it follows its climber with smoothing, orbits it
// by yaw and pitch under the mouse, the look keys, a gamepad's right stick or touch drags, and
// keeps the camera out of rock with a collision-aware arm. Its distance grows with the
// climber's state, speed and camera zones; its field of view widens with speed; it shakes with
// trauma (an image shift that leaves the aim alone); in touch mode it turns itself to follow the
// climb. The camera's position and forward are the climber's aim ray.
//
// Tree: the rig (world space) -> "Pitch" (the pitch pivot) -> "SpringArm" -> "Camera".
#pragma once

#include "core/i_touch_mode_listener.h"
#include "core/i_trauma_receiver.h"
#include "engine/core/object.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/node3d.h"
#include "player/spring_arm.h"

namespace tez {

class Climber;

class OrbitCamera : public eng::Node3D, public ITraumaReceiver, public ITouchModeListener {
 public:
  // The follow point jumps instead of smoothing beyond this distance, m.
  static constexpr float SNAP_DISTANCE = 12.0f;
  // Wheel and pinch step of base_distance, m.
  static constexpr float WHEEL_STEP = 0.4f;
  // Trauma lost per second.
  static constexpr float TRAUMA_DECAY = 1.6f;
  // Gamepad look sticks read nothing below this deflection.
  static constexpr float PAD_DEADZONE = 0.18f;

  explicit OrbitCamera(std::string name = "CameraRig");

  // --- "Управление" ---
  float mouse_sensitivity = 0.0022f;  // rad per pixel
  float stick_sensitivity = 2.8f;     // rad/s at full deflection
  bool invert_y = false;
  float pitch_min_deg = -75.0f;
  float pitch_max_deg = 60.0f;
  // --- "Дистанция" ---
  float base_distance = 4.2f;  // the player's chosen distance, m
  float min_distance = 2.2f;
  float max_distance = 8.0f;
  float climb_extra = 1.2f;      // in WALL and MANTLING, m
  float hang_extra = 0.5f;       // further extra in HANGING, m
  float speed_extra_max = 1.2f;  // at high speed, m
  float zoom_sharpness = 2.5f;   // 1/s
  // --- "Слежение" ---
  float follow_sharpness = 12.0f;  // 1/s
  float target_height = 0.45f;     // follow point above the climber's centre, m
  float shoulder_offset = 0.3f;    // arm offset to the right, m
  float base_fov = 70.0f;          // degrees
  float near_hide_distance = 0.85f;
  float speed_fov = 8.0f;  // degrees at high speed
  // --- "Сенсорный режим" ---
  float touch_sensitivity = 0.0055f;  // rad per pixel (vertical x 0.8)
  bool auto_turn = false;
  float manual_hold_time = 1.6f;  // s after manual look before auto-turn acts

  // --- state ---
  eng::Handle<Climber> target;
  // Rotation about up; forward = (-sin yaw, 0, -cos yaw).
  float yaw = 0.0f;
  // Negative looks down.
  float pitch = -0.2094395f;
  // The hold the touch assistant shows.
  eng::Vector3 focus_point{0.0f};
  bool focus_valid = false;
  // Shake strength 0..1.
  float trauma = 0.0f;
  // Menus are open: mouse, wheel, pause and gamepad look are ignored.
  bool input_locked = false;
  // The "pause" action belongs to the game flow's menu instead of releasing the pointer.
  static inline bool pause_opens_menu = false;
  // Gamepad device of a split-screen rig; -1 = keyboard and mouse. Set before entering.
  int pad_device = -1;
  // Rig of a remote climber: never the current camera, reads no input. Set before entering.
  bool remote = false;

  // Follow the climber: the arm ignores its body, yaw takes its facing, then snap.
  void set_target(Climber* climber);
  // The follow point jumps to the target and the rig is placed at once.
  void snap();
  // The same for a climber about to land at `centre` (a respawn moves the body only at its
  // next step).
  void snap_to(const eng::Vector3& centre);
  eng::Vector3 get_look_origin() const;
  eng::Vector3 get_look_direction() const;
  void add_trauma(float amount) override;
  // A camera drag of the touch controls (pixels).
  void touch_look(const eng::Vector2& relative);
  // A pinch (m).
  void touch_zoom(float amount);
  void on_touch_mode_changed(bool touch) override;

  // The smoothed follow point, arm length (m) and running shake time (s).
  const eng::Vector3& follow_point() const { return _follow; }
  float arm_length() const { return _length; }
  float manual_time_left() const { return _manual_t; }
  eng::Camera3D* camera() const { return _camera.get(); }
  SpringArm* spring_arm() const { return _arm.get(); }
  eng::Node3D* pitch_pivot() const { return _pivot.get(); }
  // The desired distance and field of view for the target now (before smoothing).
  float desired_distance() const;
  float desired_fov() const;
  // One per-frame update (the rendered-frame callback calls it).
  void update(float dt);

 protected:
  void _ready() override;
  void _process(double dt) override;
  bool _unhandled_input(const eng::InputEvent& event) override;

 private:
  void _clamp_pitch();
  void _place();
  void _shake(float dt);
  void _auto_turn(float dt);
  void _near_hide();
  void _set_pointer_captured(bool captured);
  bool _reads_pointer() const { return !remote && pad_device < 0; }
  eng::Vector2 _look_stick() const;

  eng::Vector3 _follow{0.0f};
  float _length = 4.2f;
  float _manual_t = 0.0f;
  float _shake_t = 0.0f;
  eng::Handle<eng::Node3D> _pivot;
  eng::Handle<SpringArm> _arm;
  eng::Handle<eng::Camera3D> _camera;
};

}  // namespace tez
