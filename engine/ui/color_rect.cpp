/*
 * Fills the control's own rectangle, from its local origin, with one colour.
 */
#include "engine/ui/color_rect.h"

#include "engine/ui/canvas.h"

namespace eng {

void ColorRect::_draw(Canvas& canvas) { canvas.draw_rect(Rect2(Vector2(0.0f), size()), color); }

}  // namespace eng
