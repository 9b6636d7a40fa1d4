/*
 * Edits one line of UTF-8 text with a caret and sideways scrolling. The caret counts code points
 * and is turned into a byte offset only where the string is cut or measured. Key and text events
 * reach _gui_input, which changes the text through insert_text_at_caret and _erase; both emit
 * text_changed last, once text and caret agree. _draw updates the scroll offset, and pointer
 * presses reuse it to find the caret position.
 */
#include "engine/ui/line_edit.h"

#include <cmath>

#include "engine/core/utf8.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_service.h"

namespace eng {

namespace {

// Typed text without control characters (line breaks, tabs, escapes) and invalid bytes.
std::string printable(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = Utf8::decode(text, pos);
    // Drops the control ranges below 0x20, 0x7F, and 0x80 to 0x9F; decode has already moved pos
    // on, so skipping cannot stall the loop.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
    Utf8::append(out, cp);
  }
  return out;
}

}  // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
  focus_mode = FocusMode::ALL;
  release_focus_on_outside_press = true;
}

std::size_t LineEdit::length() const { return Utf8::length(_text); }

void LineEdit::set_text(std::string_view text) {
  _text = printable(text);
  if (max_length > 0) _text = Utf8::truncate(_text, max_length);
  _caret = length();
}

void LineEdit::set_caret(std::size_t index) { _caret = std::min(index, length()); }

void LineEdit::insert_text_at_caret(std::string_view typed) {
  std::string add = printable(typed);
  const std::size_t len = length();
  if (max_length > 0) {
    // Also covers text longer than a cap lowered later, where the unsigned subtraction below would
    // wrap round.
    if (len >= max_length) return;
    // With a cap of 10 and 8 code points present, typing 5 keeps the first 2.
    add = Utf8::truncate(add, max_length - len);
  }
  if (add.empty()) return;
  // Has to be worked out before the insert, while the caret still matches the old text.
  const std::size_t at = Utf8::byte_offset(_text, _caret);
  _text.insert(at, add);
  _caret += Utf8::length(add);
  text_changed.emit(_text);
}

void LineEdit::_erase(std::size_t from, std::size_t count) {
  const std::size_t b = Utf8::byte_offset(_text, from), e = Utf8::byte_offset(_text, from + count);
  if (b >= e) return;
  _text.erase(b, e - b);
  // Serves both keys: with the caret at 3, Backspace erases from 2 and moves it there, while
  // Delete erases from 3 and leaves it.
  _caret = from;
  text_changed.emit(_text);
}

void LineEdit::focus_changed(bool focused) {
  if (tree()) {
    if (Input* in = tree()->service<Input>()) {
      if (focused) in->start_text_input();
      else in->stop_text_input();
    }
  }
  // The base call may run code that destroys this field, so the handle is checked before the
  // signal member is touched.
  Handle<LineEdit> self(this);
  Control::focus_changed(focused);
  if (!focused && self.get()) focus_lost.emit(_text);
}

float LineEdit::_font_size() const { return theme_item(font_size, &Theme::font_size); }

// Measures the whole prefix rather than adding up single characters, using the same style size as
// _draw so the caret lines up with the drawn text.
float LineEdit::_caret_x(std::size_t index) const {
  FontService* f = fonts();
  if (!f || index == 0) return 0.0f;
  TextStyle s;
  s.size = _font_size();
  return f->measure(std::string_view(_text).substr(0, Utf8::byte_offset(_text, index)), s).x;
}

Vector2 LineEdit::_minimum_size() const {
  const StyleBox box = theme_item(&Theme::line_edit_normal);
  // Estimated line height, used only without a font service.
  float line = _font_size() * 1.2f;
  if (FontService* f = fonts()) line = std::ceil(f->metrics(_font_size()).line_height);
  return box.minimum_size() + Vector2(_font_size() * 4.0f, line);
}

void LineEdit::_draw(Canvas& canvas) {
  const Rect2 r(Vector2(0.0f), size());
  const StyleBox box = theme_item(has_focus() ? &Theme::line_edit_focus : &Theme::line_edit_normal);
  box.draw(canvas, r);
  FontService* f = fonts();
  if (!f) return;
  const Rect2 inner = box.content_rect(r);
  TextStyle s;
  s.size = _font_size();
  const FontService::Metrics m = f->metrics(s.size);
  // Keep the caret in sight: the text slides left when it is longer than the field.
  const float cx = _caret_x(_caret);
  // Keeps 2 pixels free for the caret at the right edge: in a field 100 wide, a caret at 150
  // scrolls by 52 and shows at 98.
  if (cx - _scroll_x > inner.size.x - 2.0f) _scroll_x = cx - inner.size.x + 2.0f;
  if (cx - _scroll_x < 0.0f) _scroll_x = cx;
  const float top = inner.position.y + std::floor((inner.size.y - m.line_height) * 0.5f);
  // Clips the scrolled text to the content area; every path from here must reach pop_clip.
  canvas.push_clip(inner);
  TextEffects fx;
  if (_text.empty()) {
    fx.color = theme_item(&Theme::placeholder_color);
    canvas.draw_text(*f, placeholder_text, Vector2(inner.position.x, top + m.ascent), s, fx);
  } else {
    fx.color = theme_item(font_color, &Theme::font_color);
    canvas.draw_text(*f, _text, Vector2(inner.position.x - _scroll_x, top + m.ascent), s, fx);
  }
  if (has_focus() && editable) {
    const float x = std::round(inner.position.x + cx - _scroll_x);
    // The caret thickens with the font: 1 pixel up to size 14, 2 at size 28.
    canvas.draw_rect(Rect2(x, top, std::max(1.0f, s.size / 14.0f), m.ascent + m.descent), theme_item(&Theme::caret_color));
  }
  canvas.pop_clip();
}

bool LineEdit::_gui_input(const InputEvent& ev) {
  if (ev.kind == InputEvent::Kind::MOUSE_BUTTON || ev.kind == InputEvent::Kind::TOUCH) {
    // Releases are taken too, but only a press moves the caret.
    if (!ev.pressed) return true;
    grab_focus();
    // The caret goes to the gap nearest the pointer.
    const StyleBox box = theme_item(&Theme::line_edit_normal);
    // Undoes the offset used in drawing, giving a distance from the text's left end.
    const float x = ev.position.x - box.content_margin[0] + _scroll_x;
    std::size_t best = 0;
    float best_d = std::abs(x);
    for (std::size_t i = 1, n = length(); i <= n; ++i) {
      const float d = std::abs(_caret_x(i) - x);
      // On a tie the earlier gap wins. Each step measures a prefix again, so the cost of a press
      // grows with the text length.
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    _caret = best;
    return true;
  }
  // From here on events belong to the field only while it has focus.
  if (!has_focus()) return false;
  if (ev.kind == InputEvent::Kind::TEXT) {
    if (editable) insert_text_at_caret(ev.text);
    return true;
  }
  if (ev.kind != InputEvent::Kind::KEY) return false;
  if (!ev.pressed) {
    // Releases of the keys it takes stay here too.
    switch (ev.key) {
      case Key::BACKSPACE: case Key::DELETE: case Key::LEFT: case Key::RIGHT: case Key::HOME: case Key::END:
      case Key::RETURN: case Key::KP_ENTER: return true;
      default: return false;
    }
  }
  switch (ev.key) {
    case Key::BACKSPACE:
      if (editable && _caret > 0) _erase(_caret - 1, 1);
      return true;
    case Key::DELETE:
      if (editable && _caret < length()) _erase(_caret, 1);
      return true;
    case Key::LEFT:
      if (_caret > 0) --_caret;
      return true;
    case Key::RIGHT:
      if (_caret < length()) ++_caret;
      return true;
    case Key::HOME:
      _caret = 0;
      return true;
    case Key::END:
      _caret = length();
      return true;
    case Key::RETURN:
    case Key::KP_ENTER:
      // Holding Enter submits once, though the repeats are still consumed.
      if (!ev.echo) text_submitted.emit(_text);
      return true;
    default:
      // Keys that type arrive again as text events; the game's other keys pass on.
      return ev.modifiers == 0 && ((ev.key >= Key::A && ev.key <= Key::Z) || (ev.key >= Key::NUM_1 && ev.key <= Key::NUM_0) ||
                                   ev.key == Key::SPACE || ev.key == Key::MINUS || ev.key == Key::EQUALS);
  }
}

}  // namespace eng
