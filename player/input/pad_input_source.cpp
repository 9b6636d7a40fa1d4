/*
 * Reads one gamepad directly into a frame per tick and finds button presses itself by comparing
 * with the previous sample. While the device is absent it repeats a hold-only frame built from the
 * last one. It replaces the base sample entirely, so the emote wheel, the pending emote and the
 * touch assistant play no part here.
 */
#include "player/input/pad_input_source.h"

#include <cmath>

#include "core/difficulty.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "game/i_game_flow.h"
#include "player/orbit_camera.h"

namespace tez {

using eng::PadAxis;
using eng::PadButton;

PadInputSource::PadInputSource(std::string name) : LocalInputSource(std::move(name)) {}

// Has to run once per button and tick: a second call in the same tick sees the state just stored
// and returns false. Up, down, down, up gives false, true, false, false.
bool PadInputSource::_pressed(const eng::Input& input, PadButton button) {
  const bool down = input.pad_button(device, button);
  const auto i = static_cast<std::size_t>(button);
  const bool pressed = down && !_was_down[i];
  _was_down[i] = down;
  return pressed;
}

ClimbInputFrame PadInputSource::sample() {
  eng::SceneTree* t = is_inside_tree() ? tree() : nullptr;
  const std::int64_t tick = t ? static_cast<std::int64_t>(t->physics_frames()) : 0;
  const eng::Input* input = _input();
  if (!input || !input->is_pad_connected(device)) {
    // The held frame is stored as the last one again, so the grips survive any number of ticks
    // without the device. Before the first real frame there are no grips to keep. The difficulty
    // is read anew since it may change meanwhile.
    ClimbInputFrame f = _last.held();
    f.tick = tick;
    f.assist = Difficulty::is_easy();
    f.hard = Difficulty::is_hard();
    _last = f;
    return f;
  }

  ClimbInputFrame f;
  f.tick = tick;
  // The pad's Y axis is negative when pushed forward, while move.y is positive forward.
  eng::Vector2 move(input->pad_axis(device, PadAxis::LEFT_X), -input->pad_axis(device, PadAxis::LEFT_Y));
  const float length = glm::length(move);
  // The dead zone goes by the stick's length, not per axis, and does not rescale: 0.19 gives
  // nothing, 0.2 gives 0.2. A corner value of (1, 1) is cut to about (0.71, 0.71).
  if (length < STICK_DEADZONE) {
    move = eng::Vector2(0.0f);
  } else if (length > 1.0f) {
    move /= length;
  }
  f.move = move;
  if (const OrbitCamera* rig = camera_rig.get()) {
    f.look_yaw = rig->yaw;
    f.look_origin = rig->get_look_origin();
    f.look_dir = rig->get_look_direction();
  }
  const float s = std::sin(f.look_yaw), c = std::cos(f.look_yaw);
  eng::Vector3 world(move.x * c - move.y * s, 0.0f, -move.x * s - move.y * c);
  if (const float w = glm::length(world); w > 1.0f) world /= w;
  f.move_world = world;

  f.grab_left = input->pad_axis(device, PadAxis::TRIGGER_LEFT) > TRIGGER_GRAB;
  f.grab_right = input->pad_axis(device, PadAxis::TRIGGER_RIGHT) > TRIGGER_GRAB;
  f.pull = input->pad_button(device, PadButton::LEFT_SHOULDER) || input->pad_button(device, PadButton::RIGHT_SHOULDER);
  f.jump_pressed = _pressed(*input, PadButton::A);
  f.respawn_pressed = _pressed(*input, PadButton::BACK);
  f.chalk_pressed = _pressed(*input, PadButton::Y);
  f.clip_pressed = _pressed(*input, PadButton::B);
  f.warp_pressed = _pressed(*input, PadButton::DPAD_UP);
  f.tuck = input->pad_button(device, PadButton::X);
  // Every signal button is sampled, so none fires late; the first of ping, wave, help wins.
  const bool ping = _pressed(*input, PadButton::DPAD_RIGHT);
  const bool wave = _pressed(*input, PadButton::DPAD_LEFT);
  const bool help = _pressed(*input, PadButton::DPAD_DOWN);
  f.emote = ping   ? ClimbInputFrame::EMOTE_PING
            : wave ? ClimbInputFrame::EMOTE_WAVE
            : help ? ClimbInputFrame::EMOTE_HELP
                   : ClimbInputFrame::EMOTE_NONE;
  f.assist = Difficulty::is_easy();
  f.hard = Difficulty::is_hard();
  // The button is tested before the tree, so its state is remembered even outside a tree.
  if (_pressed(*input, PadButton::START) && t) {
    // At the end of the frame, so the tick finishes before the tree may pause.
    t->call_deferred(
        [t] {
          for (IGameFlow* flow : t->members<IGameFlow>(IGameFlow::GROUP)) {
            flow->open_pause_menu("main");
            break;
          }
        },
        this);
  }
  _last = f;
  return f;
}

}  // namespace tez
