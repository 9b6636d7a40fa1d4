// A text: font size, colour, outline, drop shadow, horizontal and vertical alignment, line
// breaks, and word wrap to its width (with a minimum width it never gets narrower than).
// Its text and size may change every frame; the layout is redone only when they do.
// Drawn through the tree's FontService; without one it has no size and draws nothing.
#pragma once

#include <optional>
#include <string>

#include "engine/text/text_effects.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_style.h"
#include "engine/ui/control.h"

namespace eng {

class Label : public Control {
 public:
  enum class VerticalAlign { TOP, CENTER, BOTTOM };

  explicit Label(std::string name = "Label", std::string text = "");

  std::string text;
  // Unset items come from the theme (font size, colour, outline, shadow).
  std::optional<float> font_size;
  std::optional<Color> font_color;
  std::optional<float> outline_size;
  std::optional<Color> outline_color;
  std::optional<Color> shadow_color;
  std::optional<Vector2> shadow_offset;
  float shadow_softness = 0.0f;
  FontWeight weight = FontWeight::REGULAR;
  TextAlign horizontal_alignment = TextAlign::LEFT;
  VerticalAlign vertical_alignment = VerticalAlign::TOP;
  // Wraps words at its width; the width never goes below wrap_min_width.
  bool autowrap = false;
  float wrap_min_width = 0.0f;
  // Multiplies the font's line height.
  float line_spacing = 1.0f;

  float resolved_font_size() const;
  TextEffects resolved_effects() const;
  // The layout as drawn at the current size (laid out again when anything changed).
  const TextLayout& text_layout() const;
  // Lines at the current width.
  int line_count() const { return int(text_layout().lines.size()); }

 protected:
  Vector2 _minimum_size() const override;
  void _draw(Canvas& canvas) override;

 private:
  TextStyle _style(float wrap) const;
  const TextLayout& _layout_for(float wrap) const;

  struct Cache {
    bool valid = false;
    std::string text;
    float size = 0.0f;
    float wrap = 0.0f;
    FontWeight weight = FontWeight::REGULAR;
    TextAlign align = TextAlign::LEFT;
    float line_spacing = 1.0f;
    TextLayout layout;
  };
  mutable Cache _cache;
};

}  // namespace eng
