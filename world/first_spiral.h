// The first spiral section: the last hand-placed climb, from the first shelf (12 m) up tier 1's
// leaning front face to the second shelf (26 m), where the generated route begins. A pillar
// with a planked top, wet stones and brackets, a wet log traverse, a leaning rung ladder to a
// hanging platform, slopers to the rim, three belay rings and the checkpoint "Вторая полка".
// Everything climbable goes under "Route_FirstAscent/6_Spiral1"; its hold rolls, wet drops and
// planks take 32 draws of the second stream, its pillar's strata 70 of the main stream.
#pragma once

#include "engine/core/transform3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class LevelBuilder;

class FirstSpiral {
 public:
  explicit FirstSpiral(LevelBuilder& world) : _w(world) {}

  // The second shelf's checkpoint, where the generated route starts.
  static eng::Vector3 second_shelf();

  void build();

  // A railing along z at x on a floor at height y: the collider box (0.1 wide, 1 m high)
  // stops a climber; its three posts and two rails are meshes.
  static void _side_rail(eng::Node* parent, float x, float front_z, float back_z, float y);

 private:
  LevelBuilder& _w;
};

}  // namespace tez
