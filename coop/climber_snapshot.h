// A climber written as the flat array of floats a host sends every few ticks, and a puppet
// posed on a client from two of them: body, state, flags, contacts and both hands.
#pragma once

#include <vector>

#include "coop/stream_check.h"

namespace tez {

class Climber;

class ClimberSnapshot {
 public:
  static constexpr int HEAD = StreamCheck::HEAD;
  static constexpr int HAND = StreamCheck::HAND;
  static constexpr int SIZE = StreamCheck::SNAPSHOT_SIZE;
  // Flag bits of the body's value 8.
  enum Flag : int {
    GROUNDED = 1,
    FEET_PLANTED = 2,
    LEGS_TUCKED = 4,
    EXHAUSTED = 8,
    ON_ICE = 16,
    CAN_MANTLE = 32,
    TEAM_TAUT = 64,
    PULL = 128,
    TUCK = 256,
    BELAY_TAUT = 512,
    HARD = 1024,
    ASSIST = 2048,
  };
  // Blending gives way to a straight line for longer gaps or travels; the curve's pull off the
  // line is bounded. A pose this far from the last one snaps the player's camera.
  static constexpr float HERMITE_MAX_GAP = 0.2f;
  static constexpr float HERMITE_MAX_TRAVEL = 3.0f;
  static constexpr float HERMITE_MAX_OFFSET = 0.08f;
  static constexpr float HERMITE_VELOCITY_OFFSET = 0.079f;
  static constexpr float JUMP_DISTANCE = 5.0f;

  static std::vector<float> pack(const Climber& climber);
  // Poses `climber` at k between snapshots a and b, run on `extra` seconds past b; dt is the
  // time from a to b. A b of the wrong size is ignored; an a unlike b reads as b.
  static void apply(Climber& climber, const std::vector<float>& a, const std::vector<float>& b, float k, float extra,
                    float dt = 0.0f);
};

}  // namespace tez
