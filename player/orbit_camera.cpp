/*
 * Runs a third-person camera rig that follows a climber through a chain of yaw node, pitch pivot,
 * spring arm and camera. Pointer, touch and stick input only change yaw, pitch and base distance.
 * The per-frame update then adds automatic turning, eases the follow point and arm length towards
 * their goals, and writes the result to the nodes. Shake and hiding the climber's model come last,
 * since they work on the placed camera. Without a live target the update does nothing and the rig
 * keeps its last pose.
 */
#include "player/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "core/phys_layers.h"
#include "core/touch_mode.h"
#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"

namespace tez {

namespace {

constexpr eng::Vector3 UP{0.0f, 1.0f, 0.0f};

// Yaw 0 looks along -Z, hence both negations: a direction of +X gives atan2(-1, 0), a quarter turn
// to the right (-pi/2).
float yaw_of(const eng::Vector3& d) { return std::atan2(-d.x, -d.z); }

}  // namespace

OrbitCamera::OrbitCamera(std::string name) : eng::Node3D(std::move(name)) {}

void OrbitCamera::_ready() {
  // Detached from the parent's transform, because _place writes a global pose and the parent's own
  // turning must not be added to it.
  set_as_top_level(true);
  // Each link of the chain is reused if the scene already has it with the right type, otherwise it
  // is created, so the rig also works without a prepared scene.
  _pivot = dynamic_cast<eng::Node3D*>(find_child("Pitch"));
  if (!_pivot) _pivot = make_child<eng::Node3D>("Pitch");
  _arm = dynamic_cast<SpringArm*>(_pivot->find_child("SpringArm"));
  if (!_arm) _arm = _pivot->make_child<SpringArm>("SpringArm");
  _camera = dynamic_cast<eng::Camera3D*>(_arm->find_child("Camera"));
  if (!_camera) _camera = _arm->make_child<eng::Camera3D>("Camera");

  _arm->mask = PhysLayers::CAMERA_MASK;
  _arm->set_position(eng::Vector3(shoulder_offset, 0.0f, 0.0f));
  _arm->length = base_distance;
  _length = base_distance;
  _camera->fov = base_fov;
  if (Climber* c = target.get()) _arm->exclude = c->query_exclusions();
  if (!remote && pad_device < 0) _camera->make_current();
  add_to_group(ITraumaReceiver::GROUP);
  TouchMode::init_default();
  add_to_group(TouchMode::LISTENERS);
  // Applies the current mode at once, so auto_turn and the pointer start out matching it instead
  // of waiting for the first change.
  on_touch_mode_changed(TouchMode::enabled());
  set_process(true);
  set_process_unhandled_input(true);
}

void OrbitCamera::set_target(Climber* climber) {
  target = climber;
  if (!climber) return;
  // Before _ready there is no arm yet; _ready then sets the exclusions itself from the stored
  // target.
  if (_arm) _arm->exclude = climber->query_exclusions();
  yaw = climber->facing_yaw;
  snap();
}

void OrbitCamera::snap() {
  Climber* c = target.get();
  if (!c) return;
  snap_to(c->global_position());
}

void OrbitCamera::snap_to(const eng::Vector3& centre) {
  if (!target) return;
  // Jumps the follow point without easing; yaw, pitch and the smoothed arm length stay as they
  // are.
  _follow = centre + UP * target_height;
  _place();
}

eng::Vector3 OrbitCamera::get_look_origin() const {
  return _camera ? _camera->global_position() : global_position();
}

eng::Vector3 OrbitCamera::get_look_direction() const {
  const eng::Node3D* n = _camera ? static_cast<const eng::Node3D*>(_camera.get()) : this;
  return -glm::normalize(n->global_transform().basis.z());
}

void OrbitCamera::add_trauma(float amount) { trauma = eng::clamp(trauma + amount, 0.0f, 1.0f); }

void OrbitCamera::touch_look(const eng::Vector2& relative) {
  yaw -= relative.x * touch_sensitivity;
  const float dy = relative.y * touch_sensitivity * 0.8f;
  pitch -= invert_y ? -dy : dy;
  _clamp_pitch();
  // Restarts the hold during which automatic turning stays off, so it does not pull against the
  // player's finger.
  _manual_t = manual_hold_time;
}

void OrbitCamera::touch_zoom(float amount) {
  base_distance = eng::clamp(base_distance + amount, min_distance, max_distance);
}

void OrbitCamera::on_touch_mode_changed(bool touch) {
  // Set ahead of the guard, so a locked rig or one that does not read the pointer still follows
  // the mode; only the pointer capture is skipped.
  auto_turn = touch;
  if (input_locked || !_reads_pointer()) return;
  _set_pointer_captured(!touch);
}

void OrbitCamera::_set_pointer_captured(bool captured) {
  if (!is_inside_tree()) return;
  if (auto* input = tree()->service<eng::Input>())
    input->set_mouse_mode(captured ? eng::Input::MouseMode::CAPTURED : eng::Input::MouseMode::VISIBLE);
}

void OrbitCamera::_clamp_pitch() {
  pitch = eng::clamp(pitch, eng::deg_to_rad(pitch_min_deg), eng::deg_to_rad(pitch_max_deg));
}

bool OrbitCamera::_unhandled_input(const eng::InputEvent& ev) {
  if (input_locked || !_reads_pointer()) return false;
  auto* input = tree()->service<eng::Input>();
  if (!input) return false;
  const bool captured = input->is_mouse_captured();
  using Kind = eng::InputEvent::Kind;
  // In touch mode the pointer is left uncaptured, so the wheel must work there without capture.
  if (ev.kind == Kind::MOUSE_WHEEL && (TouchMode::enabled() || captured)) {
    if (ev.relative.y > 0.0f) base_distance -= WHEEL_STEP;
    if (ev.relative.y < 0.0f) base_distance += WHEEL_STEP;
    base_distance = eng::clamp(base_distance, min_distance, max_distance);
    return false;
  }
  if (TouchMode::enabled()) return false;
  if (ev.kind == Kind::MOUSE_MOTION) {
    if (!captured) return false;
    yaw -= ev.relative.x * mouse_sensitivity;
    const float dy = ev.relative.y * mouse_sensitivity;
    pitch -= invert_y ? -dy : dy;
    _clamp_pitch();
    return false;
  }
  if (ev.kind == Kind::MOUSE_BUTTON) {
    if (ev.pressed && !captured) {
      _set_pointer_captured(true);
      return true;  // the click that captures does nothing else
    }
    return false;
  }
  if (!pause_opens_menu && input->event_is_action_pressed(ev, "pause")) {
    _set_pointer_captured(!captured);
  }
  return false;
}

eng::Vector2 OrbitCamera::_look_stick() const {
  if (!is_inside_tree() || remote) return eng::Vector2(0.0f);
  const auto* input = tree()->service<eng::Input>();
  if (!input) return eng::Vector2(0.0f);
  if (pad_device >= 0) {
    if (input_locked) return eng::Vector2(0.0f);
    const eng::Vector2 s(input->pad_axis(pad_device, eng::PadAxis::RIGHT_X),
                         input->pad_axis(pad_device, eng::PadAxis::RIGHT_Y));
    // The dead zone tests the stick's length, not each axis, so a small sideways part of a strong
    // push is kept. The value is not rescaled past the threshold.
    return glm::length(s) < PAD_DEADZONE ? eng::Vector2(0.0f) : s;
  }
  return input->vector("look_left", "look_right", "look_up", "look_down");
}

float OrbitCamera::desired_distance() const {
  const Climber* c = target.get();
  if (!c) return base_distance;
  float state_extra = 0.0f;
  if (c->state == Climber::WALL || c->state == Climber::MANTLING) state_extra = climb_extra;
  if (c->state == Climber::HANGING) state_extra = climb_extra + hang_extra;
  // Extra distance starts above a speed of 5 and is full at 11: at 8 it is (8 - 5) / 6 = 0.5, half
  // of speed_extra_max.
  const float speed = glm::length(c->get_body_velocity());
  return base_distance + c->camera_extra_distance + state_extra +
         eng::clamp((speed - 5.0f) / 6.0f, 0.0f, 1.0f) * speed_extra_max;
}

float OrbitCamera::desired_fov() const {
  const Climber* c = target.get();
  const float speed = c ? glm::length(c->get_body_velocity()) : 0.0f;
  return base_fov + eng::clamp((speed - 5.0f) / 8.0f, 0.0f, 1.0f) * speed_fov;
}

void OrbitCamera::_process(double dt) { update(static_cast<float>(dt)); }

void OrbitCamera::update(float dt) {
  Climber* c = target.get();
  if (!c || !_camera) return;
  const eng::Vector2 stick = _look_stick();
  yaw -= stick.x * stick_sensitivity * dt;
  const float dy = stick.y * stick_sensitivity * dt;
  pitch -= invert_y ? -dy : dy;
  _clamp_pitch();
  // The squared length is compared, so the stick counts as manual look above a length of 0.1.
  if (glm::dot(stick, stick) > 0.01f) _manual_t = manual_hold_time;
  _manual_t = std::max(_manual_t - dt, 0.0f);
  if (auto_turn && _manual_t <= 0.0f) _auto_turn(dt);

  const eng::Vector3 goal = c->global_position() + UP * target_height;
  // After a teleport or respawn the camera jumps instead of sweeping through the level; the easing
  // below then has no distance left to cover.
  if (glm::distance(_follow, goal) > SNAP_DISTANCE) _follow = goal;
  _follow = eng::lerp(_follow, goal, eng::smoothing_factor(follow_sharpness, dt));

  _length = eng::lerp(_length, desired_distance(), eng::smoothing_factor(zoom_sharpness, dt));
  _camera->fov = eng::lerp(_camera->fov, desired_fov(), eng::smoothing_factor(3.0f, dt));
  _place();
  _shake(dt);
  _near_hide();
}

void OrbitCamera::_place() {
  if (!_pivot || !_arm) return;
  set_global_transform(eng::Transform3D(eng::Basis(UP, yaw), _follow));
  _pivot->set_rotation(eng::Vector3(pitch, 0.0f, 0.0f));
  _arm->set_position(eng::Vector3(shoulder_offset, 0.0f, 0.0f));
  _arm->length = _length;
  eng::PhysicsWorld* world = is_inside_tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  // Must come last: the arm needs the new yaw, pitch, offset and length before it is updated
  // against the world. Outside the tree the world is null.
  _arm->update(world);
}

// Expects a live target, which update has checked. Each state picks a goal yaw, a rate and perhaps
// a pitch, and the easing is done once at the end.
void OrbitCamera::_auto_turn(float dt) {
  const Climber* c = target.get();
  const eng::Vector3 v = c->get_body_velocity();
  const eng::Vector3 hv(v.x, 0.0f, v.z);
  const float speed = glm::length(hv);
  bool turn = false;
  float target_yaw = yaw, rate = 0.0f;
  bool set_pitch = false;
  float target_pitch = pitch;
  switch (c->state) {
    case Climber::WALL:
    case Climber::MANTLING: {
      eng::Vector3 right = glm::cross(c->get_facing_forward(), UP);
      const float len = glm::length(right);
      // A facing parallel to UP gives a zero cross product, which must not be divided by.
      right = len > 1e-6f ? right / len : eng::Vector3(1.0f, 0.0f, 0.0f);
      // Faces the wall and leans into sideways movement: moving right at 1 lowers the yaw by 0.35
      // rad, and the lean stops at 0.5 rad.
      target_yaw = c->facing_yaw - eng::clamp(glm::dot(hv, right) * 0.35f, -0.5f, 0.5f);
      rate = 1.5f;
      turn = true;
      set_pitch = true;
      target_pitch = 0.0349066f;
      break;
    }
    case Climber::GROUNDED:
      // Headings more than 1.3 rad (about 74 degrees) off the view are ignored, so walking towards
      // the camera does not swing it round.
      if (speed > 1.2f && std::fabs(eng::angle_difference(yaw, yaw_of(hv))) <= 1.3f) {
        target_yaw = yaw_of(hv);
        // The turn quickens with speed: at 2.5 the rate is 0.5 * 1.1 = 0.55, and from 4 on it
        // stays at 1.1.
        rate = eng::clamp((speed - 1.0f) / 3.0f, 0.0f, 1.0f) * 1.1f;
        turn = true;
      }
      set_pitch = true;
      target_pitch = -0.2094395f;
      break;
    default:
      // A valid focus takes precedence over movement even when it is too near or already within
      // 0.45 rad of the view; the yaw then rests. Pitch is left to the player in these states.
      if (focus_valid) {
        const eng::Vector3 to(focus_point.x - _follow.x, 0.0f, focus_point.z - _follow.z);
        if (glm::length(to) > 0.4f && std::fabs(eng::angle_difference(yaw, yaw_of(to))) > 0.45f) {
          target_yaw = yaw_of(to);
          rate = 0.9f;
          turn = true;
        }
      } else if ((c->state == Climber::HANGING || c->state == Climber::ROPE) && speed > 2.0f &&
                 std::fabs(eng::angle_difference(yaw, yaw_of(hv))) <= 1.3f) {
        target_yaw = yaw_of(hv);
        rate = 0.5f;
        turn = true;
      }
      break;
  }
  // Angle interpolation takes the short way across the wrap at pi, where a plain lerp would spin
  // the long way round.
  if (turn) yaw = eng::lerp_angle(yaw, target_yaw, eng::smoothing_factor(rate, dt));
  if (set_pitch) pitch = eng::lerp(pitch, target_pitch, eng::smoothing_factor(0.8f, dt));
}

void OrbitCamera::_shake(float dt) {
  eng::Camera3D* cam = _camera.get();
  // The offsets are tested as well as the trauma, so a leftover offset is still written back to
  // zero once the trauma is gone.
  if (trauma <= 0.0f && cam->h_offset == 0.0f && cam->v_offset == 0.0f) return;
  trauma = std::max(trauma - TRAUMA_DECAY * dt, 0.0f);
  _shake_t += dt;
  // Squaring makes small knocks mild: trauma 0.5 shakes at a quarter of full strength.
  const float k = trauma * trauma;
  const float t = 32.0f * _shake_t;
  cam->h_offset = (std::sin(1.13f * t) + 0.5f * std::sin(2.71f * t)) * 0.09f * k;
  cam->v_offset = (std::sin(1.37f * t + 1.3f) + 0.5f * std::sin(3.07f * t)) * 0.07f * k;
  cam->roll = std::sin(0.91f * t + 0.7f) * 0.035f * k;
}

void OrbitCamera::_near_hide() {
  Climber* c = target.get();
  auto* visual = dynamic_cast<eng::Node3D*>(c->find_child("Visual"));
  if (!visual) return;
  // Measured from the placed camera, so the model disappears when the arm is pulled in close and
  // would otherwise fill the view.
  const bool show = glm::distance(_camera->global_position(), _follow) >= near_hide_distance;
  if (visual->is_visible() != show) visual->set_visible(show);
}

}  // namespace tez
