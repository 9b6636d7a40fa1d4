// The picture every glyph of the font service is drawn into: one byte per pixel (a signed
// distance, see SdfGenerator), top row first, packed in shelves. A renderer uploads the
// bytes when version() moved on. It grows in height up to a limit; when a glyph no longer
// fits even then, it is emptied and starts over. Growing or emptying moves glyphs already
// placed, which generation() tells: text laid out under an older generation is laid out
// again before it is drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace eng {

class GlyphAtlas {
 public:
  struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
  };

  // Starts at width by initial_height pixels and may grow to width by max_height.
  GlyphAtlas(int width = 1024, int initial_height = 256, int max_height = 2048);

  int width() const { return _width; }
  int height() const { return _height; }
  int max_height() const { return _max_height; }
  // width * height bytes, top row first.
  const std::vector<std::uint8_t>& pixels() const { return _pixels; }
  std::uint8_t pixel(int x, int y) const;

  // Room for a w by h picture with a pixel of gap around it, growing when needed; nullopt
  // when it does not fit even at the largest height (the caller empties the atlas).
  std::optional<Rect> allocate(int w, int h);
  // Copies w * h bytes into a rectangle from allocate().
  void write(const Rect& rect, const std::uint8_t* bytes);
  // Forgets every glyph (the size stays).
  void clear();

  // Bumped by every change of the bytes or the size.
  std::uint64_t version() const { return _version; }
  // Bumped whenever earlier placements stop being valid (growth, clear).
  std::uint64_t generation() const { return _generation; }
  // Share of the rows used by shelves, 0..1.
  float fill() const;

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int used = 0;  // pixels taken from the left
  };
  bool _grow();

  int _width;
  int _height;
  int _max_height;
  std::vector<std::uint8_t> _pixels;
  std::vector<Shelf> _shelves;
  int _next_shelf_y = 0;
  std::uint64_t _version = 1;
  std::uint64_t _generation = 1;
};

}  // namespace eng
