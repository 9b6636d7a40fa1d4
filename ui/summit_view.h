// The view from the summit's binoculars over the whole screen: a mask that leaves two
// overlapping round eyepieces clear and darkens toward their rims, and the closing card
// ("ТЕЗ-0 ПОКОРЁН!", the finale's text, how to go back) that fades in over it. The summit
// finale drives it through the overlay.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/canvas_shader.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/shader_rect.h"

namespace tez {

class SummitView : public eng::Control {
 public:
  // The mask's fragment code: `alpha` is its opacity, `ratio` the screen's width ÷ height.
  static constexpr std::string_view MASK_SHADER = R"(
vec4 shade(vec2 uv) {
  vec2 p = vec2((uv.x - 0.5) * ratio, uv.y - 0.5);
  float d = min(length(p - vec2(-0.29, 0.0)), length(p - vec2(0.29, 0.0)));
  float edge = smoothstep(0.428, 0.448, d);
  float vignette = smoothstep(0.22, 0.44, d) * 0.45;
  return vec4(0.02, 0.02, 0.05, clamp(edge + vignette, 0.0, 1.0) * alpha);
}
)";
  static constexpr float DEFAULT_RATIO = 1.7778f;
  // The mask hides at this opacity or less.
  static constexpr float MASK_MIN = 0.001f;
  // Card opacity gained per second.
  static constexpr float CARD_FADE = 1.5f;
  static constexpr std::string_view HEAD = "ТЕЗ-0 ПОКОРЁН!";
  static constexpr std::string_view FOOT = "E / Space — вернуться на вершину";
  static constexpr float CARD_HALF_WIDTH = 330.0f;
  static constexpr float CARD_ABOVE_CENTRE = 40.0f;

  explicit SummitView(std::string name = "SummitView");

  // The mask's shader (one for every view).
  static const std::shared_ptr<const eng::CanvasShader>& mask_shader();

  // The view starts: the card hidden and transparent.
  void begin();
  // Mask opacity and screen ratio; the mask shows above MASK_MIN.
  void set_mask(float alpha, float ratio);
  // Shows the card with that text, transparent at first.
  void show_card(std::string_view text);
  // Hides the mask and the card.
  void end();
  // One frame of the card's fade-in.
  void fade(double dt);
  // The foot line in the current control wording.
  void set_foot(std::string_view text);

  float card_opacity() const { return _opacity; }
  eng::ShaderRect* mask() const { return _mask.get(); }
  eng::PanelContainer* card() const { return _card.get(); }
  eng::Label* head_label() const { return _head.get(); }
  eng::Label* text_label() const { return _text.get(); }
  eng::Label* foot_label() const { return _foot.get(); }

 private:
  void _set_opacity(float a);

  float _opacity = 0.0f;
  eng::Handle<eng::ShaderRect> _mask;
  eng::Handle<eng::PanelContainer> _card;
  eng::Handle<eng::Label> _head;
  eng::Handle<eng::Label> _text;
  eng::Handle<eng::Label> _foot;
};

}  // namespace tez
