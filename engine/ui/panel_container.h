// A panel whose children fill its style box's content rectangle; its minimum size is its
// content's plus the box's margins, so reset_size() shrinks it to fit its content.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/container.h"

namespace eng {

class PanelContainer : public Container {
 public:
  explicit PanelContainer(std::string name = "PanelContainer") : Container(std::move(name)) {
    mouse_filter = MouseFilter::STOP;
  }

  std::optional<StyleBox> style;
  StyleBox resolved_style() const { return theme_item(style, &Theme::panel); }

 protected:
  Vector2 _minimum_size() const override;
  void _sort_children() override;
  void _draw(Canvas& canvas) override;
};

}  // namespace eng
