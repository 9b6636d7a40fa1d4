// A drawn climber body that knows where its harness is: the belay rope ends its drawn line
// there when the climber's "Visual" child offers it.
#pragma once

#include "engine/core/transform3d.h"

namespace tez {

class IHarnessSource {
 public:
  virtual ~IHarnessSource() = default;
  // World point of the harness loop.
  virtual eng::Vector3 get_harness_world() const = 0;
};

}  // namespace tez
