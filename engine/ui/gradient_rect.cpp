/*
 * Paints a control as bands of four-corner-coloured rectangles. _draw cuts the 0..1 range at the
 * stops, samples each cut through color_at and leaves the blending inside a band to the canvas.
 */
#include "engine/ui/gradient_rect.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng {

Color GradientRect::color_at(float t) const {
  if (stops.empty()) return Color(0, 0, 0, 0);
  if (t <= stops.front().offset) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].offset) {
      const float span = stops[i].offset - stops[i - 1].offset;
      const float k = span > 0.0f ? (t - stops[i - 1].offset) / span : 1.0f;
      return stops[i - 1].color.lerp(stops[i].color, k);
    }
  }
  return stops.back().color;
}

void GradientRect::_draw(Canvas& canvas) {
  if (stops.empty()) return;
  const Vector2 s = size();
  // One band between each pair of stops (and flat ends before the first and after the last).
  std::vector<float> cuts{0.0f};
  // Offsets at or beyond 0 and 1 add no cut, as both ends are already there. Stops at 0.25 and
  // 0.75 give three bands, the outer two flat because color_at clamps.
  for (const Stop& st : stops)
    if (st.offset > 0.0f && st.offset < 1.0f) cuts.push_back(st.offset);
  cuts.push_back(1.0f);
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    const float a = cuts[i - 1], b = cuts[i];
    if (b <= a) continue;
    const Color ca = color_at(a), cb = color_at(b);
    if (vertical) {
      // Corners run clockwise from the top left.
      const Color c[4] = {ca, ca, cb, cb};
      canvas.draw_rect_colors(Rect2(0.0f, a * s.y, s.x, (b - a) * s.y), c);
    } else {
      const Color c[4] = {ca, cb, cb, ca};
      canvas.draw_rect_colors(Rect2(a * s.x, 0.0f, (b - a) * s.x, s.y), c);
    }
  }
}

}  // namespace eng
