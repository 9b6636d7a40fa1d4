// What a camera rig offers to the effects node's shake: members of the group "camera_rig"
// that implement it receive every shake as trauma (the orbit camera adds it and clamps its
// trauma to 0..1).
#pragma once

#include <string_view>

namespace tez {

class ITraumaReceiver {
 public:
  static constexpr std::string_view GROUP = "camera_rig";

  virtual ~ITraumaReceiver() = default;
  // amount: trauma, 0..1.
  virtual void add_trauma(float amount) = 0;
};

}  // namespace tez
