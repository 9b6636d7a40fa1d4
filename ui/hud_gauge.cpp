/*
 * Draws a climber's aim and grip state directly from the bound climber, keeping nothing of its own
 * between draws. The two static functions turn state into colours by fixed priority, and the draw
 * pass places them around the control's centre.
 */
#include "ui/hud_gauge.h"

#include <algorithm>

#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "player/climber.h"

namespace tez {

namespace {

constexpr eng::Color SHADOW{0.0f, 0.0f, 0.0f, 0.35f};
constexpr eng::Color LETTER{1.0f, 1.0f, 1.0f, 0.8f};

eng::Color mix(const eng::Color& a, const eng::Color& b, float t) {
  return eng::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

HudGauge::HudGauge(std::string name) : eng::Control(std::move(name)) { mouse_filter = MouseFilter::IGNORE; }

eng::Color HudGauge::aim_color(const Climber& climber) {
  // Reach is tested first, so a reachable hold wins when both flags are set.
  if (climber.aim_hold_in_reach) return IN_REACH;
  if (climber.aim_hit_hold) return ON_HOLD;
  return AIM_IDLE;
}

eng::Color HudGauge::hand_color(const HandGrip& hand) {
  // Gripping outranks tiredness. Slip up to 0.2 stays plain; at 0.5 red reads 0.45 + 0.55 * 0.5 =
  // 0.725.
  if (hand.is_gripped()) return hand.slip > 0.2f ? mix(GRIP, SLIP, std::clamp(hand.slip, 0.0f, 1.0f)) : GRIP;
  if (hand.tired) return TIRED;
  if (hand.is_reaching()) return REACHING;
  return FREE;
}

void HudGauge::_draw(eng::Canvas& canvas) {
  const Climber* c = climber.get();
  if (!c) return;
  const eng::Vector2 centre = size() * 0.5f;
  const eng::Color aim = aim_color(*c);
  // The 4 px dark ring goes first, leaving a dark rim on both sides of the 2 px coloured one.
  canvas.draw_circle_outline(centre, RING_RADIUS, SHADOW, 4.0f);
  canvas.draw_circle_outline(centre, RING_RADIUS, aim, 2.0f);
  canvas.draw_circle(centre, 2.0f, aim);

  eng::FontService* f = fonts();
  eng::TextStyle letter;
  letter.size = LETTER_SIZE;
  eng::TextEffects letter_fx;
  letter_fx.color = LETTER;
  for (const HandGrip& hand : c->hands) {
    const float dir = hand.side == Climber::LEFT ? -1.0f : 1.0f;
    const eng::Vector2 at = centre + eng::Vector2(dir * MARKER_OFFSET, 0.0f);
    const eng::Color col = hand_color(hand);
    canvas.draw_circle(at, MARKER_RADIUS + 2.0f, SHADOW);
    if (hand.is_gripped()) {
      canvas.draw_circle(at, MARKER_RADIUS, col);
    } else {
      canvas.draw_circle_outline(at, MARKER_RADIUS, col, 2.0f);
    }
    // Without a font service only the letters are missing; the markers still show.
    if (f)
      canvas.draw_text(*f, hand.side == Climber::LEFT ? "Л" : "П", at + eng::Vector2(-5.0f, 24.0f), letter, letter_fx);
  }
}

}  // namespace tez
