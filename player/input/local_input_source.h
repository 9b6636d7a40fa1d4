// The keyboard-and-mouse input source of a player rig: once per physics tick it samples the
// input actions into a new ClimbInputFrame (look fields from the camera rig, grabs under the
// pointer-capture rule, presses, the emote key with its hold-to-open wheel). In touch mode the
// frame passes through the touch assistant. The co-op gamepad source overrides `sample`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/scene/node.h"
#include "player/input/climb_input_frame.h"
#include "player/input/touch_input.h"

namespace eng {
class Input;
}

namespace tez {

class Climber;
class OrbitCamera;

class LocalInputSource : public eng::Node {
 public:
  static constexpr std::string_view GROUP = "local_input";
  // Hold time of "emote" that opens the emote wheel, s.
  static constexpr float WHEEL_HOLD = 0.25f;

  explicit LocalInputSource(std::string name = "InputSource");
  ~LocalInputSource() override;

  // Source of the look fields; set by setup.
  eng::Handle<OrbitCamera> camera_rig;
  // The touch assistant; lives as long as the source.
  std::unique_ptr<TouchInput> touch = std::make_unique<TouchInput>();
  // Grabs stay off until the pointer is captured and both grab actions are up.
  bool _block_grab_until_release = false;
  // An emote kind chosen on the team overlay's touch buttons, taken by the next sample.
  static inline int pending_emote = 0;
  // Clock time (s) at which "emote" was first seen held; -1 = not held.
  double _emote_down_at = -1.0;
  // This source opened the emote wheel and must close it.
  bool _wheel_mine = false;
  // The millisecond clock the emote timing reads (the platform's by default).
  std::function<std::uint64_t()> clock_msec;

  virtual void setup(Climber* climber, OrbitCamera* rig);
  // A new frame for this tick; called exactly once per physics tick.
  virtual ClimbInputFrame sample();

 protected:
  void _enter_tree() override;
  eng::Input* _input() const;
  int _sample_emote(const eng::Input* input);
};

}  // namespace tez
