/*
 * Adds one point light to the frame, or none when its energy or range is not positive.
 */
#include "engine/render/omni_light_3d.h"

namespace eng {

void OmniLight3D::collect(RenderFrame& frame) const {
  if (energy <= 0.0f || range <= 0.0f) return;
  RenderFrame::OmniLight l;
  l.position = global_position();
  l.color = color;
  l.energy = energy;
  l.range = range;
  frame.omni_lights.push_back(l);
}

}  // namespace eng
