// The game's spine as the world and the overlay talk to it: the first member of the group
// "game_flow" that implements this answers; with none, there is no menu to open.
#pragma once

#include <string_view>

namespace tez {

class IGameFlow {
 public:
  static constexpr std::string_view GROUP = "game_flow";

  virtual ~IGameFlow() = default;
  // True in a real run, where the pause menu and its camps screen exist.
  virtual bool menu_available() const = 0;
  // Opens the pause menu on the camps screen, from the camp with that id.
  virtual void open_camps_menu(std::string_view camp_id) = 0;
  // Opens the pause menu on that screen (refused outside play and during the summit view).
  virtual void open_pause_menu(std::string_view screen) = 0;
};

}  // namespace tez
