// A usable world object (group "interactables"): the clip press uses the nearest one in range
// before it toggles the belay rope. Campfires, binoculars, the cargo cradle, the rope ladder
// and icicles serve it.
#pragma once

#include <string>

#include "engine/core/transform3d.h"

namespace tez {

class Climber;

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  // The climber must be closer than this (m) to the interaction point.
  virtual float interact_radius() const = 0;
  // Whether this climber may use the object now.
  virtual bool can_interact(const Climber& climber) const = 0;
  // Only the climber controlled on this machine may use it (and a co-op client uses it
  // locally instead of asking the host).
  virtual bool is_local_only() const { return false; }
  // The point measured against the radius.
  virtual eng::Vector3 get_interact_point() const = 0;
  // What the overlay shows after "E — ".
  virtual std::string get_interact_hint() const = 0;
  // Uses the object; returns the kind of interaction, empty when the object refuses.
  virtual std::string interact(Climber& climber) = 0;
};

}  // namespace tez
