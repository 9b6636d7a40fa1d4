// The game's spine as a gamepad player's Start button reaches it: the first member of the
// group "game_flow" that implements this opens its pause menu; with none, nothing opens.
#pragma once

#include <string_view>

namespace tez {

class IPauseFlow {
 public:
  virtual ~IPauseFlow() = default;
  // Opens the pause menu on that screen; refused where there is no menu to open.
  virtual void open_pause_menu(std::string_view screen) = 0;
};

}  // namespace tez
