/*
 * Picks one line of advice by walking down a fixed list of cases and returning at the first that
 * yields text. The helpers each cover one topic and return an empty string for "nothing to say",
 * which lets the walk go on. Since order is priority, moving a case changes which advice hides
 * which.
 */
#include "ui/context_hint.h"

#include <glm/glm.hpp>

#include "coop/team.h"
#include "engine/core/format.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/i_interactable.h"
#include "player/node_tag.h"
#include "world/campfire.h"
#include "world/hold.h"

namespace tez {

namespace {

// The text a node carries as its "hint" tag, empty without one.
std::string hint_tag(const eng::Node& node) {
  if (!NodeTag::has(node, "hint")) return {};
  const eng::Variant& v = node.get_meta("hint");
  // A "hint" that is not a string counts as no hint.
  return v.is_string() ? v.as_string() : std::string();
}

bool is_free(const HandGrip& hand) { return !hand.is_gripped() && !hand.is_reaching(); }

// What a hand's held body asks for: the tuck warning before its own hint.
std::string held_hint(const Climber& c, const HandGrip& hand) {
  // Validity is checked before the dereference below, because a hand can still be marked as
  // gripping when its anchor is no longer valid.
  if (!hand.is_gripped() || !hand.is_anchor_valid()) return {};
  const eng::Node& body = *hand.body.get();
  if (NodeTag::has(body, "tuck_hint") && !c.legs_tucked) return "Ctrl / Q — поджать ноги: впереди препятствия!";
  return hint_tag(body);
}

std::string team_offer(const Climber& c) {
  const Team* team = Team::get_active();
  if (!team) return {};
  const Campfire* fire = team->warp_offer_for(&c);
  // An offer aged exactly 25 s has already expired, and so would an age that is not a number.
  if (!fire || !(team->offer_age() < ContextHint::OFFER_FRESH)) return {};
  return eng::fmt("T — перенестись к костру «%s» · или лезь по сброшенной верёвке", Team::short_title(fire->title));
}

// The chalk and fatigue advice over both hands.
std::string hand_care(const Climber& c) {
  const int gripping = c.get_gripped_count();
  if (gripping == 0) return {};
  bool slippery = false, low_chalk = false, tired = false, free = false, dry_free = false;
  for (const HandGrip& h : c.hands) {
    // A reaching hand is neither gripped nor free, so it adds nothing to these flags. They are
    // gathered over both hands: slippery may come from the left and low_chalk from the right.
    if (h.is_gripped()) {
      const auto surface = static_cast<Hold::Surface>(h.surface);
      slippery = slippery || surface == Hold::Surface::SLIPPERY || surface == Hold::Surface::SLOPER;
      low_chalk = low_chalk || h.chalk < ContextHint::LOW_CHALK;
      // The limit scales with the configured strength: at a maximum of 100, a hand is tired below
      // 40.
      tired = tired || h.strength < ContextHint::TIRED_SHARE * c.config.hand_max_strength;
    } else if (is_free(h)) {
      free = true;
      dry_free = dry_free || (h.chalk < ContextHint::DRY_HAND && h.chalk_timer <= 0.0f);
    }
  }
  // Comes before the wet warning, since a free dry hand can act on it at once. With both hands on
  // the wall free is false and the next line takes over.
  if (free && dry_free && (slippery || tired)) return "C — хлопнуть свободной рукой по магнезии";
  if (slippery && low_chalk) return "Мокро и скользко! Перехватывайся быстрее или натри руки (C)";
  if (gripping == 1 && tired) return "Повисни на одной руке на крепком уступе — вторая отдохнёт";
  return {};
}

std::string by_state(Climber::State state) {
  switch (state) {
    case Climber::WALL: return "W/S — переставить ноги · A/D — вбок · Space — толчок ногами";
    case Climber::HANGING: return "Ноги висят — руки устают быстрее! WASD — раскачка · Space — динамо";
    case Climber::AIRBORNE: return "Держи ЛКМ/ПКМ, чтобы поймать уступ в полёте";
    default: return {};
  }
}

}  // namespace

std::string ContextHint::pc_text(const Climber& c) {
  if (c.exhausted) return "Руки забиты! Отдохни на земле, полке или повиснув на верёвке";
  const int gripping = c.get_gripped_count();
  if (gripping > 0 && c.can_mantle) return "Space — вылезти наверх";
  if (const IInteractable* thing = c.find_interactable()) return "E — " + thing->get_interact_hint();
  if (std::string offer = team_offer(c); !offer.empty()) return offer;
  for (const HandGrip& hand : c.hands)
    if (std::string held = held_hint(c, hand); !held.empty()) return held;
  if (c.grounded)
    if (const eng::CollisionObject* ground = c.ground_body.get())
      if (std::string tag = hint_tag(*ground); !tag.empty()) return tag;
  for (const HandGrip& hand : c.hands)
    if (hand.is_gripped() && hand.wet > WET) return "Водопад смывает магнезию — пальцы скользят, перехватывайся быстрее!";
  // A climber hanging by two hands in strong wind gets no wind advice and falls through to the
  // cases below.
  if (glm::length(c.env_wind) > WINDY && !c.grounded) {
    if (gripping == 1) return "Порыв! Хватайся второй рукой — на одной сдувает, как флаг";
    if (c.state == Climber::AIRBORNE) return "Ветер сносит прыжок — прыгай в затишье";
  }
  if (c.grounded && c.on_ice) return "Лёд! Скользко — разгоняйся и тормози плавно";
  if (const auto* rope = dynamic_cast<const BelayRope*>(c.tether.get());
      rope && c.state != Climber::AIRBORNE && rope->nearest_ring_in_reach())
    return "E — пристегнуться к кольцу (мини-чекпоинт)";
  // Returning here keeps the chalk and fatigue advice off the rope.
  if (c.state == Climber::ROPE) return "Shift — подняться по верёвке · хватай зацепы · R — к кольцу";
  if (std::string care = hand_care(c); !care.empty()) return care;
  if (std::string state = by_state(c.state); !state.empty()) return state;
  // Reached only in states for which by_state has no text; on the wall, hanging or airborne its
  // line has already won.
  if (c.aim_hold_in_reach) return "ЛКМ / ПКМ — схватиться";
  return {};
}

}  // namespace tez
