/*
 * Adds the margins to the largest child's minimum size, then fits the children into what the
 * margins leave.
 */
#include "engine/ui/margin_container.h"

namespace eng {

Vector2 MarginContainer::_minimum_size() const {
  return _largest_child_minimum() + Vector2(margin[0] + margin[2], margin[1] + margin[3]);
}

void MarginContainer::_sort_children() {
  _fit_children_in(Rect2(Vector2(0.0f), size()).grow(-margin[0], -margin[1], -margin[2], -margin[3]));
}

}  // namespace eng
