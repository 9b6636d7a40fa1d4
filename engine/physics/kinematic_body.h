// A directly posed body (a mechanism's moving floor or car): its node's pose is its pose, seen
// by queries in the same tick. Rigid bodies resting on it are carried by the velocity of its
// last two poses, which the game can read too.
#pragma once

#include "engine/physics/collision_object.h"

namespace eng {

class KinematicBody : public CollisionObject {
 public:
  explicit KinematicBody(std::string name = "KinematicBody");

  // Velocity between the poses at the last two physics steps (zero before the first).
  Vector3 linear_velocity() const;
  Vector3 angular_velocity() const;
  // Velocity of a body-fixed point (world coordinates) from the two last poses.
  Vector3 velocity_at(const Vector3& world_point) const;
};

}  // namespace eng
