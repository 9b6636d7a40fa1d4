/*
 * Paints a box back to front, shadow, then fill, then border, and works out the room its content
 * gets. Measuring uses only content_margin, so a border takes no room by itself and a box that
 * needs clearance must include it in the margins. The visible flag switches off drawing and
 * margins together.
 */
#include "engine/ui/style_box.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng {

StyleBox StyleBox::empty() {
  StyleBox b;
  // The other fields keep their defaults, margins included; minimum_size and content_rect test
  // this flag before they read them.
  b.visible = false;
  return b;
}

StyleBox StyleBox::flat(const Color& fill, float radius) {
  StyleBox b;
  b.bg_color = fill;
  b.set_corner_radius_all(radius);
  return b;
}

void StyleBox::set_corner_radius_all(float r) { std::fill(std::begin(corner_radius), std::end(corner_radius), r); }
void StyleBox::set_border_width_all(float w) { std::fill(std::begin(border_width), std::end(border_width), w); }
void StyleBox::set_content_margin_all(float m) { std::fill(std::begin(content_margin), std::end(content_margin), m); }

Vector2 StyleBox::minimum_size() const {
  if (!visible) return Vector2(0.0f);
  return Vector2(content_margin[0] + content_margin[2], content_margin[1] + content_margin[3]);
}

Rect2 StyleBox::content_rect(const Rect2& rect) const {
  if (!visible) return rect;
  return rect.grow(-content_margin[0], -content_margin[1], -content_margin[2], -content_margin[3]);
}

void StyleBox::draw(Canvas& canvas, const Rect2& rect) const {
  if (!visible || rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
  // With neither spread nor offset the shadow would lie exactly under the box, so it is skipped.
  if (shadow_color.a > 0.0f && (shadow_size > 0.0f || shadow_offset != Vector2(0.0f))) {
    Rect2 s = rect;
    s.position += shadow_offset;
    canvas.draw_soft_rounded_rect(s, shadow_color, corner_radius, shadow_size);
  }
  const float border = *std::max_element(std::begin(border_width), std::end(border_width));
  // Compared with the largest width, so 2, 2, 2, 2 gets one rounded outline while 2, 2, 2, 0 is
  // drawn side by side.
  const bool uniform = std::all_of(std::begin(border_width), std::end(border_width), [&](float w) { return w == border; });
  if (draw_center && bg_color.a > 0.0f) {
    // Under a border the fill stops at its middle so no seam shows between them.
    const float h = border > 0.0f ? border * 0.5f : 0.0f;
    float radii[4];
    // The radius shrinks with the inset to keep the curves parallel: radius 6 under a border of 2
    // becomes 5. Radii smaller than the inset stop at 0.
    for (int i = 0; i < 4; ++i) radii[i] = std::max(corner_radius[i] - h, 0.0f);
    canvas.draw_rounded_rect(rect.grow(-h, -h, -h, -h), bg_color, radii);
  }
  if (border > 0.0f && border_color.a > 0.0f) {
    if (uniform) {
      canvas.draw_rounded_rect_outline(rect, border_color, corner_radius, border);
    } else {
      // Sides of their own widths (square corners).
      const Vector2 lo = rect.position, hi = rect.end();
      if (border_width[0] > 0) canvas.draw_rect(Rect2(lo.x, lo.y, border_width[0], rect.size.y), border_color);
      if (border_width[1] > 0) canvas.draw_rect(Rect2(lo.x, lo.y, rect.size.x, border_width[1]), border_color);
      if (border_width[2] > 0)
        canvas.draw_rect(Rect2(hi.x - border_width[2], lo.y, border_width[2], rect.size.y), border_color);
      if (border_width[3] > 0)
        canvas.draw_rect(Rect2(lo.x, hi.y - border_width[3], rect.size.x, border_width[3]), border_color);
    }
  }
}

}  // namespace eng
