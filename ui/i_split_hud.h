// The overlay in local split-screen play: members of the group "hud" that implement this
// switch to the split layout; with no member nothing happens.
#pragma once

namespace tez {

class ISplitHud {
 public:
  virtual ~ISplitHud() = default;
  // Split-screen play on or off (the aim gauge, state and hint lines follow).
  virtual void set_split(bool on) = 0;
};

}  // namespace tez
