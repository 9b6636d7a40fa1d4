/*
 * Turns pointer, touch and accept-key input into press signals and draws the matching state.
 * _gui_input() starts and ends a hold; _activate() runs at its start or end according to
 * action_mode, flipping the toggle before pressed is emitted. draw_state() reduces the flags to
 * one state, which picks the style box and helps pick the caption colour. A hold remembers whether
 * a key began it, since pointer and key releases are matched differently.
 */
#include "engine/ui/button.h"

#include <cmath>

#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_service.h"

namespace eng {

Button::Button(std::string name, std::string text_) : Control(std::move(name)), text(std::move(text_)) {
  focus_mode = FocusMode::ALL;
}

// Disabling in the middle of a hold drops it without emitting button_up or pressed, so a release
// after re-enabling finds nothing held.
void Button::set_disabled(bool on) {
  _disabled = on;
  if (on) {
    _held = _held_by_key = false;
    release_focus();
  }
}

void Button::set_pressed(bool on) {
  // Setting the current value again emits nothing, so a toggled listener may call back with the
  // same value without looping.
  if (_toggled == on) return;
  _toggled = on;
  toggled.emit(on);
}

bool Button::is_focusable() const { return !_disabled && Control::is_focusable(); }

void Button::hover_changed(bool hovered) {
  _pointer_inside = hovered;
  Control::hover_changed(hovered);
}

// The first match wins: a toggle button that is on shows PRESSED even while hovered.
Button::DrawState Button::draw_state() const {
  if (_disabled) return DrawState::DISABLED;
  if (is_held_down() || (toggle_mode && _toggled)) return DrawState::PRESSED;
  if (is_hovered()) return DrawState::HOVER;
  return DrawState::NORMAL;
}

StyleBox Button::style_for(DrawState state) const {
  switch (state) {
    // flat empties only the normal look; the other states keep their boxes, and _minimum_size()
    // still counts their margins.
    case DrawState::NORMAL: return flat ? StyleBox::empty() : theme_item(&Theme::button_normal);
    case DrawState::HOVER: return theme_item(&Theme::button_hover);
    case DrawState::PRESSED: return theme_item(&Theme::button_pressed);
    case DrawState::DISABLED: return theme_item(&Theme::button_disabled);
  }
  return theme_item(&Theme::button_normal);
}

TextStyle Button::_text_style() const {
  TextStyle s;
  s.size = theme_item(font_size, &Theme::font_size);
  s.weight = weight;
  return s;
}

Vector2 Button::_minimum_size() const {
  // The largest margins of any state, so the size does not jump between states.
  Vector2 box(0.0f);
  for (DrawState s : {DrawState::NORMAL, DrawState::HOVER, DrawState::PRESSED, DrawState::DISABLED})
    box = glm::max(box, style_for(s).minimum_size());
  Vector2 caption(0.0f);
  if (FontService* f = fonts(); f && !text.empty()) caption = glm::ceil(f->measure(text, _text_style()));
  return box + caption;
}

void Button::_draw(Canvas& canvas) {
  const Rect2 r(Vector2(0.0f), size());
  const DrawState state = draw_state();
  const StyleBox box = style_for(state);
  box.draw(canvas, r);
  if (has_focus()) theme_item(&Theme::button_focus).draw(canvas, r);
  FontService* f = fonts();
  if (!f || text.empty()) return;
  TextEffects fx;
  // An explicit font_color replaces the hover and pressed colours too, but not the disabled one.
  if (state == DrawState::DISABLED)
    fx.color = theme_item(font_disabled_color, &Theme::font_disabled_color);
  else if (font_color)
    fx.color = *font_color;
  else if (state == DrawState::HOVER)
    fx.color = theme_item(&Theme::font_hover_color);
  else if (state == DrawState::PRESSED)
    fx.color = theme_item(&Theme::font_pressed_color);
  else
    fx.color = theme_item(&Theme::font_color);
  fx.outline_width = theme_item(outline_size, &Theme::outline_size);
  fx.outline_color = theme_item(outline_color, &Theme::outline_color);
  canvas.draw_text_in_box(*f, text, box.content_rect(r), _text_style(), fx, alignment);
}

void Button::_activate() {
  if (toggle_mode) set_pressed(!_toggled);
  pressed.emit();
}

bool Button::_gui_input(const InputEvent& ev) {
  // A disabled button still consumes mouse buttons and touches, while keys and motion get false.
  if (_disabled) return ev.kind == InputEvent::Kind::MOUSE_BUTTON || ev.kind == InputEvent::Kind::TOUCH;
  // Listeners of button_down and button_up may destroy the button, so self is checked after those
  // signals before any member is read.
  Handle<Button> self(this);
  const bool pointer_press = (ev.kind == InputEvent::Kind::MOUSE_BUTTON && ev.mouse_button == MouseButton::LEFT) ||
                             ev.kind == InputEvent::Kind::TOUCH;
  if (pointer_press) {
    if (ev.pressed) {
      _held = true;
      _held_by_key = false;
      _pointer_inside = true;
      if (focus_mode != FocusMode::NONE) grab_focus();
      button_down.emit();
      if (self.get() && action_mode == ActionMode::PRESS) _activate();
      return true;
    }
    // A release with no hold behind it is consumed without any signal.
    if (!_held) return true;
    _held = false;
    // Taken before button_up is emitted, so listeners that move the button cannot change the
    // outcome.
    const bool inside = has_point(ev.position);
    button_up.emit();
    if (self.get() && inside && action_mode == ActionMode::RELEASE) _activate();
    return true;
  }
  if (ev.kind == InputEvent::Kind::MOUSE_MOTION || ev.kind == InputEvent::Kind::DRAG) {
    if (_held) _pointer_inside = has_point(ev.position);
    return _held;
  }
  UiService* s = ui();
  if (s && s->event_is_action_pressed(ev, UiService::Action::ACCEPT)) {
    // Key repeat is swallowed; otherwise a held key would emit button_down again and again.
    if (ev.echo) return true;
    _held = _held_by_key = true;
    // Kept so the release can be matched: the same pad button let go on another device does not
    // end the hold.
    _key_press = ev;
    button_down.emit();
    if (self.get() && action_mode == ActionMode::PRESS) _activate();
    return true;
  }
  // Only the release of the key or pad button that pressed it.
  const bool accept_release = _held_by_key && !ev.pressed && ev.kind == _key_press.kind &&
                              ((ev.kind == InputEvent::Kind::KEY && ev.key == _key_press.key) ||
                               (ev.kind == InputEvent::Kind::PAD_BUTTON && ev.pad_button == _key_press.pad_button &&
                                ev.device == _key_press.device));
  if (accept_release) {
    _held = _held_by_key = false;
    button_up.emit();
    // Unlike the pointer path, a key release has no position to test, so it activates wherever the
    // pointer is.
    if (self.get() && action_mode == ActionMode::RELEASE) _activate();
    return true;
  }
  return false;
}

}  // namespace eng
