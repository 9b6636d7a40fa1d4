// A laid-out text: one quad per visible glyph with its place in pixels and its rectangle in
// the glyph atlas, ready for any renderer, plus the lines and the box they fill.
//
// Layout pixels run right and down from the top-left corner of the text box; the first
// baseline sits `ascent` below it. A quad covers the glyph's signed-distance cell, which
// reaches past the ink by the atlas spread: draw it with the shading in SdfTextShader (or
// TextPainter on the CPU) to get the fill, the outline and the shadow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/transform3d.h"

namespace eng {

struct GlyphQuad {
  Vector2 position{0.0f};  // top-left corner, layout pixels
  Vector2 size{0.0f};      // pixels
  Vector2 uv0{0.0f};       // atlas coordinates (0..1) of the top-left corner
  Vector2 uv1{0.0f};       // and of the bottom-right corner
  std::uint32_t line = 0;
  std::uint32_t index = 0;  // the code point's index in the text (invalid bytes count one each)
};

struct TextLine {
  float x = 0.0f;         // left end of the line's advance after alignment
  float width = 0.0f;     // from the first pen position to the last advance, trailing spaces left out
  float baseline = 0.0f;  // pixels below the box's top
  std::size_t first_quad = 0;
  std::size_t quad_count = 0;
  std::size_t byte_begin = 0;  // the line's text in bytes of the input, trailing spaces
  std::size_t byte_end = 0;    // and the line break left out
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  std::vector<TextLine> lines;
  // Widest line by the height from the box's top to the last line's descent (an empty text
  // still has one line).
  Vector2 size{0.0f};
  // Width lines were aligned in (the wrap width when wrapping).
  float box_width = 0.0f;
  float font_size = 0.0f;
  float ascent = 0.0f;       // pixels above the baseline
  float descent = 0.0f;      // pixels below the baseline (positive)
  float line_height = 0.0f;  // baseline to baseline
  // The atlas byte (as a fraction of 255) on the glyph edge, and the layout pixels one whole
  // unit of atlas value spans: distance_px = (value - sdf_edge) * sdf_pixel_range.
  float sdf_edge = 0.75f;
  float sdf_pixel_range = 0.0f;
  // The atlas generation the quads' coordinates belong to.
  std::uint64_t atlas_generation = 0;

  bool empty() const { return quads.empty(); }
};

}  // namespace eng
