/*
 * Lays out text through the font service and draws it with effects resolved from the label or the
 * theme. Measuring, line counting and drawing all go through _layout_for, which keeps a single
 * cached layout. Colours, outline and shadow are read at draw time and are not part of the cache
 * key, so changing them costs no new layout.
 */
#include "engine/ui/label.h"

#include <cmath>

#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"

namespace eng {

Label::Label(std::string name, std::string text_) : Control(std::move(name)), text(std::move(text_)) {
  mouse_filter = MouseFilter::IGNORE;
}

float Label::resolved_font_size() const { return theme_item(font_size, &Theme::font_size); }

TextEffects Label::resolved_effects() const {
  TextEffects fx;
  fx.color = theme_item(font_color, &Theme::font_color);
  fx.outline_width = theme_item(outline_size, &Theme::outline_size);
  fx.outline_color = theme_item(outline_color, &Theme::outline_color);
  fx.shadow_color = theme_item(shadow_color, &Theme::shadow_color);
  fx.shadow_offset = theme_item(shadow_offset, &Theme::shadow_offset);
  fx.shadow_softness = shadow_softness;
  return fx;
}

TextStyle Label::_style(float wrap) const {
  TextStyle s;
  s.size = resolved_font_size();
  s.weight = weight;
  s.wrap_width = wrap;
  s.align = horizontal_alignment;
  s.line_spacing = line_spacing;
  return s;
}

// Returns a reference into the one cache slot, so a later call with other inputs overwrites what
// an earlier caller still holds.
const TextLayout& Label::_layout_for(float wrap) const {
  FontService* f = fonts();
  const float size = resolved_font_size();
  if (!f) {
    // Clearing the whole cache gives an empty layout and forces a fresh one once a font service is
    // there.
    _cache = Cache();
    return _cache.layout;
  }
  // Any new input to _style must be compared here and stored below, or the label keeps showing a
  // stale layout.
  if (!_cache.valid || _cache.text != text || _cache.size != size || _cache.wrap != wrap || _cache.weight != weight ||
      _cache.align != horizontal_alignment || _cache.line_spacing != line_spacing || !f->is_current(_cache.layout)) {
    _cache.layout = f->layout(text, _style(wrap));
    _cache.valid = true;
    _cache.text = text;
    _cache.size = size;
    _cache.wrap = wrap;
    _cache.weight = weight;
    _cache.align = horizontal_alignment;
    _cache.line_spacing = line_spacing;
  }
  return _cache.layout;
}

const TextLayout& Label::text_layout() const {
  // The floor of 1 keeps a label without a width yet from passing 0, which stands for no wrapping.
  return _layout_for(autowrap ? std::max({size().x, wrap_min_width, custom_minimum_size.x, 1.0f}) : 0.0f);
}

Vector2 Label::_minimum_size() const {
  if (!autowrap) {
    const TextLayout& l = _layout_for(0.0f);
    return Vector2(std::ceil(l.size.x), std::ceil(l.size.y));
  }
  // Wrapped: as narrow as the minimum width allows, as tall as the text is at the width it has.
  const TextLayout& l = text_layout();
  // The height depends on the current width, so it can change after the label is resized.
  return Vector2(wrap_min_width, std::ceil(l.size.y));
}

void Label::_draw(Canvas& canvas) {
  FontService* f = fonts();
  if (!f || text.empty()) return;
  const TextLayout& l = text_layout();
  float x = 0.0f;
  // An unwrapped layout has no width to align within, so the block is shifted here; a wrapped one
  // is aligned through its style.
  if (!autowrap) {
    if (horizontal_alignment == TextAlign::CENTER) x = std::floor((size().x - l.size.x) * 0.5f);
    else if (horizontal_alignment == TextAlign::RIGHT) x = size().x - l.size.x;
  }
  float y = 0.0f;
  if (vertical_alignment == VerticalAlign::CENTER) y = std::floor((size().y - l.size.y) * 0.5f);
  else if (vertical_alignment == VerticalAlign::BOTTOM) y = size().y - l.size.y;
  canvas.draw_text_layout(*f, l, Vector2(x, y), resolved_effects());
}

}  // namespace eng
