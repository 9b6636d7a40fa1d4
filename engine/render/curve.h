// A value over 0..1 (a particle's scale over its life): points kept in order, linear between
// them, the end values beyond.
#pragma once

#include <vector>

namespace eng {

class Curve {
 public:
  struct Point {
    float offset = 0.0f;
    float value = 0.0f;
  };

  Curve() = default;
  explicit Curve(std::vector<Point> points);
  // A straight line from one value at 0 to another at 1.
  static Curve line(float from, float to) { return Curve({{0.0f, from}, {1.0f, to}}); }

  void add_point(float offset, float value);
  const std::vector<Point>& points() const { return _points; }
  bool is_empty() const { return _points.empty(); }
  // 1 when empty.
  float sample(float offset) const;

 private:
  std::vector<Point> _points;
};

}  // namespace eng
