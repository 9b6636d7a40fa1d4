// An invisible box trigger that pulls the camera of a climber inside it back by an extra
// distance. It tells the bodies that take camera zones (the climber) when they enter and
// leave; the climber takes the largest extra distance of the zones it is in. Any other body
// is ignored.
#pragma once

#include "engine/physics/trigger_volume.h"

namespace tez {

class CameraZone : public eng::TriggerVolume {
 public:
  explicit CameraZone(std::string name = "CameraZone");

  // Extra camera distance (m) asked for while inside.
  float extra_distance = 1.5f;
  // Edge lengths (m) of the box, centred on the zone's origin in its frame. Read once, when
  // ready.
  eng::Vector3 size{6.0f};

 protected:
  void _ready() override;
  void _exit_tree() override;

 private:
  void _on_entered(eng::CollisionObject* body);
  void _on_exited(eng::CollisionObject* body);
};

}  // namespace tez
