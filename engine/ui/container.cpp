/*
 * Places children by their size flags instead of their anchors; a layout pass runs the subclass's
 * sorting first and only then tells listeners.
 */
#include "engine/ui/container.h"

#include <cmath>

namespace eng {

Container::Container(std::string name) : Control(std::move(name)) { mouse_filter = MouseFilter::PASS; }

void Container::fit_child_in_rect(Control& child, const Rect2& rect) {
  const Vector2 min = child.combined_minimum_size();
  Rect2 r = rect;
  // Without fill the box shrinks to the minimum and the flag says how much spare goes before it:
  // 100 with a minimum of 41 leaves 59, so centre moves it by 29 and end by 59.
  auto axis = [](unsigned flags, float min_extent, float& pos, float& extent) {
    if (flags & SIZE_FILL) return;
    const float spare = extent - min_extent;
    if (flags & SIZE_SHRINK_CENTER) pos += std::floor(spare * 0.5f);
    else if (flags & SIZE_SHRINK_END) pos += spare;
    extent = min_extent;
  };
  axis(child.size_flags_horizontal, min.x, r.position.x, r.size.x);
  axis(child.size_flags_vertical, min.y, r.position.y, r.size.y);
  // A filled axis can still be below the minimum; the child then overflows the rect instead of
  // being squeezed.
  r.size = glm::max(r.size, min);
  child.place(r);
}

std::vector<Control*> Container::visible_children() const {
  std::vector<Control*> out;
  for (const auto& n : children())
    if (Control* c = dynamic_cast<Control*>(n.get()); c && c->is_visible()) out.push_back(c);
  return out;
}

Vector2 Container::_largest_child_minimum() const {
  Vector2 m(0.0f);
  for (Control* c : visible_children()) m = glm::max(m, c->combined_minimum_size());
  return m;
}

void Container::_fit_children_in(const Rect2& rect) {
  const Rect2 r(rect.position, glm::max(rect.size, Vector2(0.0f)));
  for (Control* c : visible_children()) fit_child_in_rect(*c, r);
}

void Container::_layout_children() {
  _sort_children();
  sort_children.emit();
}

}  // namespace eng
