/*
 * Presents the volume to Bullet as a ghost object and answers overlap questions from its own list
 * of handles, without asking Bullet again.
 */
#include "engine/physics/trigger_volume.h"

#include <algorithm>

#include "engine/physics/bullet_world.h"
#include "engine/physics/physics_world.h"

namespace eng {

TriggerVolume::TriggerVolume(std::string name) : CollisionObject(std::move(name), Mode::TRIGGER) {}

void TriggerVolume::set_monitoring(bool monitoring) {
  _monitoring = monitoring;
  // Forgets the bodies without emitting body_exited, so handlers that count entries and exits get
  // no exit here.
  if (!monitoring) _inside.clear();
}

std::vector<CollisionObject*> TriggerVolume::overlapping_bodies() const {
  std::vector<CollisionObject*> out;
  // Handles that give null are left out, so the result can be shorter than the list.
  for (const auto& h : _inside)
    if (CollisionObject* b = h.get()) out.push_back(b);
  return out;
}

bool TriggerVolume::overlaps(const CollisionObject* body) const {
  return std::any_of(_inside.begin(), _inside.end(), [body](const auto& h) { return h.refers_to(body); });
}

std::unique_ptr<btCollisionObject> TriggerVolume::_create_bt_object(btCollisionShape* shape) {
  auto ghost = std::make_unique<btPairCachingGhostObject>();
  ghost->setCollisionShape(shape);
  ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Keeps Bullet from putting the ghost to sleep.
  ghost->setActivationState(DISABLE_DEACTIVATION);
  // The ghost's own pair cache ignores the world's filter: give it ours.
  ghost->getOverlappingPairCache()->setOverlapFilterCallback(BulletWorld::shared_filter());
  return ghost;
}

void TriggerVolume::_exit_tree() {
  // Silent as well: no body_exited on leaving the tree.
  _inside.clear();
  CollisionObject::_exit_tree();
}

}  // namespace eng
