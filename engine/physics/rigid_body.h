// A body moved by the solver: mass, contact material, damping, engine gravity with a scale,
// continuous collision detection, and an optional integration callback that runs in tick
// step 2 (before the fixed-rate updates) and may read and change the body's state. It never
// sleeps.
#pragma once

#include <functional>

#include "engine/physics/body_state.h"
#include "engine/physics/collision_object.h"

namespace eng {

class RigidBody : public CollisionObject {
 public:
  using IntegrateCallback = std::function<void(PhysicsWorld& world, BodyState& state, double dt)>;

  explicit RigidBody(std::string name = "RigidBody");

  float mass() const { return _mass; }
  void set_mass(float mass);
  // Per-axis factor on rotation; zero locks rotation.
  Vector3 angular_factor() const { return _angular_factor; }
  void set_angular_factor(const Vector3& factor);
  void set_lock_rotation(bool locked) { set_angular_factor(locked ? Vector3(0.0f) : Vector3(1.0f)); }

  bool is_ccd_enabled() const { return _ccd; }
  void set_ccd_enabled(bool enabled);

  // Per second: each step multiplies the velocity by max(0, 1 - damp * dt).
  float linear_damp() const { return _linear_damp; }
  void set_linear_damp(float damp) { _linear_damp = damp; _damping_dirty = true; }
  float angular_damp() const { return _angular_damp; }
  void set_angular_damp(float damp) { _angular_damp = damp; _damping_dirty = true; }

  // Engine gravity: the world's gravity times the scale, or none.
  bool uses_gravity() const { return _use_gravity; }
  void set_use_gravity(bool use);
  float gravity_scale() const { return _gravity_scale; }
  void set_gravity_scale(float scale);
  // The gravity acting on this body now (zero when off).
  Vector3 total_gravity() const;
  // The world's default gravity ((0, -9.8, 0) outside a world).
  Vector3 world_gravity() const;

  Vector3 linear_velocity() const;
  void set_linear_velocity(const Vector3& v);
  Vector3 angular_velocity() const;
  void set_angular_velocity(const Vector3& w);
  void apply_central_impulse(const Vector3& impulse);

  // Runs once per tick in step 2 with the world for queries. Setting one turns integration on.
  void set_integrate_callback(IntegrateCallback callback);
  bool has_integration() const { return _integration; }

 protected:
  // The integration step; by default runs the callback. Subclasses may override it and turn
  // integration on with set_integration_enabled.
  virtual void _integrate(PhysicsWorld& world, BodyState& state, double dt);
  void set_integration_enabled(bool enabled) { _integration = enabled; }

  std::unique_ptr<btCollisionObject> _create_bt_object(btCollisionShape* shape) override;
  void _bt_added() override;
  void _bt_removing() override;

 private:
  friend class PhysicsWorld;

  void _apply_gravity();
  void _apply_ccd();
  void _run_integration(PhysicsWorld& world, double dt);
  void _apply_damping(double dt);
  void _write_back();

  float _mass = 1.0f;
  Vector3 _angular_factor{1.0f};
  bool _ccd = false;
  float _linear_damp = 0.0f;
  float _angular_damp = 0.0f;
  bool _damping_dirty = true;
  bool _use_gravity = true;
  float _gravity_scale = 1.0f;
  // Kept while no Bullet body exists (before entering, across rebuilds).
  Vector3 _linear_velocity{0.0f};
  Vector3 _angular_velocity{0.0f};
  IntegrateCallback _callback;
  bool _integration = false;
};

}  // namespace eng
