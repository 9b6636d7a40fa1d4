// The Bullet collision shape of one body, built from its shape nodes' descriptions with the
// body's scale folded in (Bullet bodies carry only rotation and position). Owns every Bullet
// shape it made, compound children included (engine/physics internals only).
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/shape.h"

class btCollisionShape;
class btCompoundShape;

namespace eng {

class BulletShape {
 public:
  // One shape of the body, placed in the body's frame (scale allowed).
  struct Entry {
    const Shape* shape;
    Transform3D transform;
  };

  BulletShape();
  ~BulletShape();
  BulletShape(const BulletShape&) = delete;
  BulletShape& operator=(const BulletShape&) = delete;

  // Nullptr when no entry describes a valid shape.
  static std::unique_ptr<BulletShape> build(const std::vector<Entry>& entries, const Vector3& body_scale);

  btCollisionShape* root() const { return _root; }

  // The margin of a box or cylinder of these half extents: Bullet's usual one, but at most
  // half the thinnest extent, since it lies inside the shape (thin holds stay exact).
  static float inner_margin(const Vector3& half_extents);

 private:
  btCollisionShape* _make(const Shape& shape, const Vector3& scale);
  // Makes the shape, placed at transform inside a frame of outer_scale, a child of compound.
  void _add_child(btCompoundShape& compound, const Shape& shape, const Transform3D& transform,
                  const Vector3& outer_scale);
  btCollisionShape* _own(std::unique_ptr<btCollisionShape> s);

  std::vector<std::unique_ptr<btCollisionShape>> _owned;
  btCollisionShape* _root = nullptr;
};

}  // namespace eng
