/*
 * Tests a query sphere against a Bullet box or sphere in closed form, and against a compound by
 * recursing into its children and keeping the deepest contact. The box test works in the box's own
 * frame and turns its result back at the end; the sphere test needs only the two centres. The
 * output contact has meaning only when TOUCHING is returned.
 */
#include "engine/physics/sphere_contact.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace eng {

namespace {

SphereTest sphere_box(const btBoxShape& box, const btTransform& pose, const btVector3& center, btScalar radius,
                      SphereContact& out) {
  const btVector3 h = box.getHalfExtentsWithMargin();
  const btVector3 p = pose.invXform(center);
  // The point of the box nearest the centre. It equals p when the centre is inside or on the
  // surface, so d is then zero and gives no direction.
  btVector3 q(btClamped(p.x(), -h.x(), h.x()), btClamped(p.y(), -h.y(), h.y()), btClamped(p.z(), -h.z(), h.z()));
  btVector3 n;
  btScalar depth;
  const btVector3 d = p - q;
  const btScalar d2 = d.length2();
  if (d2 > 0) {
    // A distance of exactly the radius still counts as touching, with depth 0.
    if (d2 > radius * radius) return SphereTest::APART;
    const btScalar len = btSqrt(d2);
    n = d / len;
    depth = radius - len;
  } else {
    // The centre is inside: leave through the nearest face (ties: y, then z, then x).
    const btScalar gx = h.x() - btFabs(p.x()), gy = h.y() - btFabs(p.y()), gz = h.z() - btFabs(p.z());
    int axis = 1;
    btScalar gap = gy;
    if (gz < gap) {
      axis = 2;
      gap = gz;
    }
    if (gx < gap) {
      axis = 0;
      gap = gx;
    }
    const btScalar s = p[axis] < 0 ? btScalar(-1) : btScalar(1);
    n = btVector3(0, 0, 0);
    n[axis] = s;
    q[axis] = s * h[axis];
    // To get out, the centre must cross the gap and then a full radius. With h = (1, 1, 1), p =
    // (0.8, 0, 0) and radius 0.5, the gap is 0.2 along x and the depth 0.7.
    depth = radius + gap;
  }
  out.point = pose * q;
  out.normal = pose.getBasis() * n;
  out.depth = depth;
  return SphereTest::TOUCHING;
}

SphereTest sphere_sphere(const btSphereShape& sphere, const btTransform& pose, const btVector3& center,
                         btScalar radius, SphereContact& out) {
  const btScalar rs = sphere.getRadius();
  const btVector3 d = center - pose.getOrigin();
  const btScalar len = d.length();
  if (len > radius + rs) return SphereTest::APART;
  // Centres that coincide give no direction, so up is used instead of dividing by zero.
  const btVector3 n = len > SIMD_EPSILON ? d / len : btVector3(0, 1, 0);
  out.point = pose.getOrigin() + n * rs;
  out.normal = n;
  out.depth = radius + rs - len;
  return SphereTest::TOUCHING;
}

}  // namespace

SphereTest sphere_contact(const btCollisionShape& shape, const btTransform& pose, const btVector3& center,
                          btScalar radius, SphereContact& out) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return sphere_box(static_cast<const btBoxShape&>(shape), pose, center, radius, out);
    case SPHERE_SHAPE_PROXYTYPE:
      return sphere_sphere(static_cast<const btSphereShape&>(shape), pose, center, radius, out);
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      SphereTest result = SphereTest::APART;
      for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        SphereContact c;
        const SphereTest t = sphere_contact(*compound.getChildShape(i), pose * compound.getChildTransform(i), center,
                                            radius, c);
        // Gives up even if an earlier child touched, since this child might hold a deeper contact;
        // out may already be written by then.
        if (t == SphereTest::UNSUPPORTED) return t;
        // The first touching child is taken whatever out held before; on equal depth the earlier
        // child stays.
        if (t == SphereTest::TOUCHING && (result == SphereTest::APART || c.depth > out.depth)) {
          out = c;
          result = t;
        }
      }
      return result;
    }
    default: break;
  }
  return SphereTest::UNSUPPORTED;
}

}  // namespace eng
