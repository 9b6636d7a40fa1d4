// What a rigid body's integration callback may read and change in tick step 2. The pose and
// velocities it leaves are the body's starting state for the solver step.
#pragma once

#include "engine/core/transform3d.h"

namespace eng {

struct BodyState {
  // World pose: rotation and position (the node's scale is not part of it).
  Transform3D transform;
  Vector3 linear_velocity{0.0f};
  Vector3 angular_velocity{0.0f};
  // Gravity the engine applies to the body in the coming step (scale included; zero when
  // engine gravity is off). Read only.
  Vector3 total_gravity{0.0f};
  // 1 / mass. Read only.
  float inverse_mass = 0.0f;
};

}  // namespace eng
