// How a text is laid out: font size and weight, wrapping, alignment and line spacing.
#pragma once

namespace eng {

enum class FontWeight { REGULAR, BOLD };
enum class TextAlign { LEFT, CENTER, RIGHT };

struct TextStyle {
  // The em size in pixels (what a font size of 22 means everywhere in the game).
  float size = 22.0f;
  FontWeight weight = FontWeight::REGULAR;
  // Lines wider than this (pixels) wrap at spaces, a word wider than it breaks between
  // characters; 0 or less: lines break only at '\n'.
  float wrap_width = 0.0f;
  // Each line's place inside the box: wrap_width wide when wrapping, else as wide as the
  // widest line.
  TextAlign align = TextAlign::LEFT;
  // Multiplies the font's line height.
  float line_spacing = 1.0f;
  // When above 0, the baseline-to-baseline distance in pixels instead (1.05 × size and the like).
  float line_height = 0.0f;
};

}  // namespace eng
