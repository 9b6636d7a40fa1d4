// Turns a glyph's coverage into a signed-distance picture: each byte holds the distance from
// the pixel's centre to the nearest glyph edge, positive inside the ink. The byte value of
// the edge itself is `edge` (as a fraction of 255); it falls linearly to 0 at `spread`
// pixels outside the edge and reaches 255 at edge / (1 - edge) of that inside, so most of
// the range serves the outside where outlines and shadows live.
//
// Distances come from an exact Euclidean distance transform (two one-dimensional passes,
// linear in the pixel count) on oversampled coverage, whose grey edge pixels place the edge
// between pixel centres.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/text/font_face.h"

namespace eng {

class SdfGenerator {
 public:
  explicit SdfGenerator(float spread, float edge = 0.75f);

  float spread() const { return _spread; }
  float edge() const { return _edge; }

  // Signed distances in output pixels (coverage.width by coverage.height, top row first),
  // each the mean over its oversampled block.
  std::vector<float> distances(const FontFace::Coverage& coverage);
  // The same, encoded as bytes.
  std::vector<std::uint8_t> generate(const FontFace::Coverage& coverage);

  std::uint8_t encode(float distance) const;
  // The distance a byte stands for (inside values above the saturation read as saturated).
  float decode(float byte_value) const;

 private:
  void _transform(std::vector<float>& grid, int width, int height);
  void _transform_line(float* data, int stride, int length);

  float _spread;
  float _edge;
  std::vector<float> _f;
  std::vector<float> _z;
  std::vector<int> _v;
};

}  // namespace eng
