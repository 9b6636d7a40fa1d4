#include "engine/ui/panel_container.h"

#include "engine/ui/canvas.h"

namespace eng {

Vector2 PanelContainer::_minimum_size() const {
  Vector2 m(0.0f);
  for (Control* c : visible_children()) m = glm::max(m, c->combined_minimum_size());
  return m + resolved_style().minimum_size();
}

void PanelContainer::_sort_children() {
  const Rect2 inner = resolved_style().content_rect(Rect2(Vector2(0.0f), size()));
  for (Control* c : visible_children()) fit_child_in_rect(*c, Rect2(inner.position, glm::max(inner.size, Vector2(0.0f))));
}

void PanelContainer::_draw(Canvas& canvas) { resolved_style().draw(canvas, Rect2(Vector2(0.0f), size())); }

}  // namespace eng
