// The input source of a split-screen player: once per physics tick it reads one gamepad
// straight from the input service (the shared input actions answer only keyboard and mouse
// while local play runs) into a new ClimbInputFrame. Left stick moves, triggers grab,
// shoulders pull, A jumps, B clips, Y chalks, X tucks, Back respawns, the D-pad warps (up) and
// signals (right, left, down), Start opens the pause menu. A gamepad that is unplugged leaves
// its climber holding on as it held until the device is back.
#pragma once

#include <bitset>
#include <string>

#include "engine/input/input_codes.h"
#include "player/input/local_input_source.h"

namespace tez {

class PadInputSource : public LocalInputSource {
 public:
  // Left stick deflections shorter than this read as no move.
  static constexpr float STICK_DEADZONE = 0.2f;
  // A trigger pulled beyond this holds its hand.
  static constexpr float TRIGGER_GRAB = 0.4f;

  explicit PadInputSource(std::string name = "InputSource");

  // The gamepad's device number.
  int device = 0;

  ClimbInputFrame sample() override;

 private:
  // Down now and up at this button's previous sample; remembers the state for the next.
  bool _pressed(const eng::Input& input, eng::PadButton button);

  std::bitset<static_cast<std::size_t>(eng::PadButton::COUNT)> _was_down;
  // The last frame made while the gamepad was there.
  ClimbInputFrame _last;
};

}  // namespace tez
