// What the overlay suggests to a climber next, from its situation: the first case that holds
// wins (exhausted, a ledge to climb onto, something to use, a friend's camp to warp to, the
// hold's own hint, the ground's hint, water, wind, ice, a ring to clip, the rope, chalk and
// tired hands, the climbing state, a hold in reach). Texts are in PC wording; the caller
// rewrites them for touch mode.
#pragma once

#include <string>

namespace tez {

class Climber;

class ContextHint {
 public:
  ContextHint() = delete;

  // A friend's camp offer is suggested this long after it was made (s).
  static constexpr float OFFER_FRESH = 25.0f;
  // Hands wetter than this slip (0..1).
  static constexpr float WET = 0.3f;
  // Wind stronger than this blows a climber about (m/s).
  static constexpr float WINDY = 4.0f;
  // A gripping hand with less chalk than this is low; a free hand with less is dry.
  static constexpr float LOW_CHALK = 0.3f;
  static constexpr float DRY_HAND = 0.5f;
  // A gripping hand below this share of the full strength is tired.
  static constexpr float TIRED_SHARE = 0.4f;

  // The hint for the climber now; empty when nothing applies.
  static std::string pc_text(const Climber& climber);
};

}  // namespace tez
