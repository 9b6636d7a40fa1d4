// A body that takes a climber's weight each physics tick (holds, moving floors).
#pragma once

#include "engine/core/transform3d.h"

namespace eng {
class Node;
}

namespace tez {

class ILoadReceiver {
 public:
  virtual ~ILoadReceiver() = default;
  // point: world position of the load; force: world force in newtons (straight down);
  // who: the climber reporting it (not to be kept as a raw pointer).
  virtual void add_load(const eng::Vector3& point, const eng::Vector3& force, eng::Node* who) = 0;
};

}  // namespace tez
