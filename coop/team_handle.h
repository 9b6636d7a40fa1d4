// A grabbable handle on a teammate's body in co-op team play (a hand, the pack or a foot): a
// static body on the team layer that hands grip like a plain solid hold, but where no hand
// may rest. It slides nothing and takes no load.
#pragma once

#include <string_view>

#include "engine/physics/static_body.h"
#include "world/i_grip_surface.h"

namespace tez {

class TeamHandle : public eng::StaticBody, public IGripSurface {
 public:
  // The parts of a climber that carry a handle.
  enum Part : int { HAND_L = 0, HAND_R = 1, PACK = 2, FOOT_L = 3, FOOT_R = 4 };

  static constexpr float GRIP_MULTIPLIER = 1.15f;

  explicit TeamHandle(std::string name = "TeamHandle");

  // The climber whose body carries the handle.
  eng::Handle<eng::Node> climber;
  Part part = HAND_L;

  // The part's phrase in messages ("за руку", "за рюкзак", "за ногу").
  std::string_view part_name() const;

  // IGripSurface
  float get_grip_multiplier() const override { return GRIP_MULTIPLIER; }
  SurfaceInfo get_surface_info() const override;
};

}  // namespace tez
