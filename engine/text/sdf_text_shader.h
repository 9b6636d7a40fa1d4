// The GPU side of signed-distance text: GLSL shared by every text shader, and the 3D label
// shader (written against the engine's shader contract, see engine/render/shader.h).
//
// Shared functions (GLSL 3.30, fragment stage):
//   float tez_text_distance(sampler2D atlas, vec2 uv, float edge, float pixel_range)
//       distance in layout pixels from the glyph edge, positive inside; edge and
//       pixel_range are TextLayout::sdf_edge and sdf_pixel_range
//   float tez_text_coverage(float distance, float grow, float softness)
//       0..1 cover of the shape grown by `grow` layout pixels (an outline), its edge spread
//       over `softness` layout pixels (a soft shadow) or antialiased over one screen pixel
// A 2D drawer samples the atlas with linear filtering (and mipmaps for small text) and
// draws, for all glyphs of a text, first the shadow (uv shifted by the offset, grown by the
// outline), then the outline (grown by its width), then the fill, as TextPainter does.
#pragma once

#include <memory>
#include <string>

#include "engine/render/shader.h"

namespace eng {

class SdfTextShader {
 public:
  static const char* glsl_functions();
  // The 3D label shader. Uniforms: text_atlas (texture), sdf_edge, sdf_range, text_color
  // (colour), grow (layout pixels; 0 for the fill pass, the outline's reach for the outline
  // pass), billboard (0 flat, 1 facing the camera, 2 turning about its y axis only),
  // fixed_size (1: as large on screen at any distance as at 1 m), fog (1: fogged).
  static const std::shared_ptr<Shader>& label_shader();
};

}  // namespace eng
