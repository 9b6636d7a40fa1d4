// The camera's collision-aware arm: it reaches `length` backward along its own +Z from its
// origin and shortens itself where geometry on its mask is in the way, keeping its child
// camera (the first Node3D child) at the reachable end.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/node3d.h"

namespace eng {
class PhysicsWorld;
}

namespace tez {

class SpringArm : public eng::Node3D {
 public:
  explicit SpringArm(std::string name = "SpringArm");

  // Wanted reach, m.
  float length = 4.2f;
  // Layers that push the camera in.
  std::uint32_t mask = 0;
  // Radius of the swept probe sphere, m: the camera stays this far from rock.
  float probe_radius = 0.2f;
  // Bodies the probe ignores (the followed climber's body).
  std::vector<eng::ObjectId> exclude;

  // Sweeps the probe with the world (none: the full length) and places the child camera.
  void update(eng::PhysicsWorld* world);
  // The reach the last update gave, m.
  float current_length() const { return _current; }

 private:
  float _current = 0.0f;
};

}  // namespace tez
