/*
 * Draws the icon from simple shapes placed around the control's centre, back to front, so later
 * calls cover earlier ones.
 */
#include "ui/fire_dot.h"

#include <array>

#include "engine/ui/canvas.h"

namespace tez {

FireDot::FireDot(bool lit_, bool last_) : eng::Control("FireDot"), lit(lit_), last(last_) {
  custom_minimum_size = eng::Vector2(SIZE, SIZE);
  mouse_filter = MouseFilter::IGNORE;
}

void FireDot::_draw(eng::Canvas& canvas) {
  const eng::Vector2 c = size() * 0.5f;
  if (lit) {
    canvas.draw_circle(c + eng::Vector2(0.0f, 4.0f), 13.0f, GLOW);
    // The y axis points down: in a 36 px square the centre is (18, 18), the tip lies at y = 1 and
    // the base at y = 24.
    const std::array<eng::Vector2, 3> flame = {c + eng::Vector2(-11.0f, 6.0f), c + eng::Vector2(0.0f, -17.0f),
                                               c + eng::Vector2(11.0f, 6.0f)};
    canvas.draw_polygon(flame, FLAME);
    canvas.draw_circle(c + eng::Vector2(0.0f, 6.0f), 7.0f, CORE);
    if (last) canvas.draw_circle_outline(c, 18.0f, RING, 3.0f);
    // An unlit camp gets no ring, even when last is set.
    return;
  }
  canvas.draw_circle(c + eng::Vector2(0.0f, 6.0f), 11.0f, ASH);
  canvas.draw_line(c + eng::Vector2(-12.0f, 10.0f), c + eng::Vector2(12.0f, 4.0f), LOG, 4.0f);
  canvas.draw_line(c + eng::Vector2(-12.0f, 4.0f), c + eng::Vector2(12.0f, 10.0f), LOG, 4.0f);
}

}  // namespace tez
