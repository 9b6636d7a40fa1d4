#include "engine/ui/margin_container.h"

namespace eng {

Vector2 MarginContainer::_minimum_size() const {
  Vector2 m(0.0f);
  for (Control* c : visible_children()) m = glm::max(m, c->combined_minimum_size());
  return m + Vector2(margin[0] + margin[2], margin[1] + margin[3]);
}

void MarginContainer::_sort_children() {
  const Rect2 inner = Rect2(Vector2(0.0f), size()).grow(-margin[0], -margin[1], -margin[2], -margin[3]);
  for (Control* c : visible_children()) fit_child_in_rect(*c, Rect2(inner.position, glm::max(inner.size, Vector2(0.0f))));
}

}  // namespace eng
