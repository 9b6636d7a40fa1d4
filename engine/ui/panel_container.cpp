/*
 * Uses one resolved style box for measuring, placing children and drawing, so the content always
 * matches the frame drawn around it.
 */
#include "engine/ui/panel_container.h"

#include "engine/ui/canvas.h"

namespace eng {

Vector2 PanelContainer::_minimum_size() const { return _largest_child_minimum() + resolved_style().minimum_size(); }

void PanelContainer::_sort_children() {
  _fit_children_in(resolved_style().content_rect(Rect2(Vector2(0.0f), size())));
}

void PanelContainer::_draw(Canvas& canvas) { resolved_style().draw(canvas, Rect2(Vector2(0.0f), size())); }

}  // namespace eng
