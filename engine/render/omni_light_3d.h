// A point light at the node's position, fading to nothing at its range. Each drawn object
// takes the nearest few point lights that reach it.
#pragma once

#include "engine/render/light_3d.h"

namespace eng {

class OmniLight3D : public Light3D {
 public:
  explicit OmniLight3D(std::string name = "OmniLight3D") : Light3D(std::move(name)) {}

  // Metres; no light at and beyond it.
  float range = 5.0f;

  void collect(RenderFrame& frame) const override;
};

}  // namespace eng
