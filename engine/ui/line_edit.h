// A one-line text field: typed text arrives as text-input events (any script: Cyrillic
// included), Backspace / Delete / Left / Right / Home / End edit and move the caret, Enter
// submits. max_length caps the text in code points; typed text past the cap is cut, never a
// split character. Text input is switched on while it has focus.
#pragma once

#include <optional>
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace eng {

class LineEdit : public Control {
 public:
  explicit LineEdit(std::string name = "LineEdit");

  // Replaces the text (capped; the caret goes to the end). Fires no text_changed.
  void set_text(std::string_view text);
  const std::string& text() const { return _text; }
  std::string placeholder_text;
  // Code points; 0: no cap.
  std::size_t max_length = 0;
  bool editable = true;
  std::optional<float> font_size;
  std::optional<Color> font_color;

  // Caret as a code point index, 0..length.
  std::size_t caret() const { return _caret; }
  void set_caret(std::size_t index);
  std::size_t length() const;

  // Inserts at the caret as typing does (capped); fires text_changed when the text changed.
  void insert_text_at_caret(std::string_view text);

  // After every edit by the user, with the new text.
  Signal<const std::string&> text_changed;
  // Enter pressed, with the text.
  Signal<const std::string&> text_submitted;
  // The focus left it, with the text (editing done).
  Signal<const std::string&> focus_lost;

  void focus_changed(bool focused) override;

 protected:
  Vector2 _minimum_size() const override;
  void _draw(Canvas& canvas) override;
  bool _gui_input(const InputEvent& event) override;

 private:
  float _font_size() const;
  // Pixels from the text's left end to each caret position.
  float _caret_x(std::size_t index) const;
  void _erase(std::size_t from, std::size_t count);

  std::string _text;
  std::size_t _caret = 0;
  float _scroll_x = 0.0f;
};

}  // namespace eng
