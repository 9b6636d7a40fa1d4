/*
 * Measures and places children in a grid. _lines turns the visible children into column widths,
 * row heights and expand flags; _minimum_size sums these with the separations, while
 * _sort_children first stretches them to the actual size. Both passes use the same child order, so
 * a hidden child leaves no empty cell.
 */
#include "engine/ui/grid_container.h"

#include <cmath>

namespace eng {

GridContainer::Lines GridContainer::_lines(const std::vector<Control*>& kids) const {
  // At least one column, since cols is a divisor below.
  const std::size_t cols = std::size_t(std::max(columns, 1));
  Lines l;
  // Rounds up so a part-filled last row counts: 7 children in 3 columns give 3 rows.
  const std::size_t rows = (kids.size() + cols - 1) / cols;
  // With fewer children than columns, only the used columns exist, so unused ones add no
  // separation.
  l.widths.assign(std::min(cols, kids.size()), 0.0f);
  l.col_expand.assign(l.widths.size(), false);
  l.heights.assign(rows, 0.0f);
  l.row_expand.assign(rows, false);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const std::size_t c = i % cols, r = i / cols;
    const Vector2 m = kids[i]->combined_minimum_size();
    l.widths[c] = std::max(l.widths[c], m.x);
    l.heights[r] = std::max(l.heights[r], m.y);
    if (kids[i]->size_flags_horizontal & SIZE_EXPAND) l.col_expand[c] = true;
    if (kids[i]->size_flags_vertical & SIZE_EXPAND) l.row_expand[r] = true;
  }
  return l;
}

Vector2 GridContainer::_minimum_size() const {
  const Lines l = _lines(visible_children());
  const float hs = theme_item(h_separation, &Theme::separation);
  const float vs = theme_item(v_separation, &Theme::separation);
  Vector2 m(0.0f);
  for (float w : l.widths) m.x += w;
  for (float h : l.heights) m.y += h;
  if (!l.widths.empty()) m.x += hs * float(l.widths.size() - 1);
  if (!l.heights.empty()) m.y += vs * float(l.heights.size() - 1);
  return m;
}

void GridContainer::_sort_children() {
  const std::vector<Control*> kids = visible_children();
  if (kids.empty()) return;
  Lines l = _lines(kids);
  const float hs = theme_item(h_separation, &Theme::separation);
  const float vs = theme_item(v_separation, &Theme::separation);
  auto share = [](std::vector<float>& sizes, const std::vector<bool>& expand, float total) {
    float used = 0.0f;
    int n = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      used += sizes[i];
      n += expand[i] ? 1 : 0;
    }
    // Lines never shrink below their minimum: when space is short the grid overflows instead.
    if (n == 0 || total <= used) return;
    // Widths 40 and 60 in a total of 140, both expanding, become 60 and 80.
    const float extra = (total - used) / float(n);
    for (std::size_t i = 0; i < sizes.size(); ++i)
      if (expand[i]) sizes[i] += extra;
  };
  share(l.widths, l.col_expand, size().x - hs * float(l.widths.size() - 1));
  share(l.heights, l.row_expand, size().y - vs * float(l.heights.size() - 1));
  const std::size_t cols = l.widths.size();
  std::vector<float> xs(cols), ys(l.heights.size());
  for (std::size_t c = 1; c < cols; ++c) xs[c] = xs[c - 1] + l.widths[c - 1] + hs;
  for (std::size_t r = 1; r < ys.size(); ++r) ys[r] = ys[r - 1] + l.heights[r - 1] + vs;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const std::size_t c = i % cols, r = i / cols;
    // Rounds both edges rather than the width, so cells that share an edge at 33.5 both land on
    // 34, with no gap or overlap.
    const float x0 = std::round(xs[c]), x1 = std::round(xs[c] + l.widths[c]);
    const float y0 = std::round(ys[r]), y1 = std::round(ys[r] + l.heights[r]);
    fit_child_in_rect(*kids[i], Rect2(x0, y0, x1 - x0, y1 - y0));
  }
}

}  // namespace eng
