// One font file opened with FreeType: its metrics in font units, the glyph of a code point,
// kerning, and a glyph's anti-aliased coverage drawn into a cell of our choosing. FreeType
// stays inside font_face.cpp; the face closes with the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class FontFace {
 public:
  // A glyph's coverage drawn at a pixel size, with a border of empty pixels around the ink.
  struct Coverage {
    int width = 0;   // pixels, border included
    int height = 0;
    int left = 0;    // pixels from the pen position to the cell's left edge
    int top = 0;     // pixels from the baseline up to the cell's top edge
    int oversample = 1;  // the pixels are this many times finer than the size asked for
    std::vector<std::uint8_t> pixels;  // width * oversample by height * oversample, top row first
  };

  // Opens the file; nullptr with the reason when it is missing or not a font.
  static std::unique_ptr<FontFace> open(const std::filesystem::path& path, std::string* error = nullptr);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::filesystem::path& path() const { return _path; }
  // "DejaVu Sans Bold" and the like.
  std::string name() const;

  // Metrics in font units (units_per_em to the em); ascender up is positive, descender
  // negative, line_height the baseline-to-baseline distance.
  int units_per_em() const;
  int ascender() const;
  int descender() const;
  int line_height() const;

  // The glyph of a code point; 0 when the face has none.
  std::uint32_t glyph_index(char32_t cp) const;
  // Horizontal advance of a glyph, font units.
  int advance(std::uint32_t glyph) const;
  // Kerning between two glyphs of this face, font units (usually negative or 0).
  int kerning(std::uint32_t left, std::uint32_t right) const;

  // Draws the unhinted outline at pixel_size into a cell that leaves `border` empty pixels
  // around the ink, at oversample times the resolution. False for glyphs without ink
  // (spaces) or a FreeType failure.
  bool draw_coverage(std::uint32_t glyph, int pixel_size, int border, int oversample, Coverage& out) const;

 private:
  FontFace() = default;
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::filesystem::path _path;
};

}  // namespace eng
