// The game's spine ("Game"): start-up, menu, play and pause, new climb, continue and travel.
// For now it holds the place where every new climb begins.
#pragma once

#include "engine/core/transform3d.h"
#include "engine/scene/node.h"

namespace tez {

class GameFlow : public eng::Node {
 public:
  // Where a climber stands at the base camp, facing the mountain (yaw 0); also the spawn
  // wherever no base campfire exists.
  static constexpr eng::Vector3 BASE_SPAWN{0.0f, 0.7f, 20.0f};

  explicit GameFlow(std::string name = "Game") : eng::Node(std::move(name)) {}
};

}  // namespace tez
