// The in-game overlay as the rest of the game talks to it: members of the group "hud" that
// implement this receive the broadcast calls; with no member nothing happens.
#pragma once

#include <string_view>

namespace tez {

class IHud {
 public:
  virtual ~IHud() = default;
  // The single toast line at the top centre shows text (rewritten for touch mode by the
  // overlay) for that many seconds; a later call replaces it at once.
  virtual void show_event(std::string_view text, float seconds) = 0;
};

}  // namespace tez
