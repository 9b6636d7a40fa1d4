// The Bullet world behind a PhysicsWorld: collision configuration, dispatcher, broadphase,
// solver and the dynamics world, with our layer rule installed (engine/physics internals only).
//
// Layer rule: A and B collide when A.mask & B.layer or B.mask & A.layer (Bullet's default is
// AND). The same filter must be set on every trigger's own pair cache.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

namespace eng {

class BulletWorld {
 public:
  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  btDiscreteDynamicsWorld& world() { return _world; }
  // Rebuilds the broadphase trees top-down (after many bodies were added at once).
  void optimize_broadphase() { _broadphase.optimize(); }
  // The layer rule as a Bullet filter; stateless, shared by every world and trigger.
  static btOverlapFilterCallback* shared_filter();

  // Whether two broadphase proxies may form a pair under our rule.
  static bool pair_allowed(const btBroadphaseProxy* a, const btBroadphaseProxy* b);

 private:
  struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      return pair_allowed(a, b);
    }
  };

  // Declaration order is construction order: the world last.
  btGhostPairCallback _ghost_pairs;
  btDefaultCollisionConfiguration _config;
  btCollisionDispatcher _dispatcher{&_config};
  btDbvtBroadphase _broadphase;
  btSequentialImpulseConstraintSolver _solver;
  btDiscreteDynamicsWorld _world{&_dispatcher, &_broadphase, &_solver, &_config};
};

}  // namespace eng
