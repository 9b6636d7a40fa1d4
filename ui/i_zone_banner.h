// The overlay's zone banner as the world reaches it: members of the group "hud" that implement
// this show a title with a subtitle (a height zone entered, a peak climbed); with no member
// nothing happens.
#pragma once

#include <string_view>

namespace tez {

class IZoneBanner {
 public:
  virtual ~IZoneBanner() = default;
  // Shows the banner for a few seconds; dropped while the summit view runs.
  virtual void show_zone(std::string_view title, std::string_view subtitle) = 0;
};

}  // namespace tez
