// A shape node: one collision shape of the body it is a direct child of. Its own transform is
// the shape's place inside the body (scale allowed). May be added, changed or removed while
// the body is in the tree.
#pragma once

#include "engine/physics/shape.h"
#include "engine/scene/node3d.h"

namespace eng {

class CollisionObject;

class CollisionShape : public Node3D {
 public:
  explicit CollisionShape(std::string name = "CollisionShape");
  CollisionShape(std::string name, Shape shape);

  const Shape& shape() const { return _shape; }
  void set_shape(Shape shape);
  // A disabled shape takes no part in collisions or queries.
  bool is_disabled() const { return _disabled; }
  void set_disabled(bool disabled);

  // The body this shape belongs to (its parent), or nullptr.
  CollisionObject* body() const;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _global_transform_changed() override;

 private:
  friend class CollisionObject;

  void _notify_body();

  Shape _shape;
  // The local transform the body last built its collision shape with.
  Transform3D _used_transform;
  bool _disabled = false;
  bool _leaving = false;
};

}  // namespace eng
