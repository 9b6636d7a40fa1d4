// The base of every 3D node the renderer draws or lights. Each frame the renderer walks the
// visible part of the tree and lets each of these add itself to the frame.
#pragma once

#include "engine/render/render_frame.h"
#include "engine/scene/node3d.h"

namespace eng {

class VisualInstance3D : public Node3D {
 public:
  explicit VisualInstance3D(std::string name) : Node3D(std::move(name)) {}

  // Adds this node's items or lights to the frame being gathered (visible in the tree).
  virtual void collect(RenderFrame& frame) const = 0;
};

}  // namespace eng
