#include "player/input/touch_input.h"

namespace tez {

ClimbInputFrame TouchInput::process(ClimbInputFrame frame) { return frame; }

}  // namespace tez
