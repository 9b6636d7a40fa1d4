// A stand-in for the overlay's zone banner: a member of the group "hud" that keeps every
// title and subtitle it is shown, in order.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/node.h"
#include "ui/i_zone_banner.h"

namespace tez::test {

class BannerRecorder : public eng::Node, public IZoneBanner {
 public:
  BannerRecorder() : eng::Node("Hud") { add_to_group("hud"); }
  void show_zone(std::string_view title, std::string_view subtitle) override {
    shown.emplace_back(std::string(title), std::string(subtitle));
  }
  std::vector<std::pair<std::string, std::string>> shown;
};

}  // namespace tez::test
