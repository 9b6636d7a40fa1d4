// The practice wall the game opens on until the generated mountain exists: a rock wall with
// holds of every kind and a beam, two belay rings one above the other, a block with a ledge to
// mantle onto, a sign, the sun, the effects node and the player rig standing in front of the
// wall, facing it.
#pragma once

#include "engine/core/transform3d.h"

namespace eng {
class Node;
class Node3D;
class SceneTree;
}  // namespace eng

namespace tez {

class BelayRing;
class PlayerRoot;

class PracticeScene {
 public:
  PracticeScene() = delete;

  // Where the climber stands at the start (the wall's face is the plane z = 0, seen from +z).
  static constexpr eng::Vector3 START{0.0f, 1.0f, 3.0f};

  // What build made.
  struct Built {
    eng::Node3D* root = nullptr;    // "Practice"
    PlayerRoot* player = nullptr;   // "Player"
    BelayRing* low_ring = nullptr;  // "Нижнее кольцо"
    BelayRing* high_ring = nullptr; // "Верхнее кольцо"
  };

  // Gives the tree what the scene needs and lacks: a physics world, and the game's default
  // bindings for an input service that has no actions yet.
  static void install_services(eng::SceneTree& tree);
  // Builds the scene under parent (which should sit at the world origin); the player's camera
  // becomes the current view.
  static Built build(eng::Node* parent);
};

}  // namespace tez
