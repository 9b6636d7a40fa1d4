/*
 * Turns shape descriptions into Bullet shapes by splitting each placement into a rigid pose and a
 * scale, then multiplying the scale into the dimensions. build() goes through _make() for a lone
 * unmoved shape and through _add_child() otherwise; compound descriptions recurse between those
 * two. Each finished shape passes through _own(), so the BulletShape must outlive any Bullet
 * object that uses its root.
 */
#include "engine/physics/bullet_shape.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"

namespace eng {

namespace {

// Floor for box and cylinder half extents and for sphere and capsule radii: a box flattened to
// nothing on one axis is still 0.001 thick. Hull points are not clamped.
constexpr float kMinSize = 0.0005f;
constexpr float kDefaultMargin = 0.04f;

// A scaled shape frame: the rotation Bullet can carry, and the scale left for the geometry.
struct SplitFrame {
  Transform3D rigid;
  Vector3 scale;
};

// The outer scale also moves the origin: with outer scale (2, 1, 1), a shape at (1, 0, 0) lands at
// (2, 0, 0). An uneven outer scale over a slanted rotation gives a skew, which a rotation plus a
// scale cannot fully express.
SplitFrame split(const Transform3D& t, const Vector3& outer_scale) {
  const Basis m = Basis::from_scale(outer_scale) * t.basis;
  return {Transform3D(m.orthonormalized(), outer_scale * t.origin), m.get_scale()};
}

bool is_identity(const Transform3D& t) {
  return t.origin == Vector3(0.0f) && t.basis.is_equal_approx(Basis(), 1e-6f);
}

}  // namespace

// Defined here because destroying _owned needs the complete btCollisionShape type, which the
// header only declares.
BulletShape::BulletShape() = default;
BulletShape::~BulletShape() = default;

// Half extents (1, 1, 1) give the default 0.04; (0.02, 1, 1) give 0.01.
float BulletShape::inner_margin(const Vector3& half_extents) {
  return std::min(kDefaultMargin, 0.5f * std::min({half_extents.x, half_extents.y, half_extents.z}));
}

// The returned pointer stays valid while _owned grows, since only the unique_ptrs move. Bullet
// compounds hold plain pointers to their children and never delete them.
btCollisionShape* BulletShape::_own(std::unique_ptr<btCollisionShape> s) {
  _owned.push_back(std::move(s));
  return _owned.back().get();
}

void BulletShape::_add_child(btCompoundShape& compound, const Shape& shape, const Transform3D& transform,
                             const Vector3& outer_scale) {
  const SplitFrame f = split(transform, outer_scale);
  if (btCollisionShape* child = _make(shape, f.scale)) compound.addChildShape(to_bt(f.rigid), child);
}

// Returns nullptr for an invalid or empty description; callers leave such a shape out.
btCollisionShape* BulletShape::_make(const Shape& shape, const Vector3& scale) {
  if (!shape.is_valid()) return nullptr;
  switch (shape.kind) {
    case Shape::Kind::BOX: {
      const Vector3 h = glm::max(shape.half_extents() * scale, Vector3(kMinSize));
      auto box = std::make_unique<btBoxShape>(to_bt(h));
      box->setMargin(inner_margin(h));
      return _own(std::move(box));
    }
    case Shape::Kind::SPHERE: {
      // A Bullet sphere has one radius, so the largest axis wins: radius 0.5 under scale (1, 2, 1)
      // becomes 1.
      const float r = std::max(shape.radius * std::max({scale.x, scale.y, scale.z}), kMinSize);
      return _own(std::make_unique<btSphereShape>(r));
    }
    case Shape::Kind::CAPSULE: {
      const float r = std::max(shape.radius * std::max(scale.x, scale.z), kMinSize);
      // Height includes both caps, while Bullet wants only the part between their centres. Radius
      // 0.5 and height 2 give 1; widened by 2 in x, the radius is 1 and the middle part shrinks to
      // 0.
      const float total = std::max(shape.height * scale.y, 2.0f * r);
      return _own(std::make_unique<btCapsuleShape>(r, total - 2.0f * r));
    }
    case Shape::Kind::CYLINDER: {
      const Vector3 h = glm::max(Vector3(shape.radius * scale.x, 0.5f * shape.height * scale.y, shape.radius * scale.z),
                                 Vector3(kMinSize));
      auto cyl = std::make_unique<btCylinderShape>(to_bt(h));
      cyl->setMargin(inner_margin(h));
      return _own(std::move(cyl));
    }
    case Shape::Kind::CONVEX: {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounding box update, which is done once after all points are in
      // and the margin is set, as the cached box includes the margin.
      for (const Vector3& p : shape.points) hull->addPoint(to_bt(p * scale), false);
      hull->setMargin(0.0f);
      hull->recalcLocalAabb();
      return _own(std::move(hull));
    }
    case Shape::Kind::COMPOUND: {
      auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shape.parts.size()));
      for (const Shape::Part& part : shape.parts) _add_child(*compound, part.shape, part.transform, scale);
      if (compound->getNumChildShapes() == 0) return nullptr;
      return _own(std::move(compound));
    }
    case Shape::Kind::NONE: break;
  }
  return nullptr;
}

std::unique_ptr<BulletShape> BulletShape::build(const std::vector<Entry>& entries, const Vector3& body_scale) {
  auto out = std::make_unique<BulletShape>();
  // A single shape at the body's origin needs no compound around it.
  if (entries.size() == 1) {
    const SplitFrame f = split(entries[0].transform, body_scale);
    // The root has no offset of its own, so this shortcut holds only when the remaining pose is
    // identity; the scale is already in the geometry.
    if (is_identity(f.rigid)) {
      out->_root = out->_make(*entries[0].shape, f.scale);
      return out->_root ? std::move(out) : nullptr;
    }
  }
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(entries.size()));
  for (const Entry& e : entries) out->_add_child(*compound, *e.shape, e.transform, body_scale);
  if (compound->getNumChildShapes() == 0) return nullptr;
  out->_root = out->_own(std::move(compound));
  return out;
}

}  // namespace eng
