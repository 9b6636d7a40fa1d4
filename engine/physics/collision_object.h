// The base of every physics body node: collision layer and mask, contact material, and the
// Bullet object built from its shape-node children. A body registers with the tree's
// PhysicsWorld when it enters the tree (without one it does nothing) and is built lazily:
// before the next query or step after it entered, moved or changed.
//
// Layers and masks are 32-bit. Two bodies collide when A.mask & B.layer or B.mask & A.layer.
// A query sees a body when query mask & body layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/node3d.h"

class btCollisionObject;
class btCollisionShape;

namespace eng {

class BulletShape;
class CollisionShape;
class PhysicsWorld;

class CollisionObject : public Node3D {
 public:
  enum class Mode { STATIC, KINEMATIC, RIGID, TRIGGER };

  ~CollisionObject() override;

  Mode mode() const { return _mode; }
  bool is_trigger() const { return _mode == Mode::TRIGGER; }

  std::uint32_t collision_layer() const { return _layer; }
  // Takes effect at once, also for pairs already found.
  void set_collision_layer(std::uint32_t layer);
  std::uint32_t collision_mask() const { return _mask; }
  void set_collision_mask(std::uint32_t mask);

  // Contact material (ignored by trigger volumes). Friction combines by product, bounce too.
  float friction() const { return _friction; }
  void set_friction(float friction);
  float bounce() const { return _bounce; }
  void set_bounce(float bounce);

  // The world this body is registered with: none outside a tree or without physics.
  PhysicsWorld* physics_world() const { return _world; }
  // Whether a Bullet object exists for it (it has at least one valid shape and was synced).
  bool has_physics_body() const { return _bt != nullptr; }

  // The shape children in use (direct children, enabled, in child order).
  std::vector<CollisionShape*> shapes() const;
  // The first shape child in use, or nullptr.
  CollisionShape* first_shape() const;

 protected:
  CollisionObject(std::string name, Mode mode);

  void _enter_tree() override;
  void _exit_tree() override;
  void _global_transform_changed() override;

  // Subclasses' share of building and tearing down the Bullet object.
  virtual std::unique_ptr<btCollisionObject> _create_bt_object(btCollisionShape* shape);
  // After the object was added to the Bullet world (rigid bodies set gravity, velocity).
  virtual void _bt_added() {}
  // Before the object is destroyed (rigid bodies keep their velocity for the next build).
  virtual void _bt_removing() {}

  btCollisionObject* _bt_object() const { return _bt.get(); }
  // Scale of the global transform that the shape was built with.
  const Vector3& _body_scale() const { return _built_scale; }
  // Writes a pose computed by the solver back to the node without resyncing it.
  void _set_pose_from_physics(const Transform3D& rigid_pose);
  void _add_to_bt_world();
  void _remove_from_bt_world();

 private:
  friend class CollisionShape;
  friend class PhysicsWorld;

  void _shapes_changed();
  void _queue_sync(bool shape);
  // Brings the Bullet object up to date with the node (called by the world's flush).
  void _sync();
  void _rebuild(const Vector3& scale);

  Mode _mode;
  std::uint32_t _layer = 1;
  std::uint32_t _mask = 1;
  float _friction = 1.0f;
  float _bounce = 0.0f;

  PhysicsWorld* _world = nullptr;
  std::unique_ptr<BulletShape> _bt_shape;
  std::unique_ptr<btCollisionObject> _bt;
  Vector3 _built_scale{1.0f};
  bool _in_bt_world = false;
  bool _queued = false;
  bool _shape_dirty = false;
  bool _applying_pose = false;
};

}  // namespace eng
