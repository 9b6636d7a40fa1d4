/*
 * Breaks the visible children into rows at their minimum sizes and places them row by row. The
 * same row breaking serves the minimum height, the line count and the placement, so they agree for
 * a given width.
 */
#include "engine/ui/flow_container.h"

#include <cmath>

namespace eng {

std::vector<FlowContainer::Row> FlowContainer::_rows(const std::vector<Control*>& kids, float width) const {
  const float hs = theme_item(h_separation, &Theme::separation);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const Vector2 m = kids[i]->combined_minimum_size();
    // A child wider than the width still gets a row to itself. At width 100 with gap 10, minimums
    // 40 and 45 fill 95; a third of 30 would need 135, so it starts a new row.
    if (rows.empty() || (rows.back().count > 0 && rows.back().width + hs + m.x > width)) {
      Row r;
      r.first = i;
      rows.push_back(r);
    }
    Row& r = rows.back();
    r.width += (r.count > 0 ? hs : 0.0f) + m.x;
    r.height = std::max(r.height, m.y);
    ++r.count;
  }
  return rows;
}

int FlowContainer::line_count() const { return int(_rows(visible_children(), size().x).size()); }

Vector2 FlowContainer::_minimum_size() const {
  const std::vector<Control*> kids = visible_children();
  Vector2 m(0.0f);
  for (Control* c : kids) m.x = std::max(m.x, c->combined_minimum_size().x);
  const float vs = theme_item(v_separation, &Theme::separation);
  // Before the first layout the width is zero, so the widest child's minimum is used.
  const std::vector<Row> rows = _rows(kids, std::max(size().x, m.x));
  for (std::size_t i = 0; i < rows.size(); ++i) m.y += rows[i].height + (i > 0 ? vs : 0.0f);
  return m;
}

void FlowContainer::_sort_children() {
  const std::vector<Control*> kids = visible_children();
  const float hs = theme_item(h_separation, &Theme::separation);
  const float vs = theme_item(v_separation, &Theme::separation);
  float y = 0.0f;
  for (const Row& row : _rows(kids, size().x)) {
    float x = 0.0f;
    const float spare = std::max(size().x - row.width, 0.0f);
    if (alignment == Alignment::CENTER) x = std::floor(spare * 0.5f);
    else if (alignment == Alignment::END) x = spare;
    for (std::size_t i = row.first; i < row.first + row.count; ++i) {
      const Vector2 m = kids[i]->combined_minimum_size();
      // The cell is exactly the minimum width, so only the child's vertical flags have an effect.
      fit_child_in_rect(*kids[i], Rect2(x, y, m.x, row.height));
      x += m.x + hs;
    }
    y += row.height + vs;
  }
}

}  // namespace eng
