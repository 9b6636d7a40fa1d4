// One physics tick of one climber's intent, whatever device produced it. Every input source
// builds a new frame per tick and pushes it to its climber. A frame converts to and from a
// dictionary with short keys: its copy form and the body of the co-op input message.
#pragma once

#include <cstdint>

#include "engine/core/transform3d.h"
#include "engine/core/variant.h"

namespace tez {

class ClimbInputFrame {
 public:
  // Emote kinds a frame carries.
  static constexpr int EMOTE_NONE = 0;
  static constexpr int EMOTE_PING = 1;
  static constexpr int EMOTE_WAVE = 2;
  static constexpr int EMOTE_HELP = 3;
  static constexpr int EMOTE_SMART = 9;  // the climber chooses the kind itself

  // A new frame with its own serial and every field at its default.
  ClimbInputFrame();

  // Physics frame number at which it was sampled; carried along, not interpreted.
  std::int64_t tick = 0;
  // Stick or keys: x right, y forward, length at most 1.
  eng::Vector2 move{0.0f};
  // move turned into the horizontal world plane by the camera yaw, length at most 1.
  eng::Vector3 move_world{0.0f};
  // Start of the aim ray (the camera position); zero means none.
  eng::Vector3 look_origin{0.0f};
  // Aim direction, any length; zero means "use the facing".
  eng::Vector3 look_dir{0.0f, 0.0f, -1.0f};
  // Camera yaw in radians (0 looks along -Z).
  float look_yaw = 0.0f;
  // Held: the hand wants to hold; false releases it.
  bool grab_left = false;
  bool grab_right = false;
  // Held: pull up.
  bool pull = false;
  // One-shot presses: true only in the tick the control went down.
  bool jump_pressed = false;
  bool respawn_pressed = false;
  bool chalk_pressed = false;
  bool clip_pressed = false;  // nearest interactable, else clip or unclip the rope
  bool warp_pressed = false;  // ask the co-op team for a warp to an offered camp
  // Held: tuck the legs.
  bool tuck = false;
  // Emote kind (EMOTE_*); a non-zero value is a one-shot.
  int emote = EMOTE_NONE;
  // Easy difficulty in force.
  bool assist = false;
  // Hard difficulty in force.
  bool hard = false;
  // Air steering toward magnet_point asked for (honoured only with assist).
  bool magnet = false;
  eng::Vector3 magnet_point{0.0f};

  // Tells frames apart: every new frame (made empty or by from_dict) gets the next serial;
  // a C++ copy of a frame is the same frame and keeps it.
  std::uint64_t serial() const { return _serial; }

  // All twenty fields under their short keys, in the fixed order, each in its own type.
  eng::Dictionary to_dict() const;
  // A new frame from a dictionary of our own making: a missing key, or a value of the wrong
  // type or not finite, gives the field's default; "e" is taken as an integer; unknown keys
  // are ignored. from_dict(f.to_dict()) reproduces every field of f exactly.
  static ClimbInputFrame from_dict(const eng::Dictionary& d);
  // The same for a dictionary from outside (a client's input message): stick vectors are
  // clamped to length 1, a non-zero look_dir is made unit length, and an emote that is no
  // known kind becomes none.
  static ClimbInputFrame from_remote_dict(const eng::Dictionary& d);

  // A new frame that only holds on: this frame's grips, look and tuck, with no motion, pull,
  // presses or emote (a climber whose player is away keeps hanging where it hangs).
  ClimbInputFrame held() const;

  // Every field equal (the serial is not compared).
  bool same_fields(const ClimbInputFrame& other) const;

 private:
  std::uint64_t _serial;
};

}  // namespace tez
