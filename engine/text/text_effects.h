// How laid-out text is coloured when drawn: fill, an outline reaching a given width beyond
// the glyph edge, and a drop shadow of the outlined shape. Sizes are in the pixels the text
// is drawn at (layout pixels times the draw scale).
#pragma once

#include "engine/core/color.h"
#include "engine/core/transform3d.h"

namespace eng {

struct TextEffects {
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // Pixels the outline reaches outside the glyph edge; 0: none. At most the font's spread
  // share of the size (FontConfig::spread / base_size, 0.375 em by default).
  float outline_width = 0.0f;
  Color outline_color{0.0f, 0.0f, 0.0f, 1.0f};
  // Right and down, pixels.
  Vector2 shadow_offset{0.0f, 0.0f};
  // Pixels over which the shadow's edge fades; 0: a hard shadow.
  float shadow_softness = 0.0f;
  // Alpha 0: no shadow.
  Color shadow_color{0.0f, 0.0f, 0.0f, 0.0f};

  bool has_outline() const { return outline_width > 0.0f && outline_color.a > 0.0f; }
  bool has_shadow() const { return shadow_color.a > 0.0f; }
};

}  // namespace eng
