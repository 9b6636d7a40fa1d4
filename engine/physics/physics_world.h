// The rigid-body physics of one scene tree (a TreeService): it runs the rigid bodies'
// integration callbacks in tick step 2, one Bullet step of exactly dt in tick step 4, writes
// the bodies' poses back to their nodes and fires trigger enter/exit events. It also answers
// ray, rest-contact, overlap and sphere-cast queries at any time, the world's build included:
// bodies that entered or moved are brought up to date before each query.
//
//   tree.add_service(std::make_unique<PhysicsWorld>());
//   auto* world = tree.service<PhysicsWorld>();
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/physics_query.h"
#include "engine/physics/shape.h"
#include "engine/scene/tree_service.h"

namespace eng {

class BulletWorld;
class CollisionObject;
class RigidBody;
class TriggerVolume;

class PhysicsWorld : public TreeService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The default gravity of every rigid body that uses engine gravity (m/s²).
  Vector3 gravity() const { return _gravity; }
  void set_gravity(const Vector3& gravity);

  // --- queries ---------------------------------------------------------------------------
  // Closest hit along the segment. A ray that starts inside a shape does not report it.
  std::optional<RayHit> intersect_ray(const Vector3& from, const Vector3& to, const QueryParams& params = {});
  // The single deepest contact of a sphere with the bodies it touches.
  std::optional<RestContact> rest_contact(const Vector3& center, float radius, const QueryParams& params = {});
  // The same for a shape (sphere, box, capsule or cylinder) at a pose.
  std::optional<RestContact> rest_contact(const Shape& shape, const Transform3D& pose, const QueryParams& params = {});
  // Bodies the shape (sphere, box, capsule or cylinder) overlaps, each once, at most out.size()
  // of them. Returns how many were written.
  std::size_t overlap_shape(const Shape& shape, const Transform3D& pose, const QueryParams& params,
                            std::span<OverlapHit> out);
  std::size_t overlap_sphere(const Vector3& center, float radius, const QueryParams& params, std::span<OverlapHit> out);
  // A sphere moved from `from` to `to`: the first touch, if any.
  std::optional<SphereCastHit> cast_sphere(const Vector3& from, const Vector3& to, float radius,
                                           const QueryParams& params = {});

  // --- stepping --------------------------------------------------------------------------
  // Tick step 2: every rigid body's integration callback, in the order they entered.
  void integrate(double dt);
  // Tick step 4: one solver step of exactly dt, poses back to the nodes, trigger events.
  void step(double dt);
  // Brings every entered, moved or changed body up to date now (queries and steps do this).
  void flush();

  void on_tick_begin(SceneTree& tree, double dt) override { (void)tree; integrate(dt); }
  void on_tick_end(SceneTree& tree, double dt) override { (void)tree; step(dt); }

  // Counts for tests and benchmarks.
  std::size_t body_count() const { return _objects.size(); }
  std::size_t bullet_object_count() const;

 private:
  friend class CollisionObject;
  friend class RigidBody;

  struct TriggerEvent {
    Handle<TriggerVolume> trigger;
    Handle<CollisionObject> body;
    bool entered;
  };

  BulletWorld& _bt() { return *_bullet; }
  void _register(CollisionObject* object);
  void _unregister(CollisionObject* object);
  void _queue(CollisionObject* object);
  void _body_built() { ++_built_since_optimize; _steps_since_build = 0; }
  void _update_triggers();
  void _update_damping(double dt);

  std::unique_ptr<BulletWorld> _bullet;
  Vector3 _gravity{0.0f, -9.8f, 0.0f};
  std::vector<CollisionObject*> _objects;
  std::vector<CollisionObject*> _dirty;
  std::vector<RigidBody*> _rigid;
  std::vector<TriggerVolume*> _triggers;
  // Reused every tick (no allocation in steady state).
  std::vector<Handle<RigidBody>> _integrating;
  std::vector<TriggerEvent> _events;
  std::vector<CollisionObject*> _touching;
  double _damping_dt = 0.0;
  // Bodies built since the broadphase trees were last rebuilt, and steps since then: Bullet
  // moves resting proxies into its fixed tree one insertion at a time over its first steps.
  std::size_t _built_since_optimize = 0;
  int _steps_since_build = 0;
};

}  // namespace eng
