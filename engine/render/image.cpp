/*
 * Stores pictures as packed bytes, four per pixel, and converts to and from float colours at the
 * edges. Files and memory blocks are decoded through stb into the same layout, and PNG writing
 * hands that buffer straight back to stb. Failures come back as an empty image or false, with the
 * reason written only if the caller passed a string.
 */
#include "engine/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
// Clamps before scaling so the cast can't wrap: 1.7 gives 255, and 0.5 gives 127.5, rounded to
// 128.
std::uint8_t to_byte(float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Image::Image(int width, int height, const Color& fill)
    : _width(std::max(width, 0)), _height(std::max(height, 0)) {
  _data.resize(static_cast<std::size_t>(_width) * _height * 4);
  for (std::size_t i = 0; i < _data.size(); i += 4) {
    _data[i] = to_byte(fill.r);
    _data[i + 1] = to_byte(fill.g);
    _data[i + 2] = to_byte(fill.b);
    _data[i + 3] = to_byte(fill.a);
  }
}

Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
  // Widened before multiplying so large images don't overflow int. In an image 4 wide, pixel (1,
  // 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &_data[(static_cast<std::size_t>(y) * _width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::set_pixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  std::uint8_t* p = &_data[(static_cast<std::size_t>(y) * _width + x) * 4];
  p[0] = to_byte(c.r);
  p[1] = to_byte(c.g);
  p[2] = to_byte(c.b);
  p[3] = to_byte(c.a);
}

Color Image::average(int x, int y, int w, int h) const {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The end is taken from the unclipped x and y. A 3x3 rectangle at (-1, -1) thus covers pixels 0
  // and 1 on each axis, and the mean divides by 4, not 9.
  const int x1 = std::min(x + w, _width), y1 = std::min(y + h, _height);
  Color sum(0, 0, 0, 0);
  int n = 0;
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) {
      sum = sum + pixel(xx, yy);
      ++n;
    }
  if (n == 0) return {0, 0, 0, 0};
  const float k = 1.0f / float(n);
  return {sum.r * k, sum.g * k, sum.b * k, sum.a * k};
}

bool Image::save_png(const std::string& path, std::string* error) const {
  if (is_empty()) {
    if (error) *error = "empty image";
    return false;
  }
  if (!stbi_write_png(path.c_str(), _width, _height, 4, _data.data(), _width * 4)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

Image Image::load(const std::string& path, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The last argument makes stb return four channels whatever the file holds; n receives the
  // file's own count and isn't used.
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    if (error) *error = "cannot read image " + path + ": " + stbi_failure_reason();
    return {};
  }
  return _adopt(pixels, w, h);
}

Image Image::decode(const std::uint8_t* bytes, std::size_t size, std::string* error) {
  // stb takes the length as an int, so larger sizes are refused before the cast below.
  if (!bytes || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    if (error) *error = "no image data";
    return {};
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  if (!pixels) {
    if (error) *error = std::string("cannot decode image: ") + stbi_failure_reason();
    return {};
  }
  return _adopt(pixels, w, h);
}

Image Image::_adopt(unsigned char* pixels, int width, int height) {
  Image img;
  img._width = width;
  img._height = height;
  // The copy must come before the free; afterwards the vector alone owns the pixels.
  img._data.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return img;
}

}  // namespace eng
