/*
 * Lays the binocular mask and the closing card over the screen, both hidden at first. The driver
 * calls begin(), feeds set_mask() while the view moves, then show_card(), fade() each frame and
 * finally end(). The card's opacity lives in _opacity and is copied to the node through
 * _set_opacity().
 */
#include "ui/summit_view.h"

#include <algorithm>

#include "engine/ui/v_box_container.h"
#include "ui/hud_text.h"

namespace tez {

using eng::Control;

SummitView::SummitView(std::string name) : eng::Control(std::move(name)) {
  mouse_filter = MouseFilter::IGNORE;
  set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);

  auto* mask = make_child<eng::ShaderRect>("Mask");
  mask->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  mask->set_shader(mask_shader());
  mask->set_float("alpha", 1.0f);
  mask->set_float("ratio", DEFAULT_RATIO);
  mask->hide();
  _mask = eng::Handle<eng::ShaderRect>(mask);

  auto* card = make_child<eng::PanelContainer>("Card");
  card->mouse_filter = MouseFilter::IGNORE;
  for (Side s : {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM}) card->set_anchor(s, 0.5f);
  card->set_offset(Side::LEFT, -CARD_HALF_WIDTH);
  card->set_offset(Side::RIGHT, CARD_HALF_WIDTH);
  // Top and bottom share one offset, so the card starts with no height 40 px above the centre and
  // grows downward with its text, at least 660 px wide.
  card->set_offset(Side::TOP, -CARD_ABOVE_CENTRE);
  card->set_offset(Side::BOTTOM, -CARD_ABOVE_CENTRE);
  card->set_grow_direction(GrowDirection::BOTH, GrowDirection::END);
  eng::StyleBox box = HudText::panel(18.0f, 34.0f, 22.0f, eng::Color(0.05f, 0.06f, 0.11f, 0.86f));
  box.set_border_width_all(3.0f);
  box.border_color = HudText::GOLD;
  card->style = box;
  card->hide();
  _card = eng::Handle<eng::PanelContainer>(card);

  auto* column = card->make_child<eng::VBoxContainer>("Column");
  column->separation = 8.0f;
  column->mouse_filter = MouseFilter::IGNORE;
  _head = eng::Handle<eng::Label>(HudText::label(column, "Head", std::string(HEAD), 46.0f, HudText::GOLD));
  _text = eng::Handle<eng::Label>(HudText::label(column, "Text", "", 22.0f));
  _foot = eng::Handle<eng::Label>(HudText::label(column, "Foot", std::string(FOOT), 18.0f, HudText::PALE_BLUE));
  _set_opacity(0.0f);
}

const std::shared_ptr<const eng::CanvasShader>& SummitView::mask_shader() {
  // The two parameter names must match those used in MASK_SHADER and in the set_float() calls.
  static const std::shared_ptr<const eng::CanvasShader> shader =
      eng::CanvasShader::make(std::string(MASK_SHADER), {"alpha", "ratio"});
  return shader;
}

void SummitView::begin() {
  _card->hide();
  _set_opacity(0.0f);
}

void SummitView::set_mask(float alpha, float ratio) {
  _mask->set_visible(alpha > MASK_MIN);
  _mask->set_float("alpha", alpha);
  _mask->set_float("ratio", ratio);
}

void SummitView::show_card(std::string_view text) {
  _text->text = std::string(text);
  // Cleared before the card is shown, so a second showing doesn't flash at the opacity left by the
  // first.
  _set_opacity(0.0f);
  _card->show();
}

void SummitView::end() {
  _mask->hide();
  _card->hide();
}

void SummitView::fade(double dt) {
  // At 60 frames a second each step adds 0.025, so the card is opaque after about 40 frames. A
  // hidden card gains nothing.
  if (_card->is_visible()) _set_opacity(std::min(1.0f, _opacity + CARD_FADE * float(dt)));
}

void SummitView::set_foot(std::string_view text) { _foot->text = std::string(text); }

void SummitView::_set_opacity(float a) {
  _opacity = a;
  _card->modulate.a = a;
}

}  // namespace tez
