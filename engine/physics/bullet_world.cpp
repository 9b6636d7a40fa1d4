#include "engine/physics/bullet_world.h"

namespace eng {

BulletWorld::BulletWorld() {
  _broadphase.getOverlappingPairCache()->setOverlapFilterCallback(shared_filter());
  _broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&_ghost_pairs);
  // Static bodies never move on their own: their boxes are refreshed when their node moves.
  _world.setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() {
  for (int i = _world.getNumCollisionObjects() - 1; i >= 0; --i)
    _world.removeCollisionObject(_world.getCollisionObjectArray()[i]);
}

btOverlapFilterCallback* BulletWorld::shared_filter() {
  static LayerFilter filter;
  return &filter;
}

bool BulletWorld::pair_allowed(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
  if (!((a->m_collisionFilterGroup & b->m_collisionFilterMask) || (b->m_collisionFilterGroup & a->m_collisionFilterMask)))
    return false;
  const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  const bool ghost_a = oa->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
  const bool ghost_b = ob->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
  // Triggers watch bodies, not each other.
  if (ghost_a && ghost_b) return false;
  // Two bodies the solver never moves need no pair.
  if (!ghost_a && !ghost_b && oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject()) return false;
  return true;
}

}  // namespace eng
