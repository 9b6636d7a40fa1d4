// The collision layers every body and trigger of the game sits on, and the masks that bodies
// and physics queries use. Every layer and mask value in the game is built from these (or 0).
#pragma once

#include <cstdint>

namespace tez {

class PhysLayers {
 public:
  PhysLayers() = delete;

  // --- layers -------------------------------------------------------------------------------
  static constexpr std::uint32_t PLAYER = 1u << 0;       // the climber's body
  static constexpr std::uint32_t ENVIRONMENT = 1u << 1;  // ground, tiers, rocks, props; solid holds too
  static constexpr std::uint32_t HOLDS = 1u << 2;        // every hold in play
  static constexpr std::uint32_t MECHANISMS = 1u << 3;   // moving mechanism floors, cars, slabs
  static constexpr std::uint32_t LIMBS = 1u << 4;        // obstacles for dangling legs (leg query only)
  static constexpr std::uint32_t TRIGGERS = 1u << 5;     // checkpoints, camera zones
  static constexpr std::uint32_t TEAM = 1u << 6;         // teammates' grab handles in co-op

  // --- masks (equal values stay separate: one constant per use) ------------------------------
  // What the climber's body collides with: a hold that is not solid is passed through.
  static constexpr std::uint32_t PLAYER_MASK = ENVIRONMENT | MECHANISMS;
  // Anything solid (the world builders' ground searches).
  static constexpr std::uint32_t SOLID_MASK = ENVIRONMENT | HOLDS | MECHANISMS;
  // The climber's ground and foot-support probes.
  static constexpr std::uint32_t BODY_SUPPORT_MASK = ENVIRONMENT | MECHANISMS;
  // The touch assistant's search for target holds.
  static constexpr std::uint32_t GRAB_MASK = HOLDS;
  // What a hand may grab; a gripped body that leaves these layers is let go.
  static constexpr std::uint32_t REACH_MASK = HOLDS | TEAM;
  // The climber's aim rays.
  static constexpr std::uint32_t AIM_MASK = SOLID_MASK | TEAM;
  // The orbit camera's collision-aware arm.
  static constexpr std::uint32_t CAMERA_MASK = ENVIRONMENT | HOLDS | MECHANISMS;
  // Belay-rope and team-rope collision queries.
  static constexpr std::uint32_t ROPE_MASK = ENVIRONMENT | HOLDS | MECHANISMS;
};

static_assert(PhysLayers::PLAYER_MASK == 10 && PhysLayers::SOLID_MASK == 14 &&
              PhysLayers::BODY_SUPPORT_MASK == 10 && PhysLayers::GRAB_MASK == 4 &&
              PhysLayers::REACH_MASK == 68 && PhysLayers::AIM_MASK == 78 &&
              PhysLayers::CAMERA_MASK == 14 && PhysLayers::ROPE_MASK == 14);

}  // namespace tez
