// How a panel or a button state looks: a fill (with alpha), rounded corners, a border, a soft
// shadow and the margins its content keeps from the edges. A value type; an empty box draws
// nothing and keeps no margins.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/ui/rect2.h"

namespace eng {

class Canvas;

struct StyleBox {
  // Draws anything at all (false: an empty box).
  bool visible = true;
  Color bg_color{0.2f, 0.2f, 0.2f, 1.0f};
  bool draw_center = true;
  // Corner radii in pixels: top left, top right, bottom right, bottom left.
  float corner_radius[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Border widths left, top, right, bottom (an outline follows the largest).
  float border_width[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
  // A soft shadow: its colour (alpha 0: none), its spread in pixels and its offset.
  Color shadow_color{0.0f, 0.0f, 0.0f, 0.0f};
  float shadow_size = 0.0f;
  Vector2 shadow_offset{0.0f, 0.0f};
  // Room kept between the edges and the content: left, top, right, bottom (pixels).
  float content_margin[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  static StyleBox empty();
  static StyleBox flat(const Color& fill, float radius = 0.0f);

  void set_corner_radius_all(float r);
  void set_border_width_all(float w);
  void set_content_margin_all(float m);
  // (left + right, top + bottom).
  Vector2 minimum_size() const;
  // The content's rectangle inside rect.
  Rect2 content_rect(const Rect2& rect) const;
  void draw(Canvas& canvas, const Rect2& rect) const;
};

}  // namespace eng
