/*
 * Drives a Bullet rigid body from settings kept in the node, so they can be made before the Bullet
 * object exists. Setters for mass, gravity and velocity store the value and pass it on if the
 * object is there; _create_bt_object and _bt_added apply the stored values to a new one.
 * _bt_removing saves the velocities, so a rebuilt body moves on. In a tick, _run_integration
 * offers the body's state to the callback before the solver runs, and _write_back copies the
 * solved pose to the node.
 */
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {
btRigidBody* as_rigid(btCollisionObject* o) { return static_cast<btRigidBody*>(o); }
}  // namespace

RigidBody::RigidBody(std::string name) : CollisionObject(std::move(name), Mode::RIGID) {}

void RigidBody::set_mass(float mass) {
  // Mass stays positive: Bullet treats 0 as a static body, and apply_central_impulse divides by
  // it.
  _mass = std::max(mass, 1e-4f);
  if (btRigidBody* b = as_rigid(_bt_object())) {
    btVector3 inertia(0, 0, 0);
    b->getCollisionShape()->calculateLocalInertia(_mass, inertia);
    b->setMassProps(_mass, inertia);
    b->updateInertiaTensor();
    // Bullet keeps gravity as a force, acceleration times mass, so it is set again for the new
    // mass.
    _apply_gravity();
  }
}

void RigidBody::set_angular_factor(const Vector3& factor) {
  _angular_factor = factor;
  if (btRigidBody* b = as_rigid(_bt_object())) b->setAngularFactor(to_bt(factor));
}

void RigidBody::set_ccd_enabled(bool enabled) {
  _ccd = enabled;
  _apply_ccd();
}

void RigidBody::set_use_gravity(bool use) {
  _use_gravity = use;
  _apply_gravity();
}

void RigidBody::set_gravity_scale(float scale) {
  _gravity_scale = scale;
  _apply_gravity();
}

Vector3 RigidBody::world_gravity() const { return physics_world() ? physics_world()->gravity() : Vector3(0.0f, -9.8f, 0.0f); }

Vector3 RigidBody::total_gravity() const { return _use_gravity ? world_gravity() * _gravity_scale : Vector3(0.0f); }

Vector3 RigidBody::linear_velocity() const {
  if (btRigidBody* b = as_rigid(_bt_object())) return from_bt(b->getLinearVelocity());
  return _linear_velocity;
}

void RigidBody::set_linear_velocity(const Vector3& v) {
  _linear_velocity = v;
  if (btRigidBody* b = as_rigid(_bt_object())) b->setLinearVelocity(to_bt(v));
}

Vector3 RigidBody::angular_velocity() const {
  if (btRigidBody* b = as_rigid(_bt_object())) return from_bt(b->getAngularVelocity());
  return _angular_velocity;
}

void RigidBody::set_angular_velocity(const Vector3& w) {
  _angular_velocity = w;
  if (btRigidBody* b = as_rigid(_bt_object())) b->setAngularVelocity(to_bt(w));
}

void RigidBody::apply_central_impulse(const Vector3& impulse) {
  // Before the Bullet object exists the impulse becomes stored velocity: 10 on a mass of 2 adds 5.
  if (btRigidBody* b = as_rigid(_bt_object()))
    b->applyCentralImpulse(to_bt(impulse));
  else
    _linear_velocity += impulse / _mass;
}

void RigidBody::set_integrate_callback(IntegrateCallback callback) {
  _callback = std::move(callback);
  _integration = static_cast<bool>(_callback);
}

void RigidBody::_integrate(PhysicsWorld& world, BodyState& state, double dt) {
  if (_callback) _callback(world, state, dt);
}

std::unique_ptr<btCollisionObject> RigidBody::_create_bt_object(btCollisionShape* shape) {
  btVector3 inertia(0, 0, 0);
  shape->calculateLocalInertia(_mass, inertia);
  // Without a motion state, poses go through the world transform, which _write_back reads.
  btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, shape, inertia);
  auto body = std::make_unique<btRigidBody>(info);
  body->setActivationState(DISABLE_DEACTIVATION);
  // Keeps the Bullet world from overwriting the gravity of this body, which has its own scale and
  // switch.
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body->setAngularFactor(to_bt(_angular_factor));
  body->setLinearVelocity(to_bt(_linear_velocity));
  body->setAngularVelocity(to_bt(_angular_velocity));
  // Damping needs dt to be converted, so it waits for the next step.
  _damping_dirty = true;
  return body;
}

void RigidBody::_bt_added() {
  _apply_gravity();
  _apply_ccd();
}

void RigidBody::_bt_removing() {
  if (btRigidBody* b = as_rigid(_bt_object())) {
    _linear_velocity = from_bt(b->getLinearVelocity());
    _angular_velocity = from_bt(b->getAngularVelocity());
  }
}

void RigidBody::_apply_gravity() {
  if (btRigidBody* b = as_rigid(_bt_object())) b->setGravity(to_bt(total_gravity()));
}

void RigidBody::_apply_ccd() {
  btRigidBody* b = as_rigid(_bt_object());
  if (!b) return;
  if (!_ccd) {
    b->setCcdMotionThreshold(0.0f);
    b->setCcdSweptSphereRadius(0.0f);
    return;
  }
  float inner = 0.0f;
  for (CollisionShape* s : shapes()) {
    const float r = s->shape().inner_radius();
    inner = inner == 0.0f ? r : std::min(inner, r);
  }
  const Vector3 sc = _body_scale();
  inner *= std::min({sc.x, sc.y, sc.z});
  if (inner <= 0.0f) inner = 0.05f;
  // Sweeping starts when a step moves the body more than half its inner radius: 0.2 gives a
  // threshold of 0.1 and a swept sphere of radius 0.16, a little smaller than the inner radius.
  b->setCcdMotionThreshold(0.5f * inner);
  b->setCcdSweptSphereRadius(0.8f * inner);
}

void RigidBody::_apply_damping(double dt) {
  btRigidBody* b = as_rigid(_bt_object());
  if (!b || dt <= 0.0) return;
  // Bullet scales by (1 - d)^dt per step; ours is max(0, 1 - damp * dt).
  auto convert = [dt](float damp) {
    if (damp <= 0.0f) return 0.0f;
    // With damp 2 and dt 0.1, keep is 0.8 and the result is 1 - 0.8^10, about 0.893; Bullet's (1 -
    // 0.893)^0.1 is 0.8 again. Once damp * dt reaches 1, keep is 0 and the velocity is damped away
    // entirely.
    const double keep = std::max(0.0, 1.0 - damp * dt);
    return static_cast<float>(1.0 - std::pow(keep, 1.0 / dt));
  };
  b->setDamping(convert(_linear_damp), convert(_angular_damp));
  _damping_dirty = false;
}

void RigidBody::_run_integration(PhysicsWorld& world, double dt) {
  btRigidBody* b = as_rigid(_bt_object());
  if (!b) return;
  BodyState state;
  state.transform = from_bt(b->getWorldTransform());
  state.linear_velocity = from_bt(b->getLinearVelocity());
  state.angular_velocity = from_bt(b->getAngularVelocity());
  state.total_gravity = total_gravity();
  state.inverse_mass = b->getInvMass();
  const Transform3D before = state.transform;
  const Handle<RigidBody> self(this);
  _integrate(world, state, dt);
  // The callback may have freed or rebuilt the body.
  if (!self.get()) return;
  b = as_rigid(_bt_object());
  if (!b) return;
  if (!(state.transform == before)) {
    // The callback may leave scale or skew in the basis, which a Bullet transform should not hold.
    const Transform3D pose(state.transform.basis.orthonormalized(), state.transform.origin);
    const btTransform t = to_bt(pose);
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    // Refreshes the bounding box now, so queries in the callbacks that follow find the body at its
    // new place.
    if (b->getBroadphaseHandle()) world._bt().world().updateSingleAabb(b);
    _set_pose_from_physics(pose);
  }
  b->setLinearVelocity(to_bt(state.linear_velocity));
  b->setAngularVelocity(to_bt(state.angular_velocity));
}

void RigidBody::_write_back() {
  if (btRigidBody* b = as_rigid(_bt_object())) _set_pose_from_physics(from_bt(b->getWorldTransform()));
}

}  // namespace eng
