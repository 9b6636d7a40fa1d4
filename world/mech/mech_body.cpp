/*
 * Sets up the collision layers of a mechanism's moving part and hands the loads reported on it to
 * the owning mechanism.
 */
#include "world/mech/mech_body.h"

#include "core/phys_layers.h"
#include "world/i_load_owner.h"

namespace tez {

MechBody::MechBody(std::string name) : eng::KinematicBody(std::move(name)) {
  set_collision_layer(PhysLayers::MECHANISMS);
  set_collision_mask(0);
}

void MechBody::add_load(const eng::Vector3& point, const eng::Vector3& force, eng::Node* who) {
  // An owner that is no ILoadOwner makes the cast null, and the load is dropped.
  if (auto* owner = dynamic_cast<ILoadOwner*>(mech.get())) owner->on_load(point, force, who, mech_tag);
}

eng::CollisionShape* MechBody::add_box(const eng::Vector3& size, const eng::Transform3D& transform) {
  auto shape = std::make_unique<eng::CollisionShape>("Box", eng::Shape::box(size));
  shape->set_transform(transform);
  return add_child(std::move(shape));
}

}  // namespace tez
