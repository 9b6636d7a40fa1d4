/*
 * Samples the shared input actions, the camera and the difficulty into one frame per tick, and
 * runs the timing of the emote key. The camera yaw is read before the world move is worked out,
 * because that move is the stick turned by the yaw. In touch mode the finished frame goes through
 * the touch assistant last, which rewrites parts of it. Grab blocking, the emote timer and wheel
 * ownership carry over between ticks, so an extra sample in a tick would lose or repeat nothing
 * visibly but still advance that state.
 */
#include "player/input/local_input_source.h"

#include <cmath>

#include "coop/team.h"
#include "core/difficulty.h"
#include "core/touch_mode.h"
#include "engine/input/input.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/i_emote_wheel.h"
#include "player/orbit_camera.h"

namespace tez {

namespace {

// Gives the first member of the group, or null when there is no tree or no wheel; callers handle
// null.
IEmoteWheel* find_wheel(const eng::SceneTree* tree) {
  if (!tree) return nullptr;
  for (IEmoteWheel* w : tree->members<IEmoteWheel>(IEmoteWheel::GROUP)) return w;
  return nullptr;
}

}  // namespace

LocalInputSource::LocalInputSource(std::string name) : eng::Node(std::move(name)), clock_msec(eng::Os::ticks_msec) {}

LocalInputSource::~LocalInputSource() = default;

void LocalInputSource::_enter_tree() { add_to_group(GROUP); }

eng::Input* LocalInputSource::_input() const { return is_inside_tree() ? tree()->service<eng::Input>() : nullptr; }

// The assistant gets the same climber and rig as this source, so both work from one camera.
void LocalInputSource::setup(Climber* climber, OrbitCamera* rig) {
  camera_rig = rig;
  touch->climber = climber;
  touch->camera_rig = rig;
}

ClimbInputFrame LocalInputSource::sample() {
  ClimbInputFrame f;
  if (is_inside_tree()) f.tick = static_cast<std::int64_t>(tree()->physics_frames());
  const eng::Input* input = _input();
  if (input) f.move = input->vector("move_left", "move_right", "move_back", "move_forward");
  if (const OrbitCamera* rig = camera_rig.get()) {
    f.look_yaw = rig->yaw;
    f.look_origin = rig->get_look_origin();
    f.look_dir = rig->get_look_direction();
  }
  // Without a rig the yaw stays 0 and forward (0, 1) gives (0, 0, -1). With a yaw of a quarter
  // turn, sine 1 and cosine 0, the same stick gives (-1, 0, 0).
  const float s = std::sin(f.look_yaw), c = std::cos(f.look_yaw);
  // (move.x, 0, -move.y) turned about up by look_yaw.
  eng::Vector3 mw(f.move.x * c - f.move.y * s, 0.0f, -f.move.x * s - f.move.y * c);
  const float len = glm::length(mw);
  if (len > 1.0f) mw /= len;
  f.move_world = mw;
  const bool touch_mode = TouchMode::enabled();

  if (input) {
    const bool left = input->is_action_pressed("grab_left");
    const bool right = input->is_action_pressed("grab_right");
    const bool captured = input->is_mouse_captured();
    // The click that captures the pointer again must not count as a grab. It is still down when
    // the capture returns, so the block stays until both buttons are up, and the next click grabs.
    if (!captured) _block_grab_until_release = true;
    if (_block_grab_until_release && captured && !left && !right) _block_grab_until_release = false;
    f.grab_left = left && !_block_grab_until_release;
    f.grab_right = right && !_block_grab_until_release;
    f.pull = input->is_action_pressed("pull_up");
    f.jump_pressed = input->is_action_just_pressed("jump");
    f.respawn_pressed = input->is_action_just_pressed("respawn");
    f.chalk_pressed = input->is_action_just_pressed("chalk");
    f.clip_pressed = input->is_action_just_pressed("clip_rope");
    f.warp_pressed = input->is_action_just_pressed("team_warp");
    f.tuck = input->is_action_pressed("tuck_legs");
  }
  f.emote = _sample_emote(input);
  f.assist = Difficulty::is_easy();
  f.hard = Difficulty::is_hard();
  if (touch_mode) return touch->process(f);
  return f;
}

int LocalInputSource::_sample_emote(const eng::Input* input) {
  int e = 0;
  // Taken and cleared before the team test, so a choice made without an active team is discarded
  // and does not fire later.
  if (pending_emote != 0) {
    e = pending_emote;
    pending_emote = 0;
  }
  eng::SceneTree* t = is_inside_tree() ? tree() : nullptr;
  if (!Team::get_active()) {
    _emote_down_at = -1.0;
    // When the team goes away with the wheel open, the wheel is closed and its choice thrown away.
    if (_wheel_mine) {
      if (IEmoteWheel* w = find_wheel(t)) w->close_wheel();
      _wheel_mine = false;
    }
    return 0;
  }
  if (!input) return e;
  if (input->is_action_just_pressed("emote_ping"))
    e = ClimbInputFrame::EMOTE_PING;
  else if (input->is_action_just_pressed("emote_wave"))
    e = ClimbInputFrame::EMOTE_WAVE;
  else if (input->is_action_just_pressed("emote_help"))
    e = ClimbInputFrame::EMOTE_HELP;
  const double now = static_cast<double>(clock_msec ? clock_msec() : eng::Os::ticks_msec()) / 1000.0;
  if (input->is_action_pressed("emote")) {
    if (_emote_down_at < 0.0) {
      _emote_down_at = now;
    } else if (!_wheel_mine && now - _emote_down_at >= WHEEL_HOLD) {
      // With the key down at 10.00 s, the wheel opens at the first tick from 10.25 s on. The flag
      // is set even when no wheel exists, so it is tried only once per hold.
      _wheel_mine = true;
      if (IEmoteWheel* w = find_wheel(t)) w->open_wheel();
    }
  } else if (_emote_down_at >= 0.0) {
    if (_wheel_mine) {
      // With no wheel in the scene the pointer never left the centre: the smart choice.
      IEmoteWheel* w = find_wheel(t);
      const int choice = w ? w->close_wheel() : ClimbInputFrame::EMOTE_SMART;
      // A choice of 0 leaves e alone, so a kind pressed in this same tick still goes out.
      if (choice != 0) e = choice;
    } else {
      e = ClimbInputFrame::EMOTE_SMART;
    }
    _emote_down_at = -1.0;
    _wheel_mine = false;
  }
  return e;
}

}  // namespace tez
