// Nature round the start area, drawn from the main stream: up to 90 scattered trees and five
// that frame the camp, bushes and rocks, 600 flowers and sixteen distant hills. Every tree and
// rock collides as a body of its own; their looks are drawn in a few instanced batches (tree
// trunks, tree cones, bush and rock balls, hills, flowers), so the whole of nature costs a
// handful of draw calls.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/physics/static_body.h"
#include "engine/scene/node3d.h"

namespace tez {

class LevelBuilder;

class StartNature {
 public:
  explicit StartNature(LevelBuilder& world) : _w(world) {}

  static constexpr int MAX_TREES = 90;
  static constexpr int TREE_ATTEMPTS = 1500;
  static constexpr int SCRUB_ATTEMPTS = 70;
  static constexpr int FLOWERS = 600;
  static constexpr int HILLS = 16;

  // Trees under "Decor/Trees", then bushes and rocks, flowers and hills, in that order.
  void build();

  // A tree at a ground point, scale s: a body under parent with a trunk-high cylinder collider
  // (radius 0.3 s, height 2 s, centred s above the ground) carrying its scale and the turns of
  // its three cones (one main-stream draw each) for the batches.
  eng::StaticBody* _tree(eng::Node* parent, const eng::Vector3& point, float s);

  // (Re)draws the trunk and cone batches from the tree bodies left under "Decor/Trees": a
  // builder that removes trees calls it afterwards.
  static void redraw_trees(LevelBuilder& world);

 private:
  void _trees();
  void _bushes_and_rocks();
  void _flowers();
  void _hills();

  LevelBuilder& _w;
};

}  // namespace tez
