/*
 * Gives every label and panel built here the same styling, so callers choose just the text, size,
 * colours and margins.
 */
#include "ui/hud_text.h"

#include <algorithm>

namespace tez {

// Whole-pixel division, then the floor: size 30 gives 7, size 13 gives 3 and is raised to 4.
float HudText::outline_for(float font_size) { return float(std::max(4, int(font_size) / 4)); }

eng::Label* HudText::label(eng::Node* parent, const std::string& name, const std::string& text, float font_size,
                           const eng::Color& color) {
  auto* l = parent->make_child<eng::Label>(name, text);
  l->font_size = font_size;
  l->font_color = color;
  l->outline_size = outline_for(font_size);
  l->outline_color = OUTLINE;
  l->shadow_color = SHADOW;
  l->shadow_offset = eng::Vector2(2.0f, 3.0f);
  l->shadow_softness = 4.0f;
  l->horizontal_alignment = eng::TextAlign::CENTER;
  l->vertical_alignment = eng::Label::VerticalAlign::CENTER;
  l->mouse_filter = eng::Control::MouseFilter::IGNORE;
  return l;
}

eng::StyleBox HudText::panel(float radius, float side_margin, float top_margin, const eng::Color& fill) {
  eng::StyleBox box = eng::StyleBox::flat(fill, radius);
  // Entries 0 and 2 are the sides, 1 and 3 the top and bottom.
  box.content_margin[0] = box.content_margin[2] = side_margin;
  box.content_margin[1] = box.content_margin[3] = top_margin;
  return box;
}

}  // namespace tez
