/*
 * Keeps a Bullet world in step with the scene's collision objects, advances it and answers queries
 * against it. Objects register here, and changed ones wait in a dirty list until flush syncs them;
 * queries, integrate and step flush before they use Bullet. A step then sets damping, runs the
 * solver, writes poses back and last of all works out trigger events. Queries share one filter,
 * accepts, and the contact queries share one collector with a deepest-contact and an overlap mode.
 * Integration and trigger events go through handles, which give null once their object is freed.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_shape.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_contact.h"
#include "engine/physics/trigger_volume.h"

namespace eng {

namespace {

// A ray hit closer than this fraction means the ray started inside the shape.
constexpr btScalar kInsideFraction = 1e-6f;
// This many bodies built at once make the broadphase trees worth rebuilding.
constexpr std::size_t kBulkBuild = 64;

// Layers are tested first, bit by bit: a body with layer bits 4 passes mask 6 (4 & 6 = 4) but not
// mask 3 (4 & 3 = 0). The exclude list comes last and is searched linearly, so it should stay
// short.
bool accepts(const btBroadphaseProxy* proxy, const QueryParams& params) {
  if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & params.mask)) return false;
  const auto* bt = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const auto* body = static_cast<const CollisionObject*>(bt->getUserPointer());
  if (!body) return false;
  if (body->is_trigger()) {
    if (!params.include_triggers || !static_cast<const TriggerVolume*>(body)->is_monitorable()) return false;
  } else if (!params.include_bodies) {
    return false;
  }
  const ObjectId id = body->object_id();
  return std::find(params.exclude.begin(), params.exclude.end(), id) == params.exclude.end();
}

CollisionObject* body_of(const btCollisionObject* bt) {
  return bt ? static_cast<CollisionObject*>(bt->getUserPointer()) : nullptr;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  const QueryParams& params;
  RayCallback(const btVector3& from, const btVector3& to, const QueryParams& p)
      : ClosestRayResultCallback(from, to), params(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, params); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    // Returning the current closest fraction leaves the ray unclipped, so a farther surface can
    // still be found.
    if (r.m_hitFraction <= kInsideFraction) return m_closestHitFraction;
    return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
  }
};

// Contacts of a query shape with the world: the deepest one, or the distinct bodies.
struct ContactCallback : btCollisionWorld::ContactResultCallback {
  const QueryParams& params;
  // Tells which side of a contact is the query. It is filled in by sphere_contacts or
  // shape_contacts, whose stack holds the object, and is not valid after they return.
  const btCollisionObject* query;
  // Rest-contact mode.
  std::optional<RestContact> deepest;
  // Overlap mode (when out is not empty).
  std::span<OverlapHit> out;
  std::size_t count = 0;

  ContactCallback(const QueryParams& p, const btCollisionObject* q) : params(p), query(q) {}
  // An empty out means deepest-contact mode, which is never full, since a later contact may be
  // deeper.
  bool full() const { return !out.empty() && count >= out.size(); }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return !full() && accepts(proxy, params); }

  // point on the body's surface, normal out of the body.
  void add(CollisionObject* body, const btVector3& point, const btVector3& normal, btScalar depth) {
    // Depth is the negated contact distance: a gap of 0.01 gives -0.01 and is dropped, while exact
    // touching gives 0 and counts.
    if (!body || depth < 0) return;
    if (!out.empty()) {
      if (full()) return;
      for (std::size_t i = 0; i < count; ++i)
        if (out[i].body == body) return;
      out[count++] = OverlapHit{body, body->object_id()};
      return;
    }
    if (deepest && depth <= deepest->depth) return;
    deepest = RestContact{from_bt(point), from_bt(normal), depth, body, body->object_id()};
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // Bullet may hand over the query as A or as B, so the other side's point is chosen and the
    // normal is turned to lead out of the body.
    const bool query_is_a = a->getCollisionObject() == query;
    const btCollisionObject* other = query_is_a ? b->getCollisionObject() : a->getCollisionObject();
    // Bullet's normal on B points from B towards A.
    add(body_of(other), query_is_a ? cp.m_positionWorldOnB : cp.m_positionWorldOnA,
        query_is_a ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB, -cp.getDistance());
    return 0;
  }
};

// A sphere against every candidate of the broadphase: exact tests for boxes and spheres,
// Bullet's own for the other shapes.
struct SphereQuery : btBroadphaseAabbCallback {
  btCollisionWorld& world;
  btCollisionObject& query;
  ContactCallback& contacts;
  btVector3 center;
  btScalar radius;

  SphereQuery(btCollisionWorld& w, btCollisionObject& q, ContactCallback& c, const btVector3& ctr, btScalar r)
      : world(w), query(q), contacts(c), center(ctr), radius(r) {}
  bool process(const btBroadphaseProxy* proxy) override {
    if (contacts.full() || !accepts(proxy, contacts.params)) return true;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    SphereContact c;
    switch (sphere_contact(*obj->getCollisionShape(), obj->getWorldTransform(), center, radius, c)) {
      case SphereTest::APART: break;
      case SphereTest::TOUCHING: contacts.add(body_of(obj), c.point, c.normal, c.depth); break;
      // Results come back through contacts.addSingleResult, which tells the sides apart by the
      // address of the query object, so this must be the same object as contacts.query.
      case SphereTest::UNSUPPORTED: world.contactPairTest(&query, obj, contacts); break;
    }
    return true;
  }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const QueryParams& params;
  SweepCallback(const btVector3& from, const btVector3& to, const QueryParams& p)
      : ClosestConvexResultCallback(from, to), params(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, params); }
};

// Offers SphereQuery the bodies whose bounding boxes meet that of the sphere: centre (1, 2, 3)
// with radius 0.5 searches from (0.5, 1.5, 2.5) to (1.5, 2.5, 3.5). The temporary query object
// never joins the world, so it can't find itself.
void sphere_contacts(btCollisionWorld& world, const Vector3& center, float radius, ContactCallback& contacts) {
  btSphereShape sphere(radius);
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
  contacts.query = &query;
  const btVector3 c = to_bt(center), ext(radius, radius, radius);
  SphereQuery q(world, query, contacts, c, radius);
  world.getBroadphase()->aabbTest(c - ext, c + ext, q);
}

// Runs fn with a Bullet shape for a query shape built on the stack (no allocation). Only the
// simple convex kinds are supported; returns false for the others.
template <class F>
bool with_query_shape(const Shape& shape, F&& fn) {
  if (!shape.is_valid()) return false;
  switch (shape.kind) {
    case Shape::Kind::SPHERE: {
      btSphereShape s(shape.radius);
      fn(static_cast<btConvexShape&>(s));
      return true;
    }
    case Shape::Kind::BOX: {
      const Vector3 h = shape.half_extents();
      btBoxShape s(to_bt(h));
      s.setMargin(BulletShape::inner_margin(h));
      fn(static_cast<btConvexShape&>(s));
      return true;
    }
    case Shape::Kind::CAPSULE: {
      // Bullet wants the distance between the cap centres, not the full height: height 1.8 and
      // radius 0.3 give 1.2. The max keeps it from going negative: height 0.4 with radius 0.3
      // gives 0, a plain sphere.
      const float total = std::max(shape.height, 2.0f * shape.radius);
      btCapsuleShape s(shape.radius, total - 2.0f * shape.radius);
      fn(static_cast<btConvexShape&>(s));
      return true;
    }
    case Shape::Kind::CYLINDER: {
      const Vector3 h(shape.radius, 0.5f * shape.height, shape.radius);
      btCylinderShape s(to_bt(h));
      s.setMargin(BulletShape::inner_margin(h));
      fn(static_cast<btConvexShape&>(s));
      return true;
    }
    default: break;
  }
  return false;
}

// The contacts of a query shape at a pose (the kinds with_query_shape supports; others find
// nothing).
void shape_contacts(btCollisionWorld& world, const Shape& shape, const Transform3D& pose, ContactCallback& contacts) {
  with_query_shape(shape, [&](btConvexShape& s) {
    btCollisionObject query;
    query.setCollisionShape(&s);
    // A Bullet transform is a rotation and an origin, so scale in the pose is removed and does not
    // enlarge the query shape.
    query.setWorldTransform(to_bt(pose.orthonormalized()));
    contacts.query = &query;
    world.contactTest(&query, contacts);
  });
}

}  // namespace

PhysicsWorld::PhysicsWorld() : _bullet(std::make_unique<BulletWorld>()) {
  _bullet->world().setGravity(to_bt(_gravity));
}

// The loop ends because _unregister removes the object from _objects. It has to run while _bullet
// still exists, as the Bullet objects leave its world here.
PhysicsWorld::~PhysicsWorld() {
  // Bodies normally left the tree before the services go; detach any that did not.
  while (!_objects.empty()) _unregister(_objects.back());
}

void PhysicsWorld::set_gravity(const Vector3& gravity) {
  _gravity = gravity;
  _bullet->world().setGravity(to_bt(gravity));
  // Rigid bodies carry their own gravity in Bullet and ignore the world's, so each one is told.
  for (RigidBody* b : _rigid) b->_apply_gravity();
}

std::size_t PhysicsWorld::bullet_object_count() const {
  return static_cast<std::size_t>(_bullet->world().getNumCollisionObjects());
}

// --- registration ------------------------------------------------------------------------

void PhysicsWorld::_register(CollisionObject* object) {
  _objects.push_back(object);
  if (object->mode() == CollisionObject::Mode::RIGID) _rigid.push_back(static_cast<RigidBody*>(object));
  if (object->mode() == CollisionObject::Mode::TRIGGER) _triggers.push_back(static_cast<TriggerVolume*>(object));
}

void PhysicsWorld::_unregister(CollisionObject* object) {
  if (object->_bt) {
    // The hook may read velocities from the Bullet object, so it runs while that still exists;
    // then the object leaves the Bullet world before it is destroyed, and the shape it points to
    // goes last.
    object->_bt_removing();
    object->_remove_from_bt_world();
  }
  object->_bt.reset();
  object->_bt_shape.reset();
  object->_world = nullptr;
  if (object->_queued) {
    // Recently queued bodies sit at the back.
    for (std::size_t i = _dirty.size(); i-- > 0;)
      if (_dirty[i] == object) {
        // Set to null rather than erased, so indices stay valid if flush is walking the list;
        // flush skips nulls.
        _dirty[i] = nullptr;
        break;
      }
    object->_queued = false;
  }
  auto drop = [object](auto& list) {
    for (std::size_t i = list.size(); i-- > 0;)
      if (list[i] == object) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  };
  drop(_objects);
  if (object->mode() == CollisionObject::Mode::RIGID) drop(_rigid);
  if (object->mode() == CollisionObject::Mode::TRIGGER) drop(_triggers);
}

void PhysicsWorld::_queue(CollisionObject* object) {
  // Adds without looking for an earlier entry. _unregister clears a single one, so an object must
  // be queued at most once at a time.
  object->_queued = true;
  _dirty.push_back(object);
}

void PhysicsWorld::flush() {
  if (_dirty.empty()) return;
  const std::size_t built_before = _built_since_optimize;
  // Syncing reads transforms only, but stay safe if something queues more meanwhile.
  for (std::size_t i = 0; i < _dirty.size(); ++i) {
    CollisionObject* o = _dirty[i];
    if (!o) continue;
    // Cleared before the sync, so a change made during it can queue the object again and be
    // handled later in this same loop.
    o->_queued = false;
    o->_sync();
  }
  _dirty.clear();
  // Counts just what was built during this flush: from 10 to 80 is 70, at least 64, so the trees
  // are rebuilt at once. The counter is not reset, so step rebuilds them again later.
  if (_built_since_optimize - built_before >= kBulkBuild) _bullet->optimize_broadphase();
}

// --- stepping ----------------------------------------------------------------------------

void PhysicsWorld::integrate(double dt) {
  flush();
  _integrating.clear();
  // Collected as handles first, because a callback may add or free bodies and so change _rigid
  // during the loop.
  for (RigidBody* b : _rigid)
    if (b->_integration) _integrating.emplace_back(b);
  for (const Handle<RigidBody>& h : _integrating) {
    RigidBody* b = h.get();
    if (!b || b->_world != this) continue;
    b->_run_integration(*this, dt);
  }
  _integrating.clear();
}

void PhysicsWorld::_update_damping(double dt) {
  // The Bullet damping value depends on dt, so a new dt means converting it for all bodies.
  // _damping_dt starts at 0, so the first step counts as a change.
  const bool dt_changed = dt != _damping_dt;
  _damping_dt = dt;
  for (RigidBody* b : _rigid)
    if (dt_changed || b->_damping_dirty) b->_apply_damping(dt);
}

void PhysicsWorld::step(double dt) {
  flush();
  // With no time to advance, pending changes are still synced, but nothing moves and no trigger
  // event fires.
  if (dt <= 0.0) return;
  _update_damping(dt);
  // Zero substeps makes Bullet advance by exactly dt in one step, instead of splitting time into
  // fixed steps and interpolating.
  _bullet->world().stepSimulation(static_cast<btScalar>(dt), 0);
  for (RigidBody* b : _rigid) b->_write_back();
  // Once Bullet has moved a bulk of new resting bodies into its fixed tree, rebuild it.
  if (_built_since_optimize >= kBulkBuild && ++_steps_since_build >= 3) {
    _bullet->optimize_broadphase();
    _built_since_optimize = 0;
  }
  _update_triggers();
}

void PhysicsWorld::_update_triggers() {
  _events.clear();
  btOverlappingPairCache* world_pairs = _bullet->world().getPairCache();
  btManifoldArray manifolds;
  for (TriggerVolume* t : _triggers) {
    if (!t->_monitoring) continue;
    _touching.clear();
    // A trigger without a ghost in the Bullet world touches nothing, so whatever was inside it
    // leaves below.
    if (auto* ghost = static_cast<btPairCachingGhostObject*>(t->_bt.get()); ghost && t->_in_bt_world) {
      btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
      for (int i = 0; i < pairs.size(); ++i) {
        // The ghost's own cache has no collision algorithms: the world's pair has them.
        btBroadphasePair* wp = world_pairs->findPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1);
        if (!wp || !wp->m_algorithm) continue;
        manifolds.clear();
        wp->m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
          const btPersistentManifold* pm = manifolds[m];
          bool inside = false;
          // Only real penetration counts: a point at distance -0.01 is inside, one at 0 or 0.01 is
          // not. One such point is enough.
          for (int k = 0; k < pm->getNumContacts() && !inside; ++k) inside = pm->getContactPoint(k).getDistance() < 0.0f;
          if (!inside) continue;
          const btCollisionObject* other = pm->getBody0() == ghost ? pm->getBody1() : pm->getBody0();
          CollisionObject* body = body_of(other);
          if (body && std::find(_touching.begin(), _touching.end(), body) == _touching.end()) _touching.push_back(body);
        }
      }
    }
    // Leaving first, then entering, each in a stable order.
    for (std::size_t i = 0; i < t->_inside.size();) {
      // A freed body gives null and is dropped from _inside without an exit event.
      CollisionObject* b = t->_inside[i].get();
      if (b && std::find(_touching.begin(), _touching.end(), b) != _touching.end()) {
        ++i;
        continue;
      }
      if (b) _events.push_back({Handle<TriggerVolume>(t), t->_inside[i], false});
      t->_inside.erase(t->_inside.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (CollisionObject* b : _touching) {
      if (t->overlaps(b)) continue;
      t->_inside.emplace_back(b);
      _events.push_back({Handle<TriggerVolume>(t), Handle<CollisionObject>(b), true});
    }
  }
  // Handlers run after all Bullet work: they may free or move anything.
  for (std::size_t i = 0; i < _events.size(); ++i) {
    // Resolved anew for each event, as an earlier handler may have freed the trigger or the body.
    TriggerVolume* t = _events[i].trigger.get();
    CollisionObject* b = _events[i].body.get();
    if (!t || !b) continue;
    if (_events[i].entered)
      t->body_entered.emit(b);
    else
      t->body_exited.emit(b);
  }
  _events.clear();
}

// --- queries -----------------------------------------------------------------------------

std::optional<RayHit> PhysicsWorld::intersect_ray(const Vector3& from, const Vector3& to, const QueryParams& params) {
  flush();
  const btVector3 a = to_bt(from), b = to_bt(to);
  RayCallback cb(a, b, params);
  _bullet->world().rayTest(a, b, cb);
  if (!cb.hasHit()) return std::nullopt;
  CollisionObject* body = body_of(cb.m_collisionObject);
  if (!body) return std::nullopt;
  RayHit hit;
  hit.position = from_bt(cb.m_hitPointWorld);
  hit.normal = glm::normalize(from_bt(cb.m_hitNormalWorld));
  hit.body = body;
  hit.body_id = body->object_id();
  hit.fraction = cb.m_closestHitFraction;
  return hit;
}

std::optional<RestContact> PhysicsWorld::rest_contact(const Vector3& center, float radius, const QueryParams& params) {
  flush();
  // Written this way round so that a NaN radius is rejected as well.
  if (!(radius > 0.0f)) return std::nullopt;
  ContactCallback contacts(params, nullptr);
  sphere_contacts(_bullet->world(), center, radius, contacts);
  return contacts.deepest;
}

std::optional<RestContact> PhysicsWorld::rest_contact(const Shape& shape, const Transform3D& pose,
                                                      const QueryParams& params) {
  if (shape.kind == Shape::Kind::SPHERE) return rest_contact(pose.origin, shape.radius, params);
  flush();
  ContactCallback contacts(params, nullptr);
  shape_contacts(_bullet->world(), shape, pose, contacts);
  return contacts.deepest;
}

std::size_t PhysicsWorld::overlap_shape(const Shape& shape, const Transform3D& pose, const QueryParams& params,
                                        std::span<OverlapHit> out) {
  // An empty out would switch ContactCallback to deepest-contact mode, so it must not get that
  // far.
  if (out.empty()) return 0;
  flush();
  ContactCallback contacts(params, nullptr);
  contacts.out = out;
  if (shape.kind == Shape::Kind::SPHERE) {
    if (!(shape.radius > 0.0f)) return 0;
    sphere_contacts(_bullet->world(), pose.origin, shape.radius, contacts);
  } else {
    shape_contacts(_bullet->world(), shape, pose, contacts);
  }
  return contacts.count;
}

std::size_t PhysicsWorld::overlap_sphere(const Vector3& center, float radius, const QueryParams& params,
                                         std::span<OverlapHit> out) {
  return overlap_shape(Shape::sphere(radius), Transform3D(center), params, out);
}

std::optional<SphereCastHit> PhysicsWorld::cast_sphere(const Vector3& from, const Vector3& to, float radius,
                                                       const QueryParams& params) {
  flush();
  if (radius <= 0.0f) return std::nullopt;
  btSphereShape sphere(radius);
  const btVector3 a = to_bt(from), b = to_bt(to);
  SweepCallback cb(a, b, params);
  // Both ends have the same identity rotation, so the sweep is a pure translation.
  _bullet->world().convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), a),
                                   btTransform(btQuaternion::getIdentity(), b), cb);
  if (!cb.hasHit()) return std::nullopt;
  CollisionObject* body = body_of(cb.m_hitCollisionObject);
  if (!body) return std::nullopt;
  SphereCastHit hit;
  hit.fraction = cb.m_closestHitFraction;
  hit.point = from_bt(cb.m_hitPointWorld);
  hit.normal = glm::normalize(from_bt(cb.m_hitNormalWorld));
  hit.body = body;
  hit.body_id = body->object_id();
  return hit;
}

}  // namespace eng
