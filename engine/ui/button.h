// A pressable control with a caption: a style box per state (normal, hover, pressed,
// disabled, and a focus box over them), caption colours per state, pressed by the mouse,
// a touch, or the accept action while focused. In toggle mode each press flips
// button_pressed and fires toggled. Child controls (icons, badges) should ignore the mouse
// so presses over them reach the button.
#pragma once

#include <optional>
#include <string>

#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/text/text_style.h"
#include "engine/ui/control.h"

namespace eng {

class Button : public Control {
 public:
  enum class ActionMode {
    RELEASE,  // pressed fires when the pointer is let go over the button (menus)
    PRESS,    // pressed fires on the press itself (touch controls)
  };
  enum class DrawState { NORMAL, HOVER, PRESSED, DISABLED };

  explicit Button(std::string name = "Button", std::string text = "");

  std::string text;
  std::optional<float> font_size;
  std::optional<Color> font_color;
  std::optional<Color> font_disabled_color;
  std::optional<float> outline_size;
  std::optional<Color> outline_color;
  FontWeight weight = FontWeight::REGULAR;
  TextAlign alignment = TextAlign::CENTER;
  // Draws no box in the normal state (a text-only button).
  bool flat = false;
  ActionMode action_mode = ActionMode::RELEASE;

  void set_disabled(bool on);
  bool is_disabled() const { return _disabled; }
  bool toggle_mode = false;
  // The toggle state (set from code without firing pressed; fires toggled when it changes).
  void set_pressed(bool on);
  bool is_pressed() const { return _toggled; }
  // Held down right now by a pointer (still over it) or the accept key.
  bool is_held_down() const { return _held && (_pointer_inside || _held_by_key); }

  DrawState draw_state() const;
  StyleBox style_for(DrawState state) const;

  // A press that counts (after the action mode's edge).
  Signal<> pressed;
  Signal<bool> toggled;
  Signal<> button_down;
  Signal<> button_up;

  bool is_focusable() const override;
  void hover_changed(bool hovered) override;

 protected:
  Vector2 _minimum_size() const override;
  void _draw(Canvas& canvas) override;
  bool _gui_input(const InputEvent& event) override;

 private:
  void _activate();
  TextStyle _text_style() const;

  bool _disabled = false;
  bool _toggled = false;
  bool _held = false;
  bool _held_by_key = false;
  bool _pointer_inside = false;
  InputEvent _key_press;  // the accept press that holds it down
};

}  // namespace eng
