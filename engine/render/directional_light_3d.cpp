/*
 * Copies the light's settings into the frame, clamping shadow distance and splits on the way.
 */
#include "engine/render/directional_light_3d.h"

#include <algorithm>

namespace eng {

Vector3 DirectionalLight3D::direction() const {
  const Vector3 z = global_transform().basis.z();
  const float len = glm::length(z);
  // A zero-length axis cannot be normalized, so the light points straight down.
  return len > 0.0f ? -z / len : Vector3(0, -1, 0);
}

void DirectionalLight3D::collect(RenderFrame& frame) const {
  // Lights past the limit are dropped, so collection order decides which ones count.
  if (frame.directional_lights.size() >= RenderFrame::MAX_DIRECTIONAL_LIGHTS) return;
  RenderFrame::DirectionalLight l;
  l.direction = direction();
  l.color = color;
  l.energy = energy;
  l.shadow = shadow_enabled;
  l.shadow_max_distance = std::max(shadow_max_distance, 1.0f);
  l.shadow_splits = std::clamp(shadow_splits, 1, 3);
  l.shadow_blend_splits = shadow_blend_splits;
  l.in_sky = in_sky;
  frame.directional_lights.push_back(l);
}

}  // namespace eng
