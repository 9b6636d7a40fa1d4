// A node that turns itself slowly about an axis every rendered frame (cloud rings, an
// anemometer's cups). Purely visual: not synchronised between peers.
#pragma once

#include "engine/scene/node3d.h"

namespace tez {

class Spinner : public eng::Node3D {
 public:
  explicit Spinner(std::string name = "Spinner");

  // Turning rate, degrees per second.
  float speed_deg = 1.0f;
  // Turning axis in the parent's frame; any length (a zero axis does not turn).
  eng::Vector3 axis{0.0f, 1.0f, 0.0f};

 protected:
  void _ready() override;
  void _process(double dt) override;
};

}  // namespace tez
