// The overlay's unlock banner as finds reach it: members of the group "hud" that implement
// this show a wardrobe item just unlocked; with no member nothing happens.
#pragma once

#include <string_view>

namespace tez {

class IUnlockBanner {
 public:
  virtual ~IUnlockBanner() = default;
  // Shows the banner of a newly unlocked item and where it came from ("Командный тайник").
  virtual void show_unlock(std::string_view item_id, std::string_view source) = 0;
};

}  // namespace tez
