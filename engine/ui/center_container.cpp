/*
 * Centres the visible children at their minimum size, floored to whole pixels, so an odd spare
 * pixel falls after the child.
 */
#include "engine/ui/center_container.h"

#include <cmath>

namespace eng {

Vector2 CenterContainer::_minimum_size() const { return _largest_child_minimum(); }

void CenterContainer::_sort_children() {
  for (Control* c : visible_children()) {
    const Vector2 min = c->combined_minimum_size();
    const Vector2 at = glm::floor((size() - min) * 0.5f);
    c->place(Rect2(at, min));
  }
}

}  // namespace eng
