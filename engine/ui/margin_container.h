// Holds its children inset by margins on each side.
#pragma once

#include <string>

#include "engine/ui/container.h"

namespace eng {

class MarginContainer : public Container {
 public:
  explicit MarginContainer(std::string name = "MarginContainer") : Container(std::move(name)) {}

  // Pixels: left, top, right, bottom.
  float margin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  void set_margin_all(float m) { margin[0] = margin[1] = margin[2] = margin[3] = m; }

 protected:
  Vector2 _minimum_size() const override;
  void _sort_children() override;
};

}  // namespace eng
