// A body that never moves by itself: ground, walls, holds. It follows its node when the node
// or a parent moves (holds riding on moving parts), before the next query or step.
#pragma once

#include "engine/physics/collision_object.h"

namespace eng {

class StaticBody : public CollisionObject {
 public:
  explicit StaticBody(std::string name = "StaticBody");
};

}  // namespace eng
