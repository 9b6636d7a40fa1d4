// What the climber's step asks of its belay rope: the clip press, the teleport notice, the
// taut test of the state resolution and the fall arrest after the arm ropes.
#pragma once

#include "engine/core/transform3d.h"

namespace tez {

class ClimbInputFrame;

// The position and velocity a rope constraint leaves.
struct RopeMotion {
  eng::Vector3 position{0.0f};
  eng::Vector3 velocity{0.0f};
};

class IBelayRope {
 public:
  virtual ~IBelayRope() = default;
  virtual bool is_clipped() const = 0;
  // Clipped and holding the climber.
  virtual bool is_taut() const = 0;
  // The clip press when no interactable is in range: clip to a ring in reach, or unclip.
  virtual void toggle_clip() = 0;
  // The climber applied a teleport to `to` in this step.
  virtual void on_climber_teleported(const eng::Vector3& to) = 0;
  // The fall arrest, once per step while clipped; secure: the climber holds on or stands.
  virtual RopeMotion constrain(const eng::Vector3& position, const eng::Vector3& velocity, float dt, bool secure,
                               const ClimbInputFrame& frame) = 0;
};

}  // namespace tez
