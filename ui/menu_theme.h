// The menus' one look and their building blocks: the theme (rounded dark buttons with a gold
// frame, a light-blue focus frame, outlined labels), headings and explanations, small buttons
// and text fields. Every press of a menu button plays the tap first.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/style_box.h"
#include "engine/ui/theme.h"

namespace tez {

class MenuTheme {
 public:
  MenuTheme() = delete;

  static constexpr float FONT_SIZE = 22.0f;
  static constexpr float CORNER = 18.0f;
  static constexpr float BORDER = 3.0f;
  static constexpr float FOCUS_BORDER = 4.0f;
  static constexpr float LABEL_OUTLINE = 6.0f;
  static constexpr float SMALL_HEIGHT = 54.0f;
  static constexpr float SMALL_FONT = 20.0f;
  static constexpr float FIELD_HEIGHT = 54.0f;
  static constexpr eng::Color GOLD{1.0f, 0.82f, 0.36f, 1.0f};
  static constexpr eng::Color DIM{0.72f, 0.8f, 0.92f, 1.0f};
  static constexpr eng::Color WARM{1.0f, 0.88f, 0.7f, 1.0f};
  static constexpr eng::Color TEXT{0.96f, 0.96f, 0.98f, 1.0f};
  static constexpr eng::Color GREY{0.55f, 0.56f, 0.6f, 1.0f};
  static constexpr eng::Color PANEL{0.08f, 0.1f, 0.16f, 0.9f};
  static constexpr eng::Color FRAME{0.78f, 0.64f, 0.34f, 1.0f};
  static constexpr eng::Color FOCUS{0.45f, 0.8f, 1.0f, 1.0f};
  static constexpr eng::Color OUTLINE{0.02f, 0.03f, 0.06f, 1.0f};
  static constexpr eng::Color MARK{0.45f, 0.95f, 0.5f, 1.0f};
  static constexpr std::string_view TAP = "ui_tap";
  static constexpr float TAP_DB = -8.0f;

  // The theme the menu layer's root carries (made once, shared).
  static const std::shared_ptr<eng::Theme>& theme();
  // A button's box: the dark panel with its gold-tinted frame (or a frame of that colour and
  // width), for a button state.
  static eng::StyleBox panel(const eng::Color& fill = PANEL, const eng::Color& frame = FRAME, float border = BORDER);

  // A label with the theme's outline: headings gold, explanations dim.
  static eng::Label* label(eng::Node* parent, const std::string& name, const std::string& text, float font_size,
                           const eng::Color& color = TEXT);
  static eng::Label* heading(eng::Node* parent, const std::string& name, const std::string& text, float font_size);
  // A plain button of that width, 54 px high (or that height), font 20 (or that size): the
  // tap (unless with_tap is off), then the action.
  static eng::Button* small_button(eng::Node* parent, const std::string& name, const std::string& text, float width,
                                   std::function<void()> action, float height = SMALL_HEIGHT,
                                   float font_size = SMALL_FONT, bool with_tap = true);
  // A one-line text field of that width with a placeholder, 54 px high, font 22.
  static eng::LineEdit* text_field(eng::Node* parent, const std::string& name, const std::string& placeholder,
                                   float width);
  // The tap of a menu button: non-positional, heard also while the game is paused.
  static void tap(const eng::Node* ref);
};

}  // namespace tez
