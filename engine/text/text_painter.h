// Draws laid-out text into an RGBA picture on the CPU, with the same shading the GPU text
// shaders use (SdfTextShader): shadows of all glyphs first, then their outlines, then their
// fills, so a glyph's outline never covers its neighbour's fill. For offscreen pictures and
// the tests that check what text looks like.
#pragma once

#include <cstdint>

#include "engine/core/transform3d.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/text_effects.h"
#include "engine/text/text_layout.h"

namespace eng {

class TextPainter {
 public:
  // Blends the text over rgba (width by height pixels, 4 bytes each, top row first) with the
  // layout's top-left corner at origin and every layout pixel drawn `scale` pixels wide.
  static void paint(std::uint8_t* rgba, int width, int height, const TextLayout& layout, const GlyphAtlas& atlas,
                    const Vector2& origin, const TextEffects& effects, float scale = 1.0f);

  // The share of a pixel covered by a shape whose edge lies `distance` pixels away (positive
  // inside), grown by `grow` pixels, with its edge spread over `softness` pixels (at least
  // one pixel for antialiasing).
  static float coverage(float distance, float grow, float softness);
  // Bilinear sample of the atlas at texture coordinates (0..1), as a fraction of 255.
  static float sample(const GlyphAtlas& atlas, const Vector2& uv);
};

}  // namespace eng
