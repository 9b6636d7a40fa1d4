/*
 * Reads velocities from the Bullet body; each getter gives zero while no Bullet object exists.
 */
#include "engine/physics/kinematic_body.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet_convert.h"

namespace eng {

KinematicBody::KinematicBody(std::string name) : CollisionObject(std::move(name), Mode::KINEMATIC) {}

Vector3 KinematicBody::linear_velocity() const {
  const auto* b = static_cast<const btRigidBody*>(_bt_object());
  return b ? from_bt(b->getLinearVelocity()) : Vector3(0.0f);
}

Vector3 KinematicBody::angular_velocity() const {
  const auto* b = static_cast<const btRigidBody*>(_bt_object());
  return b ? from_bt(b->getAngularVelocity()) : Vector3(0.0f);
}

Vector3 KinematicBody::velocity_at(const Vector3& world_point) const {
  const auto* b = static_cast<const btRigidBody*>(_bt_object());
  if (!b) return Vector3(0.0f);
  // Bullet wants the point relative to the body's origin, still in world axes: for a body at (10,
  // 0, 0) and a point at (12, 0, 0) it gets (2, 0, 0).
  return from_bt(b->getVelocityInLocalPoint(to_bt(world_point) - b->getWorldTransform().getOrigin()));
}

}  // namespace eng
