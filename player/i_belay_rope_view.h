// What the climber's drawn body and its effects read of a belay rope besides the clip and
// taut tests of IBelayRope: where the rope runs to, how much of it is out, and the catch of
// a fall. The belay rope node offers it; a rope without it draws straight up, a full coil and
// no catch reactions.
#pragma once

#include "engine/core/signal.h"
#include "engine/core/transform3d.h"

namespace tez {

class IBelayRopeView {
 public:
  virtual ~IBelayRopeView() = default;
  // The point the rope runs to from the climber: the last clipped ring's clip point (world).
  virtual eng::Vector3 get_anchor_point() const = 0;
  // Paid-out length over the longest the rope gets, 0..1; 0 when not clipped.
  virtual float get_paid_out_ratio() const = 0;
  // Fires with the fall distance (m, >= 0) when the rope arrests a fall.
  virtual eng::Signal<float>& caught_signal() = 0;
};

}  // namespace tez
