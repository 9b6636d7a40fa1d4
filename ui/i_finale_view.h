// The overlay's summit view as the summit finale drives it: members of the group "hud" that
// implement this hide the overlay, show the binocular mask and the closing card; with no
// member nothing happens.
#pragma once

#include <string_view>

namespace tez {

class IFinaleView {
 public:
  virtual ~IFinaleView() = default;
  // Summit view on: the overlay hides, the card is hidden and transparent.
  virtual void finale_begin() = 0;
  // The binocular mask's opacity, 0..1 (hidden at 0.001 or less).
  virtual void finale_mask(float alpha) = 0;
  // Shows the closing card with that text; it fades in.
  virtual void finale_card(std::string_view text) = 0;
  // Summit view off: the overlay comes back unless a menu covers it.
  virtual void finale_end() = 0;
};

}  // namespace tez
