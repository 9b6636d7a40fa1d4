/*
 * Holds value points sorted by offset and interpolates between neighbours, clamping to the end
 * values outside them.
 */
#include "engine/render/curve.h"

#include <algorithm>

namespace eng {

Curve::Curve(std::vector<Point> points) : _points(std::move(points)) {
  // Stable, so points sharing an offset keep their given order and form a jump there.
  std::stable_sort(_points.begin(), _points.end(), [](const Point& a, const Point& b) { return a.offset < b.offset; });
}

void Curve::add_point(float offset, float value) {
  auto at = std::upper_bound(_points.begin(), _points.end(), offset,
                             [](float o, const Point& p) { return o < p.offset; });
  _points.insert(at, Point{offset, value});
}

float Curve::sample(float t) const {
  if (_points.empty()) return 1.0f;
  if (t <= _points.front().offset) return _points.front().value;
  if (t >= _points.back().offset) return _points.back().value;
  for (std::size_t i = 1; i < _points.size(); ++i) {
    const Point& b = _points[i];
    if (t > b.offset) continue;
    const Point& a = _points[i - 1];
    const float span = b.offset - a.offset;
    // Curve::line(0.5, 2.6) sampled at 0.5 gives 0.5 + 2.1 * 0.5 = 1.55.
    return span > 0.0f ? a.value + (b.value - a.value) * (t - a.offset) / span : b.value;
  }
  return _points.back().value;
}

}  // namespace eng
