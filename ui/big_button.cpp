/*
 * Stacks two labels over the full face of a button and turns a press into a tap followed by the
 * owner's action. The constructor settles layout, fonts and accent, then ends in set_texts, which
 * keeps the subtitle's visibility and the minimum height in step with the text.
 */
#include "ui/big_button.h"

#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "ui/menu_theme.h"

namespace tez {

BigButton::BigButton(std::string name, const std::string& title, const std::string& subtitle,
                     std::optional<eng::Color> accent, Look look)
    : eng::Button(std::move(name)), _look(look) {
  focus_mode = FocusMode::ALL;
  size_flags_horizontal = SIZE_FILL;
  auto* lines = make_child<eng::VBoxContainer>("Lines");
  lines->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  // The accent strip ends 5 + 6 = 11 px from the left edge, so 22 px clears it; an icon_room of 40
  // moves the text to 62.
  lines->set_offset(Side::LEFT, 22.0f + look.icon_room);
  lines->set_offset(Side::RIGHT, -16.0f);
  lines->alignment = eng::BoxContainer::Alignment::CENTER;
  lines->separation = 0.0f;
  // The column covers the whole button and would otherwise take the mouse in its place.
  lines->mouse_filter = MouseFilter::IGNORE;
  _title = eng::Handle<eng::Label>(MenuTheme::label(lines, "Title", title, look.title_font));
  _subtitle = eng::Handle<eng::Label>(MenuTheme::label(lines, "Subtitle", subtitle, look.subtitle_font, MenuTheme::WARM));
  _title->outline_size = 4.0f;
  _subtitle->outline_size = 3.0f;
  if (accent) {
    auto* strip = make_child<eng::ColorRect>("Accent", *accent);
    strip->set_anchors_preset(LayoutPreset::LEFT_WIDE);
    strip->set_offset(Side::LEFT, 5.0f);
    strip->set_offset(Side::RIGHT, 5.0f + ACCENT_WIDTH);
    strip->set_offset(Side::TOP, 10.0f);
    strip->set_offset(Side::BOTTOM, -10.0f);
    strip->mouse_filter = MouseFilter::IGNORE;
  }
  pressed.connect([this] {
    MenuTheme::tap(this);
    // Looked up at each press, so action may be assigned after construction, replaced later or
    // left empty.
    if (action) action();
  });
  set_texts(title, subtitle);
}

void BigButton::set_texts(const std::string& title, const std::string& subtitle) {
  _title->text = title;
  _subtitle->text = subtitle;
  _subtitle->set_visible(!subtitle.empty());
  custom_minimum_size = eng::Vector2(MIN_WIDTH, subtitle.empty() ? _look.height : _look.height_with_subtitle);
}

const std::string& BigButton::title() const { return _title->text; }
const std::string& BigButton::subtitle() const { return _subtitle->text; }

void BigButton::set_text_colors(const eng::Color& title, const eng::Color& subtitle) {
  _title->font_color = title;
  _subtitle->font_color = subtitle;
}

}  // namespace tez
