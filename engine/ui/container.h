// A control that places its child controls itself (their anchors are unused); subclasses
// say how in _sort_children. Hidden children take no room.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace eng {

class Container : public Control {
 public:
  explicit Container(std::string name = "Container");

  // Places child in rect by its size flags: filling the axis, or at its minimum size at the
  // start, centre or end.
  static void fit_child_in_rect(Control& child, const Rect2& rect);
  // The visible child controls, in order.
  std::vector<Control*> visible_children() const;

  // Fires after the children were placed.
  Signal<> sort_children;

 protected:
  virtual void _sort_children() = 0;
  void _layout_children() final;
  // The largest minimum size of the visible children (for containers that stack them).
  Vector2 _largest_child_minimum() const;
  // Places every visible child in rect (an inverted rect counts as empty).
  void _fit_children_in(const Rect2& rect);
};

}  // namespace eng
