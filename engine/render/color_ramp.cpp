/*
 * Keeps colour points sorted by offset and blends neighbours when sampled; the constructor and
 * add_point both maintain the order that the scan relies on.
 */
#include "engine/render/color_ramp.h"

#include <algorithm>

namespace eng {

ColorRamp::ColorRamp(std::vector<Point> points) : _points(std::move(points)) {
  std::stable_sort(_points.begin(), _points.end(), [](const Point& a, const Point& b) { return a.offset < b.offset; });
}

ColorRamp ColorRamp::even(const std::vector<Color>& colors) {
  std::vector<Point> pts;
  // Three colours land at 0, 0.5 and 1; a single one sits at 0, which avoids dividing by zero.
  for (std::size_t i = 0; i < colors.size(); ++i)
    pts.push_back({colors.size() > 1 ? float(i) / float(colors.size() - 1) : 0.0f, colors[i]});
  return ColorRamp(std::move(pts));
}

void ColorRamp::add_point(float offset, const Color& color) {
  // Goes after points of equal offset, so two points sharing an offset form a hard step in
  // insertion order.
  auto at = std::upper_bound(_points.begin(), _points.end(), offset,
                             [](float o, const Point& p) { return o < p.offset; });
  _points.insert(at, Point{offset, color});
}

Color ColorRamp::sample(float t) const {
  if (_points.empty()) return Color(1, 1, 1, 1);
  if (t <= _points.front().offset) return _points.front().color;
  if (t >= _points.back().offset) return _points.back().color;
  for (std::size_t i = 1; i < _points.size(); ++i) {
    const Point& b = _points[i];
    // The first point at or past t closes the segment.
    if (t > b.offset) continue;
    const Point& a = _points[i - 1];
    const float span = b.offset - a.offset;
    return span > 0.0f ? a.color.lerp(b.color, (t - a.offset) / span) : b.color;
  }
  return _points.back().color;
}

}  // namespace eng
