// Children in rows that wrap to the next row when the width runs out (at their minimum
// sizes), with gaps between children and between rows; each row sits at the start, centre
// or end. Its minimum width is the widest child's; its minimum height follows its width.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/container.h"

namespace eng {

class FlowContainer : public Container {
 public:
  enum class Alignment { BEGIN, CENTER, END };

  explicit FlowContainer(std::string name = "FlowContainer") : Container(std::move(name)) {}

  // Pixels between children in a row, and between rows; unset: the theme's separation.
  std::optional<float> h_separation;
  std::optional<float> v_separation;
  Alignment alignment = Alignment::BEGIN;

  // Rows at the current width.
  int line_count() const;

 protected:
  Vector2 _minimum_size() const override;
  void _sort_children() override;

 private:
  struct Row {
    std::size_t first = 0;
    std::size_t count = 0;
    float width = 0.0f;
    float height = 0.0f;
  };
  std::vector<Row> _rows(const std::vector<Control*>& kids, float width) const;
};

}  // namespace eng
