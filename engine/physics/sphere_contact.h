// Exact contact of a query sphere with the simple Bullet shapes (box, sphere, and compounds
// of them), so that sphere queries skip Bullet's general convex test where it is not needed
// (engine/physics internals only).
#pragma once

#include <LinearMath/btTransform.h>

class btCollisionShape;

namespace eng {

struct SphereContact {
  // On the shape's surface.
  btVector3 point;
  // Out of the shape, towards the sphere.
  btVector3 normal;
  // How far the sphere reaches into the shape (0 when touching).
  btScalar depth = -1;
};

enum class SphereTest { APART, TOUCHING, UNSUPPORTED };

// The deepest contact of the sphere with the shape at the pose. UNSUPPORTED when the shape
// (or a part of it) is of another kind: the caller then asks Bullet.
SphereTest sphere_contact(const btCollisionShape& shape, const btTransform& pose, const btVector3& center,
                          btScalar radius, SphereContact& out);

}  // namespace eng
