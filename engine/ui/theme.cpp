/*
 * Builds the theme that ends the lookup chain, once, and hands out the same constant object to
 * every caller.
 */
#include "engine/ui/theme.h"

namespace eng {

namespace {

// Every optional of Theme must get a value here, because nothing lies behind this theme; a field
// added to Theme needs a line here too.
Theme make_fallback() {
  Theme t;
  t.font_size = 22.0f;
  t.font_color = Color(0.95f, 0.95f, 0.95f, 1.0f);
  t.font_disabled_color = Color(0.6f, 0.6f, 0.6f, 0.6f);
  t.font_hover_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
  t.font_pressed_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
  t.outline_size = 0.0f;
  t.outline_color = Color(0.0f, 0.0f, 0.0f, 1.0f);
  t.shadow_color = Color(0.0f, 0.0f, 0.0f, 0.0f);
  t.shadow_offset = Vector2(1.0f, 1.0f);
  StyleBox normal = StyleBox::flat(Color(0.16f, 0.18f, 0.22f, 0.9f), 6.0f);
  normal.set_content_margin_all(8.0f);
  t.button_normal = normal;
  // Hover, pressed and disabled start as copies of normal, so radius and margins stay equal and a
  // button's content does not shift when its state changes.
  StyleBox hover = normal;
  hover.bg_color = Color(0.24f, 0.27f, 0.33f, 0.95f);
  t.button_hover = hover;
  StyleBox pressed = normal;
  pressed.bg_color = Color(0.1f, 0.11f, 0.14f, 1.0f);
  t.button_pressed = pressed;
  StyleBox disabled = normal;
  disabled.bg_color = Color(0.16f, 0.18f, 0.22f, 0.45f);
  t.button_disabled = disabled;
  StyleBox focus = StyleBox::flat(Color(0, 0, 0, 0), 6.0f);
  // Only the outline is drawn, so the state's box underneath stays visible.
  focus.draw_center = false;
  focus.set_border_width_all(2.0f);
  focus.border_color = Color(0.95f, 0.8f, 0.3f, 1.0f);
  t.button_focus = focus;
  StyleBox panel = StyleBox::flat(Color(0.08f, 0.09f, 0.11f, 0.85f), 8.0f);
  t.panel = panel;
  StyleBox edit = StyleBox::flat(Color(0.05f, 0.05f, 0.07f, 0.9f), 4.0f);
  edit.set_content_margin_all(6.0f);
  edit.set_border_width_all(1.0f);
  edit.border_color = Color(0.4f, 0.4f, 0.45f, 1.0f);
  t.line_edit_normal = edit;
  StyleBox edit_focus = edit;
  edit_focus.border_color = Color(0.95f, 0.8f, 0.3f, 1.0f);
  t.line_edit_focus = edit_focus;
  t.placeholder_color = Color(0.6f, 0.6f, 0.6f, 0.7f);
  t.caret_color = Color(0.95f, 0.95f, 0.95f, 1.0f);
  t.separation = 4.0f;
  return t;
}

}  // namespace

const Theme& Theme::fallback() {
  // Built on the first call; C++ runs this initialisation once even when threads race to it.
  static const Theme theme = make_fallback();
  return theme;
}

}  // namespace eng
