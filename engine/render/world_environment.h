// A node that gives the world its environment (sky, fog, glow, tone mapping) while it is in
// the tree; the first one found wins over the renderer's own.
#pragma once

#include "engine/render/environment.h"
#include "engine/scene/node.h"

namespace eng {

class WorldEnvironment : public Node {
 public:
  explicit WorldEnvironment(std::string name = "WorldEnvironment") : Node(std::move(name)) {}

  Environment environment;
};

}  // namespace eng
