/*
 * Draws the resolved style box over the control's whole area.
 */
#include "engine/ui/panel.h"

#include "engine/ui/canvas.h"

namespace eng {

void Panel::_draw(Canvas& canvas) { resolved_style().draw(canvas, Rect2(Vector2(0.0f), size())); }

}  // namespace eng
