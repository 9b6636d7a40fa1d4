#include "engine/physics/collision_shape.h"

#include "engine/physics/collision_object.h"

namespace eng {

CollisionShape::CollisionShape(std::string name) : Node3D(std::move(name)) {}

CollisionShape::CollisionShape(std::string name, Shape shape) : Node3D(std::move(name)), _shape(std::move(shape)) {}

CollisionObject* CollisionShape::body() const { return dynamic_cast<CollisionObject*>(parent()); }

void CollisionShape::set_shape(Shape shape) {
  _shape = std::move(shape);
  _notify_body();
}

void CollisionShape::set_disabled(bool disabled) {
  if (_disabled == disabled) return;
  _disabled = disabled;
  _notify_body();
}

void CollisionShape::_notify_body() {
  if (CollisionObject* b = body()) b->_shapes_changed();
}

void CollisionShape::_enter_tree() {
  _leaving = false;
  (void)global_transform();  // arms the change hook
  _notify_body();
}

void CollisionShape::_exit_tree() {
  _leaving = true;
  _notify_body();
}

void CollisionShape::_global_transform_changed() {
  // Read back at once so that the next change calls this hook again; the body itself follows
  // its own global transform, so only a change of the shape's place inside it matters here.
  (void)global_transform();
  if (!(transform() == _used_transform)) _notify_body();
}

}  // namespace eng
