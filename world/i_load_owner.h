// The owner of bodies that receive loads (a mechanism): its holds and moving floors pass each
// climber's report on with their own tag, telling which part was loaded.
#pragma once

#include "engine/core/transform3d.h"

namespace eng {
class Node;
}

namespace tez {

class ILoadOwner {
 public:
  virtual ~ILoadOwner() = default;
  // Called from the climbers' integration step; the owner only queues the report.
  virtual void on_load(const eng::Vector3& point, const eng::Vector3& force, eng::Node* who, int tag) = 0;
};

}  // namespace tez
