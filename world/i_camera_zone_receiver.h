// What a camera zone asks of a body that enters or leaves it: the climber keeps the zones it
// is in, keyed by the zone's identity (its object id), and pulls its camera back by the
// largest extra distance among them. The zone itself keeps nothing.
#pragma once

#include "engine/scene/node.h"

namespace tez {

class ICameraZoneReceiver {
 public:
  virtual ~ICameraZoneReceiver() = default;
  // The body entered zone, which asks for extra_distance metres of camera distance.
  virtual void add_camera_zone(const eng::Node& zone, float extra_distance) = 0;
  // The body left zone (or the zone left the scene while the body was inside).
  virtual void remove_camera_zone(const eng::Node& zone) = 0;
};

}  // namespace tez
