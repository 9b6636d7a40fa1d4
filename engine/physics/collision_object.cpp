/*
 * Keeps a node and its Bullet object in step, in both directions. Tree entry, moves and shape
 * changes only queue the body; the later _sync() either moves the existing object or has
 * _rebuild() replace it. Solver results return through _set_pose_from_physics(), which holds
 * _applying_pose so that they do not queue another sync. Layer, mask and material setters act on a
 * live object directly, and the stored values serve later builds.
 */
#include "engine/physics/collision_object.h"

#include <algorithm>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_shape.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"

namespace eng {

namespace {

// Zero, negative and NaN components all fail, and the body then has no Bullet object until a later
// sync finds a usable scale.
bool scale_usable(const Vector3& s) { return s.x > 1e-6f && s.y > 1e-6f && s.z > 1e-6f; }

// The tolerance is absolute up to scale 1 and relative above it: 0.00001 at scale 1, 0.001 at
// scale 100. This keeps rounding noise in the global transform from causing rebuilds.
bool scale_changed(const Vector3& a, const Vector3& b) {
  const Vector3 d = glm::abs(a - b);
  return d.x > 1e-5f * std::max(1.0f, a.x) || d.y > 1e-5f * std::max(1.0f, a.y) || d.z > 1e-5f * std::max(1.0f, a.z);
}

}  // namespace

CollisionObject::CollisionObject(std::string name, Mode mode) : Node3D(std::move(name)), _mode(mode) {}

CollisionObject::~CollisionObject() {
  // Normally the body left the tree first; this covers a body destroyed while registered.
  if (_world) _world->_unregister(this);
}

void CollisionObject::set_collision_layer(std::uint32_t layer) {
  if (_layer == layer) return;
  _layer = layer;
  // Re-adding drops the pairs found under the old filter; new ones form at the next step.
  if (_in_bt_world) {
    _remove_from_bt_world();
    _add_to_bt_world();
  }
}

void CollisionObject::set_collision_mask(std::uint32_t mask) {
  if (_mask == mask) return;
  _mask = mask;
  // Bullet copies the mask into the broadphase proxy when the object is added, so changing the
  // field alone would have no effect.
  if (_in_bt_world) {
    _remove_from_bt_world();
    _add_to_bt_world();
  }
}

void CollisionObject::set_friction(float friction) {
  _friction = friction;
  if (_bt) _bt->setFriction(friction);
}

void CollisionObject::set_bounce(float bounce) {
  _bounce = bounce;
  if (_bt) _bt->setRestitution(bounce);
}

std::vector<CollisionShape*> CollisionObject::shapes() const {
  std::vector<CollisionShape*> out;
  for (const auto& c : children()) {
    auto* s = dynamic_cast<CollisionShape*>(c.get());
    // A shape marked _leaving may still be among the children but no longer counts.
    if (s && !s->_disabled && !s->_leaving) out.push_back(s);
  }
  return out;
}

CollisionShape* CollisionObject::first_shape() const {
  for (const auto& c : children()) {
    auto* s = dynamic_cast<CollisionShape*>(c.get());
    if (s && !s->_disabled && !s->_leaving) return s;
  }
  return nullptr;
}

void CollisionObject::_enter_tree() {
  _world = tree()->service<PhysicsWorld>();
  if (!_world) return;
  _world->_register(this);
  _queue_sync(true);
  (void)global_transform();  // arms the change hook
}

void CollisionObject::_exit_tree() {
  if (_world) _world->_unregister(this);
}

void CollisionObject::_global_transform_changed() {
  // Without the _applying_pose check, each solver result would queue a sync that wakes the rigid
  // body again, so it could never come to rest.
  if (_world && !_applying_pose) _queue_sync(false);
}

void CollisionObject::_shapes_changed() {
  if (_world) _queue_sync(true);
}

// Callers check _world first, as it is used here unchecked. _shape_dirty stays set until
// _rebuild() clears it, so a later plain move cannot cancel a pending shape change.
void CollisionObject::_queue_sync(bool shape) {
  if (shape) _shape_dirty = true;
  if (!_queued) _world->_queue(this);
}

// A body without a Bullet object tries to build one at every sync. When one exists, a pure move
// keeps it. For a kinematic body the old interpolation pose is kept too, and Bullet divides the
// difference by the step time: 0.1 units in 1/60 s gives 6 units per second. After a rebuild both
// poses match, so no velocity appears.
void CollisionObject::_sync() {
  const Transform3D& g = global_transform();
  const Vector3 scale = g.basis.get_scale();
  const bool rebuild = _shape_dirty || !_bt || scale_changed(scale, _built_scale);
  if (rebuild) _rebuild(scale);
  if (!_bt) return;
  const btTransform pose = to_bt(Transform3D(g.basis.orthonormalized(), g.origin));
  _bt->setWorldTransform(pose);
  // A kinematic body's velocity comes from its pose at the last step and the new one.
  if (_mode != Mode::KINEMATIC || rebuild) _bt->setInterpolationWorldTransform(pose);
  // Bullet does not simulate a sleeping body, so one moved by hand into mid-air would hang there.
  if (_mode == Mode::RIGID) _bt->activate(true);
  // BulletWorld turns off the refresh of all boxes, so a moved static body would otherwise still
  // be found at its old place.
  if (_in_bt_world) _world->_bt().world().updateSingleAabb(_bt.get());
}

// Teardown order matters: _bt_removing() runs while the object still exists, the object leaves the
// world before it is destroyed, and the shape goes last because the object points to it. Each
// early return leaves the node without a Bullet object.
void CollisionObject::_rebuild(const Vector3& scale) {
  _shape_dirty = false;
  _built_scale = scale;
  if (_bt) {
    _bt_removing();
    _remove_from_bt_world();
    _bt.reset();
  }
  _bt_shape.reset();
  if (!scale_usable(scale)) return;
  std::vector<BulletShape::Entry> entries;
  for (CollisionShape* s : shapes()) {
    s->_used_transform = s->transform();
    // Entries only borrow the descriptions; build() keeps no pointer to them.
    if (s->shape().is_valid()) entries.push_back({&s->shape(), s->transform()});
  }
  if (entries.empty()) return;
  _bt_shape = BulletShape::build(entries, scale);
  if (!_bt_shape) return;
  _bt = _create_bt_object(_bt_shape->root());
  _bt->setUserPointer(this);
  if (_mode != Mode::TRIGGER) {
    _bt->setFriction(_friction);
    _bt->setRestitution(_bounce);
  }
  const Transform3D& g = global_transform();
  const btTransform pose = to_bt(Transform3D(g.basis.orthonormalized(), g.origin));
  // The pose is set before the object is added, because Bullet computes its first bounding box on
  // insertion.
  _bt->setWorldTransform(pose);
  _bt->setInterpolationWorldTransform(pose);
  _add_to_bt_world();
  _world->_body_built();
}

std::unique_ptr<btCollisionObject> CollisionObject::_create_bt_object(btCollisionShape* shape) {
  // Zero mass makes the body immovable for the solver. There is no motion state, so poses are
  // written directly.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
  auto body = std::make_unique<btRigidBody>(info);
  if (_mode == Mode::KINEMATIC) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet skips sleeping bodies when it derives kinematic velocities, so this one must stay
    // awake.
    body->setActivationState(DISABLE_DEACTIVATION);
  }
  return body;
}

void CollisionObject::_add_to_bt_world() {
  if (!_bt || _in_bt_world || !_world) return;
  btDiscreteDynamicsWorld& w = _world->_bt().world();
  // The cast keeps all 32 bits; layer bit 31 merely makes the int negative.
  const int group = static_cast<int>(_layer);
  const int mask = static_cast<int>(_mask);
  if (auto* rb = btRigidBody::upcast(_bt.get()))
    w.addRigidBody(rb, group, mask);
  else
    w.addCollisionObject(_bt.get(), group, mask);
  _in_bt_world = true;
  // Also runs after a layer or mask change, where _bt_removing() does not, so overrides must cope
  // with repeated calls on the same object.
  _bt_added();
}

void CollisionObject::_remove_from_bt_world() {
  if (!_in_bt_world) return;
  btDiscreteDynamicsWorld& w = _world->_bt().world();
  if (auto* rb = btRigidBody::upcast(_bt.get()))
    w.removeRigidBody(rb);
  else
    w.removeCollisionObject(_bt.get());
  _in_bt_world = false;
}

void CollisionObject::_set_pose_from_physics(const Transform3D& rigid_pose) {
  _applying_pose = true;
  // The solver's pose carries no scale, so the one folded into the shape is put back; a node
  // scaled by 2 would otherwise return at scale 1.
  set_global_transform(Transform3D(rigid_pose.basis.scaled_local(_built_scale), rigid_pose.origin));
  (void)global_transform();  // re-arms the change hook
  _applying_pose = false;
}

}  // namespace eng
