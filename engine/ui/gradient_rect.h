// A rectangle filled with a gradient through colour stops, top to bottom or left to right.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace eng {

class GradientRect : public Control {
 public:
  struct Stop {
    float offset = 0.0f;  // 0..1 along the gradient
    Color color;
  };

  explicit GradientRect(std::string name = "GradientRect") : Control(std::move(name)) {}

  // In ascending offsets; fewer than two stops fill with the one colour (or nothing).
  std::vector<Stop> stops{{0.0f, Color(0, 0, 0, 1)}, {1.0f, Color(1, 1, 1, 1)}};
  bool vertical = true;

  // The colour at a fraction 0..1 along the gradient.
  Color color_at(float t) const;

 protected:
  void _draw(Canvas& canvas) override;
};

}  // namespace eng
