// The player scene: the one place a player rig is made, for the main scene's "Player" and for
// every further rig co-op spawns. The tree, reached by name:
//
//   <root> PlayerRoot
//     "Climber" Climber (it gives itself its collision capsule)
//       "Visual" the drawn body
//     "InputSource" LocalInputSource
//     "CameraRig" OrbitCamera
//       "Pitch" -> "SpringArm" -> "Camera"
//     "DebugDraw" ClimberDebugDraw (starts hidden)
//     "BelayRope" BelayRope
#pragma once

#include <memory>
#include <string>

#include "player/player_root.h"

namespace tez {

class PlayerScene {
 public:
  PlayerScene() = delete;

  // A new rig named `name`, not yet in a tree; its transform places the climber.
  static std::unique_ptr<PlayerRoot> instantiate(std::string name = "Player");
  // Whether a rig has every node of the tree above under its name and class.
  static bool has_expected_tree(const PlayerRoot& root);
};

}  // namespace tez
