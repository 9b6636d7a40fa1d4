// A rectangle of one colour (fades, backdrops, bars).
#pragma once

#include <string>

#include "engine/ui/control.h"

namespace eng {

class ColorRect : public Control {
 public:
  explicit ColorRect(std::string name = "ColorRect", Color color = Color(1, 1, 1, 1))
      : Control(std::move(name)), color(color) {}

  Color color;

 protected:
  void _draw(Canvas& canvas) override;
};

}  // namespace eng
