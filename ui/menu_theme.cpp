/*
 * Builds the menus' shared theme and makes their labels, buttons and text fields. The theme is put
 * together once from panel(), which gives each control state the same box with other colours,
 * border or margins. The makers add a node under the given parent, set its size, font and input
 * behaviour, and return a plain pointer to that child.
 */
#include "ui/menu_theme.h"

#include "core/sfx.h"

namespace tez {

eng::StyleBox MenuTheme::panel(const eng::Color& fill, const eng::Color& frame, float border) {
  eng::StyleBox box = eng::StyleBox::flat(fill, CORNER);
  box.set_border_width_all(border);
  box.border_color = frame;
  box.shadow_color = eng::Color(0.0f, 0.0f, 0.0f, 0.45f);
  box.shadow_size = 8.0f;
  box.shadow_offset = eng::Vector2(0.0f, 3.0f);
  box.content_margin[0] = box.content_margin[2] = 16.0f;
  box.content_margin[1] = box.content_margin[3] = 8.0f;
  return box;
}

const std::shared_ptr<eng::Theme>& MenuTheme::theme() {
  // The lambda runs on the first call; later calls return the same pointer, so a change made
  // through it reaches every holder of the theme.
  static const std::shared_ptr<eng::Theme> t = [] {
    auto th = eng::Theme::make();
    th->font_size = FONT_SIZE;
    th->font_color = TEXT;
    th->font_hover_color = eng::Color(1.0f, 0.95f, 0.8f, 1.0f);
    th->font_pressed_color = GOLD;
    th->font_disabled_color = GREY;
    th->outline_size = LABEL_OUTLINE;
    th->outline_color = OUTLINE;
    th->button_normal = panel();
    th->button_hover = panel(eng::Color(0.13f, 0.16f, 0.24f, 0.94f), GOLD);
    th->button_pressed = panel(eng::Color(0.05f, 0.06f, 0.1f, 0.96f), GOLD);
    th->button_disabled = panel(eng::Color(0.08f, 0.09f, 0.12f, 0.7f), eng::Color(0.35f, 0.33f, 0.3f, 0.8f));
    // Has a transparent fill and no centre, so the button's own state box stays visible inside the
    // ring. Its corner is 2 px rounder than the button's, 20 against 18.
    eng::StyleBox focus = eng::StyleBox::flat(eng::Color(0.0f, 0.0f, 0.0f, 0.0f), CORNER + 2.0f);
    focus.draw_center = false;
    focus.set_border_width_all(FOCUS_BORDER);
    focus.border_color = FOCUS;
    th->button_focus = focus;
    eng::StyleBox sheet = panel(eng::Color(0.06f, 0.08f, 0.13f, 0.94f));
    sheet.content_margin[0] = sheet.content_margin[2] = 30.0f;
    sheet.content_margin[1] = sheet.content_margin[3] = 24.0f;
    th->panel = sheet;
    eng::StyleBox field = panel(eng::Color(0.04f, 0.05f, 0.09f, 0.95f), eng::Color(0.45f, 0.5f, 0.6f, 1.0f), 2.0f);
    // The normal box is stored before field is changed below; swapping the order would give
    // unfocused fields the focus frame too.
    th->line_edit_normal = field;
    field.border_color = FOCUS;
    field.set_border_width_all(3.0f);
    th->line_edit_focus = field;
    th->placeholder_color = eng::Color(0.55f, 0.6f, 0.7f, 1.0f);
    th->caret_color = FOCUS;
    th->separation = 9.0f;
    return th;
  }();
  return t;
}

eng::Label* MenuTheme::label(eng::Node* parent, const std::string& name, const std::string& text, float font_size,
                             const eng::Color& color) {
  auto* l = parent->make_child<eng::Label>(name, text);
  l->font_size = font_size;
  l->font_color = color;
  // Lets the mouse through to whatever lies under the text.
  l->mouse_filter = eng::Control::MouseFilter::IGNORE;
  return l;
}

eng::Label* MenuTheme::heading(eng::Node* parent, const std::string& name, const std::string& text, float font_size) {
  return label(parent, name, text, font_size, GOLD);
}

eng::Button* MenuTheme::small_button(eng::Node* parent, const std::string& name, const std::string& text, float width,
                                     std::function<void()> action, float height, float font_size,
                                     bool with_tap) {
  auto* b = parent->make_child<eng::Button>(name, text);
  b->custom_minimum_size = eng::Vector2(width, height);
  b->font_size = font_size;
  b->focus_mode = eng::Control::FocusMode::ALL;
  b->size_flags_horizontal = eng::Control::SIZE_SHRINK_CENTER;
  // The callback lives in the button's own signal, so it keeps a handle and asks it for the button
  // at the moment of the press.
  eng::Handle<eng::Button> self(b);
  b->pressed.connect([self, with_tap, action = std::move(action)] {
    // The tap comes before the action because it needs the button as its reference, and the action
    // may change the scene. An empty action is allowed and leaves just the tap.
    if (with_tap) tap(self.get());
    if (action) action();
  });
  return b;
}

eng::LineEdit* MenuTheme::text_field(eng::Node* parent, const std::string& name, const std::string& placeholder,
                                     float width) {
  auto* f = parent->make_child<eng::LineEdit>(name);
  f->placeholder_text = placeholder;
  f->custom_minimum_size = eng::Vector2(width, FIELD_HEIGHT);
  f->font_size = FONT_SIZE;
  f->focus_mode = eng::Control::FocusMode::ALL;
  return f;
}

void MenuTheme::tap(const eng::Node* ref) { Sfx::ui(ref, TAP, TAP_DB); }

}  // namespace tez
