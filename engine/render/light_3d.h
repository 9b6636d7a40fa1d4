// What directional and point lights share: colour and energy. A hidden light gives no light.
#pragma once

#include "engine/core/color.h"
#include "engine/render/visual_instance_3d.h"

namespace eng {

class Light3D : public VisualInstance3D {
 public:
  explicit Light3D(std::string name) : VisualInstance3D(std::move(name)) {}

  Color color{1, 1, 1, 1};
  // Multiplies the colour; 0 gives no light (a flash fades by lowering it each frame).
  float energy = 1.0f;
};

}  // namespace eng
