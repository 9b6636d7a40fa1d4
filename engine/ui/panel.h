// A rectangle drawn with a style box (the theme's panel box unless one is set).
#pragma once

#include <optional>
#include <string>

#include "engine/ui/control.h"

namespace eng {

class Panel : public Control {
 public:
  explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}

  std::optional<StyleBox> style;
  StyleBox resolved_style() const { return theme_item(style, &Theme::panel); }

 protected:
  void _draw(Canvas& canvas) override;
};

}  // namespace eng
