// A colour gradient over 0..1 (a particle's colour over its life, a ramp to pick start
// colours from): points kept in offset order, linear between them, the end colours beyond.
#pragma once

#include <vector>

#include "engine/core/color.h"

namespace eng {

class ColorRamp {
 public:
  struct Point {
    float offset = 0.0f;
    Color color;
  };

  ColorRamp() = default;
  // Points at any offsets (sorted here).
  explicit ColorRamp(std::vector<Point> points);
  // Colours spread evenly from 0 to 1.
  static ColorRamp even(const std::vector<Color>& colors);

  void add_point(float offset, const Color& color);
  const std::vector<Point>& points() const { return _points; }
  bool is_empty() const { return _points.empty(); }
  // White when empty.
  Color sample(float offset) const;

 private:
  std::vector<Point> _points;
};

}  // namespace eng
