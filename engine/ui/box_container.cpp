/*
 * Lays out visible children in a row or column. _minimum_size() adds up the children's minimums
 * and gaps along the box and takes the largest across it; _sort_children() starts from the same
 * minimums, lets expanding children share the remaining room, then places the children in order.
 * Both index vectors by axis, a along the box and c across it, so the same code serves both
 * directions.
 */
#include "engine/ui/box_container.h"

#include <cmath>

namespace eng {

BoxContainer::BoxContainer(bool vertical, std::string name) : Container(std::move(name)), _vertical(vertical) {}

float BoxContainer::resolved_separation() const {
  return theme_item(separation, &Theme::separation);
}

Vector2 BoxContainer::_minimum_size() const {
  const std::vector<Control*> kids = visible_children();
  const int a = _vertical ? 1 : 0, c = 1 - a;
  Vector2 m(0.0f);
  for (Control* k : kids) {
    const Vector2 km = k->combined_minimum_size();
    m[a] += km[a];
    m[c] = std::max(m[c], km[c]);
  }
  // The test also keeps size() - 1 from wrapping around when there are no children.
  if (kids.size() > 1) m[a] += resolved_separation() * float(kids.size() - 1);
  return m;
}

void BoxContainer::_sort_children() {
  const std::vector<Control*> kids = visible_children();
  if (kids.empty()) return;
  const int a = _vertical ? 1 : 0, c = 1 - a;
  const float sep = resolved_separation();
  const std::size_t n = kids.size();
  std::vector<float> extent(n);
  std::vector<bool> expands(n);
  float used = sep * float(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    extent[i] = kids[i]->combined_minimum_size()[a];
    expands[i] = ((_vertical ? kids[i]->size_flags_vertical : kids[i]->size_flags_horizontal) & SIZE_EXPAND) != 0;
    used += extent[i];
  }
  const float total = size()[a];
  bool any_expand = false;
  for (bool e : expands) any_expand = any_expand || e;
  if (any_expand) {
    // Share the room left after the fixed children; an expander whose share is under its
    // minimum keeps the minimum and leaves the pool, and the rest is shared again.
    std::vector<bool> in_pool = expands;
    // Each repeat removes at least one child from the pool, so the loop ends. With 100 pixels, no
    // gap, equal ratios and minimums 70 and 10, shares of 50 fail the first child, which keeps 70,
    // and the second then gets 30.
    for (;;) {
      float room = total - sep * float(n - 1), ratios = 0.0f;
      for (std::size_t i = 0; i < n; ++i) {
        if (in_pool[i]) ratios += std::max(kids[i]->size_flags_stretch_ratio, 0.0f);
        else room -= extent[i];
      }
      // The pool is empty or its ratios are all zero: the extents already hold the minimums.
      if (ratios <= 0.0f) break;
      bool changed = false;
      for (std::size_t i = 0; i < n; ++i) {
        if (!in_pool[i]) continue;
        const float share = room * std::max(kids[i]->size_flags_stretch_ratio, 0.0f) / ratios;
        const float min = kids[i]->combined_minimum_size()[a];
        if (share < min) {
          extent[i] = min;
          in_pool[i] = false;
          changed = true;
        }
      }
      if (changed) continue;
      for (std::size_t i = 0; i < n; ++i)
        if (in_pool[i]) extent[i] = room * std::max(kids[i]->size_flags_stretch_ratio, 0.0f) / ratios;
      break;
    }
  }
  float pos = 0.0f;
  if (!any_expand) {
    // When the children overflow, spare is 0 and they start at 0 whatever the alignment.
    const float spare = std::max(total - used, 0.0f);
    if (alignment == Alignment::CENTER) pos = std::floor(spare * 0.5f);
    else if (alignment == Alignment::END) pos = spare;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Edges on whole pixels: odd sizes split without gaps or overlaps.
    const float begin = std::round(pos), end = std::round(pos + extent[i]);
    Rect2 r;
    r.position[a] = begin;
    r.size[a] = end - begin;
    r.position[c] = 0.0f;
    r.size[c] = size()[c];
    fit_child_in_rect(*kids[i], r);
    // pos stays unrounded so errors do not add up: three extents of 33.33 without gaps give edges
    // at 33, 67 and 100.
    pos += extent[i] + sep;
  }
}

}  // namespace eng
