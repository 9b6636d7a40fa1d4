// Children in a grid of a number of columns, filled row by row: each column as wide as its
// widest child, each row as tall as its tallest; columns (rows) with an expanding child share
// the spare width (height) equally.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/container.h"

namespace eng {

class GridContainer : public Container {
 public:
  explicit GridContainer(std::string name = "GridContainer", int columns = 1)
      : Container(std::move(name)), columns(columns) {}

  int columns = 1;
  // Pixels between columns and between rows; unset: the theme's separation.
  std::optional<float> h_separation;
  std::optional<float> v_separation;

 protected:
  Vector2 _minimum_size() const override;
  void _sort_children() override;

 private:
  struct Lines {
    std::vector<float> widths, heights;
    std::vector<bool> col_expand, row_expand;
  };
  Lines _lines(const std::vector<Control*>& kids) const;
};

}  // namespace eng
