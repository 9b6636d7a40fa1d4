/*
 * Converts oversampled glyph coverage into signed distances and packs them as bytes. generate()
 * calls distances(), which seeds two grids of squared distances, to the ink and to the background,
 * transforms both and averages their difference over each output pixel. The buffers _f, _v and _z
 * are members that _transform() sizes before _transform_line() runs, so two threads must not share
 * one generator.
 */
#include "engine/text/sdf_generator.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Stands for "no edge found"; being finite, two such values subtract to 0 where infinities would
// give NaN.
constexpr float kFar = 1e20f;
}

SdfGenerator::SdfGenerator(float spread, float edge)
    : _spread(std::max(spread, 1.0f)), _edge(std::clamp(edge, 0.05f, 0.95f)) {}

std::uint8_t SdfGenerator::encode(float distance) const {
  // With edge 0.75 and spread 8, distance 0 gives byte 191, -8 gives 0 and anything from 8/3 up
  // gives 255.
  const float value = _edge + distance * _edge / _spread;
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

float SdfGenerator::decode(float byte_value) const {
  return (byte_value / 255.0f - _edge) * _spread / _edge;
}

// One pass of the lower-envelope-of-parabolas transform over a line of squared distances.
void SdfGenerator::_transform_line(float* data, int stride, int length) {
  float* f = _f.data();
  float* z = _z.data();
  int* v = _v.data();
  // Copied first because the results below overwrite data while f is still being read.
  for (int q = 0; q < length; ++q) f[q] = data[q * stride];
  int k = 0;
  v[0] = 0;
  z[0] = -kFar;
  z[1] = kFar;
  for (int q = 1; q < length; ++q) {
    float s;
    do {
      const int r = v[k];
      // Where the parabolas rooted at r and q cross: with both heights 0, r = 0 and q = 4, s is 2.
      // Parabolas whose stretch starts at or after s are popped.
      s = ((f[q] + static_cast<float>(q) * q) - (f[r] + static_cast<float>(r) * r)) / (2.0f * (q - r));
    } while (s <= z[k] && --k > -1);
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kFar;
  }
  k = 0;
  for (int q = 0; q < length; ++q) {
    while (z[k + 1] < q) ++k;
    const int r = v[k];
    const float d = static_cast<float>(q - r);
    data[q * stride] = std::min(f[r] + d * d, kFar);
  }
}

void SdfGenerator::_transform(std::vector<float>& grid, int width, int height) {
  const int n = std::max(width, height);
  _f.resize(n);
  _v.resize(n);
  _z.resize(n + 1);
  for (int x = 0; x < width; ++x) _transform_line(grid.data() + x, width, height);
  for (int y = 0; y < height; ++y) _transform_line(grid.data() + static_cast<std::size_t>(y) * width, 1, width);
}

std::vector<float> SdfGenerator::distances(const FontFace::Coverage& coverage) {
  const int k = std::max(coverage.oversample, 1);
  const int w = coverage.width * k;
  const int h = coverage.height * k;
  // Empty or mismatched coverage returns this fill, which encode() turns into 0.
  std::vector<float> result(static_cast<std::size_t>(coverage.width) * coverage.height, -_spread);
  if (w <= 0 || h <= 0 || coverage.pixels.size() != static_cast<std::size_t>(w) * h) return result;

  // Squared distances to the ink (outer) and to the background (inner); a grey pixel is
  // taken as an edge that far from its centre.
  std::vector<float> outer(static_cast<std::size_t>(w) * h);
  std::vector<float> inner(outer.size());
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const float a = coverage.pixels[i] / 255.0f;
    if (a >= 1.0f) {
      outer[i] = 0.0f;
      inner[i] = kFar;
    } else if (a <= 0.0f) {
      outer[i] = kFar;
      inner[i] = 0.0f;
    } else {
      // Coverage 0.25 puts the edge 0.25 away from the centre: outer 0.0625, inner 0, so the pixel
      // counts as -0.25.
      const float d = 0.5f - a;
      outer[i] = d > 0.0f ? d * d : 0.0f;
      inner[i] = d < 0.0f ? d * d : 0.0f;
    }
  }
  _transform(outer, w, h);
  _transform(inner, w, h);

  const float per_block = 1.0f / static_cast<float>(k * k);
  const float scale = 1.0f / static_cast<float>(k);
  for (int y = 0; y < coverage.height; ++y) {
    for (int x = 0; x < coverage.width; ++x) {
      float sum = 0.0f;
      for (int sy = 0; sy < k; ++sy) {
        const std::size_t row = static_cast<std::size_t>(y * k + sy) * w;
        for (int sx = 0; sx < k; ++sx) {
          const std::size_t i = row + x * k + sx;
          sum += std::sqrt(inner[i]) - std::sqrt(outer[i]);
        }
      }
      // Averages the k * k samples and converts to output pixels: at k = 4, a mean of 8 becomes 2.
      result[static_cast<std::size_t>(y) * coverage.width + x] = sum * per_block * scale;
    }
  }
  return result;
}

std::vector<std::uint8_t> SdfGenerator::generate(const FontFace::Coverage& coverage) {
  const std::vector<float> d = distances(coverage);
  std::vector<std::uint8_t> out(d.size());
  for (std::size_t i = 0; i < d.size(); ++i) out[i] = encode(d[i]);
  return out;
}

}  // namespace eng
