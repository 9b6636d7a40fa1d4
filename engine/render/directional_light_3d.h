// A light from far away (sun, fill light) shining along the node's -z axis. More than one
// may light a world; the first with shadows casts them, in up to three blended splits.
#pragma once

#include "engine/render/light_3d.h"

namespace eng {

class DirectionalLight3D : public Light3D {
 public:
  explicit DirectionalLight3D(std::string name = "DirectionalLight3D") : Light3D(std::move(name)) {}

  bool shadow_enabled = false;
  // Shadows reach this far from the camera (metres).
  float shadow_max_distance = 100.0f;
  // Cascades, 1 to 3, nearer ones sharper.
  int shadow_splits = 3;
  // Cross-fades each split into the next instead of a hard seam.
  bool shadow_blend_splits = true;
  // Shows as the procedural sky's sun disc.
  bool in_sky = true;

  // The way the light travels (world).
  Vector3 direction() const;
  void collect(RenderFrame& frame) const override;
};

}  // namespace eng
