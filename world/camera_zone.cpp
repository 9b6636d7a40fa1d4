#include "world/camera_zone.h"

#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "world/i_camera_zone_receiver.h"

namespace tez {

CameraZone::CameraZone(std::string name) : eng::TriggerVolume(std::move(name)) {
  set_collision_layer(PhysLayers::TRIGGERS);
  set_collision_mask(PhysLayers::PLAYER);
  // It detects bodies; queries never find it.
  set_monitorable(false);
}

void CameraZone::_ready() {
  eng::TriggerVolume::_ready();
  make_child<eng::CollisionShape>("Box", eng::Shape::box(size));
  body_entered.connect(this, [this](eng::CollisionObject* body) { _on_entered(body); });
  body_exited.connect(this, [this](eng::CollisionObject* body) { _on_exited(body); });
}

void CameraZone::_exit_tree() {
  // The volume forgets its bodies silently when it leaves: tell them first, or a climber
  // would keep this zone's distance for good.
  for (eng::CollisionObject* body : overlapping_bodies()) _on_exited(body);
  eng::TriggerVolume::_exit_tree();
}

void CameraZone::_on_entered(eng::CollisionObject* body) {
  if (auto* receiver = dynamic_cast<ICameraZoneReceiver*>(body)) receiver->add_camera_zone(*this, extra_distance);
}

void CameraZone::_on_exited(eng::CollisionObject* body) {
  if (auto* receiver = dynamic_cast<ICameraZoneReceiver*>(body)) receiver->remove_camera_zone(*this);
}

}  // namespace tez
