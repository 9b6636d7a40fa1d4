// An 8-bit RGBA picture in memory, top row first: read-back frames, texture pixels, icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace eng {

class Image {
 public:
  Image() = default;
  Image(int width, int height, const Color& fill = Color(0, 0, 0, 0));

  int width() const { return _width; }
  int height() const { return _height; }
  bool is_empty() const { return _width == 0 || _height == 0; }
  // Row-major RGBA bytes, top row first.
  const std::vector<std::uint8_t>& data() const { return _data; }
  std::vector<std::uint8_t>& data() { return _data; }

  // Channels 0..1 (out-of-image coordinates give transparent black).
  Color pixel(int x, int y) const;
  void set_pixel(int x, int y, const Color& c);
  // Mean colour of a rectangle clipped to the image.
  Color average(int x, int y, int w, int h) const;

  // Writes a PNG; false with a reason on failure.
  bool save_png(const std::string& path, std::string* error = nullptr) const;
  // Reads a PNG or JPEG file; an empty image with a reason on failure.
  static Image load(const std::string& path, std::string* error = nullptr);
  // From bytes of an encoded image already in memory (packaged assets).
  static Image decode(const std::uint8_t* bytes, std::size_t size, std::string* error = nullptr);

 private:
  // The RGBA pixels stb decoded, copied in and freed.
  static Image _adopt(unsigned char* pixels, int width, int height);

  int _width = 0;
  int _height = 0;
  std::vector<std::uint8_t> _data;
};

}  // namespace eng
