// The overlay's context hints for any climber, as the split view borrows them: members of the
// group "hud" that implement this answer; with no member there is no hint.
#pragma once

#include <string>

namespace tez {

class Climber;

class IHudHints {
 public:
  virtual ~IHudHints() = default;
  // The hint the overlay would show for that climber, in the current touch-mode wording;
  // empty for no climber.
  virtual std::string hint_for(const Climber* climber) = 0;
};

}  // namespace tez
