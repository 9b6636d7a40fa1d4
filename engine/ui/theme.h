// The looks a subtree of controls shares: default font size and colours, label outline and
// shadow, button style boxes per state and colours, panel and line-edit boxes. Set on a
// control (set_theme), it applies to that control and everything below it up to the next
// control with a theme of its own; controls override single items themselves. Items left
// unset fall through to the next theme up and finally to Theme::fallback().
#pragma once

#include <memory>
#include <optional>

#include "engine/core/color.h"
#include "engine/ui/style_box.h"

namespace eng {

struct Theme {
  std::optional<float> font_size;
  std::optional<Color> font_color;
  // Buttons' caption colour while disabled.
  std::optional<Color> font_disabled_color;
  std::optional<Color> font_hover_color;
  std::optional<Color> font_pressed_color;
  std::optional<float> outline_size;
  std::optional<Color> outline_color;
  std::optional<Color> shadow_color;
  std::optional<Vector2> shadow_offset;
  std::optional<StyleBox> button_normal;
  std::optional<StyleBox> button_hover;
  std::optional<StyleBox> button_pressed;
  std::optional<StyleBox> button_disabled;
  // Drawn over the state's box while the button has focus.
  std::optional<StyleBox> button_focus;
  std::optional<StyleBox> panel;
  std::optional<StyleBox> line_edit_normal;
  std::optional<StyleBox> line_edit_focus;
  std::optional<Color> placeholder_color;
  std::optional<Color> caret_color;
  // Gaps of boxes, flows and grids when they set none.
  std::optional<float> separation;

  static std::shared_ptr<Theme> make() { return std::make_shared<Theme>(); }
  // Every item set: what a tree with no theme at all looks like.
  static const Theme& fallback();
};

}  // namespace eng
