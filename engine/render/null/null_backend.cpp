/*
 * Drawing only fills in statistics: one draw call per pass, and the shadow casting items if at
 * least one directional light has shadows. Reading pixels fails with a fresh Image.
 */
#include "engine/render/null/null_backend.h"

namespace eng {

void NullBackend::draw(const RenderFrame& frame, RenderStats& stats) {
  stats.draw_calls = int(frame.passes.size());
  bool shadows = false;
  for (const auto& light : frame.directional_lights) shadows = shadows || light.shadow;
  if (!shadows) return;
  for (const auto& item : frame.items) stats.shadow_casters += item.cast_shadow ? 1 : 0;
}

bool NullBackend::read_pixels(Image& out, std::string* error) {
  out = Image();
  if (error) *error = "the null renderer draws no pixels";
  return false;
}

}  // namespace eng
