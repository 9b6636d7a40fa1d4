// What the menu layer asks of the game's spine: the node it is given as its flow implements
// this; with none, the menu's buttons do nothing.
#pragma once

#include <string_view>
#include <vector>

namespace tez {

class Campfire;

class IMenuFlow {
 public:
  virtual ~IMenuFlow() = default;
  // Leaves the pause menu; from the title menu continues the climb or starts one.
  virtual void resume() = 0;
  // A new climb from the base camp.
  virtual void start_new() = 0;
  // Back to the save's last camp.
  virtual void continue_last() = 0;
  // To a lit camp (the base camp for an unknown or unlit one).
  virtual void travel_to(std::string_view camp_id) = 0;
  // Back to the title menu.
  virtual void open_main_menu() = 0;
  // Saves and quits the game.
  virtual void quit_game() = 0;
  // The campfires present: the base camp first, then the others in camp order.
  virtual std::vector<Campfire*> fires() const = 0;
  // The campfire of that camp, or nullptr.
  virtual Campfire* find_fire(std::string_view camp_id) const = 0;
};

}  // namespace tez
