// The overlay's one look for text: white lines with a dark violet outline (a quarter of the
// font size, at least 4 px) and a soft drop shadow, centred, never taking the pointer; and
// its dark translucent panels.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"

namespace tez {

class HudText {
 public:
  HudText() = delete;

  static constexpr eng::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr eng::Color GOLD{1.0f, 0.82f, 0.36f, 1.0f};
  static constexpr eng::Color PALE_YELLOW{1.0f, 0.96f, 0.72f, 1.0f};
  static constexpr eng::Color PALE_BLUE{0.72f, 0.84f, 1.0f, 1.0f};
  static constexpr eng::Color OUTLINE{0.12f, 0.05f, 0.2f, 1.0f};
  static constexpr eng::Color SHADOW{0.0f, 0.0f, 0.0f, 0.5f};
  static constexpr eng::Color PANEL{0.05f, 0.06f, 0.11f, 0.72f};

  // Outline width for a font size: max(4, size / 4) in whole pixels.
  static float outline_for(float font_size);
  // A centred label in the overlay's look.
  static eng::Label* label(eng::Node* parent, const std::string& name, const std::string& text, float font_size,
                           const eng::Color& color = WHITE);
  // A dark translucent panel with rounded corners and content margins (sides, top and bottom).
  static eng::StyleBox panel(float radius, float side_margin, float top_margin, const eng::Color& fill = PANEL);
};

}  // namespace tez
