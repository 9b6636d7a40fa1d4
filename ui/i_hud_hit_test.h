// Whether a screen point lies on the overlay's own buttons, as the touch controls ask before
// taking a finger: members of the group "hud" that implement this answer; with no member no
// point is over the interface.
#pragma once

#include "engine/core/transform3d.h"

namespace tez {

class IHudHitTest {
 public:
  virtual ~IHudHitTest() = default;
  // The point (screen pixels) lies on a visible button of the overlay or the team overlay.
  virtual bool is_over_ui(const eng::Vector2& screen_point) const = 0;
};

}  // namespace tez
