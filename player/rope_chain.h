// The simulated body of a rope: a chain of points pinned at both ends, moved by verlet steps
// under gravity, held together by distance passes that resist stretching only, and pushed out
// of the world it touches. The belay rope and the team rope run their chains with it.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/transform3d.h"
#include "engine/physics/physics_query.h"

namespace eng {
class PhysicsWorld;
}

namespace tez {

class RopeChain {
 public:
  RopeChain() = delete;

  // One step of dt over points (now) and prev (one step ago), both of the same size n + 1:
  // the inner points move on by their kept velocity and fall, point 0 goes to a and point n
  // to b, then `passes` sweeps pull every segment longer than seg back to seg.
  static void step(std::span<eng::Vector3> points, std::span<eng::Vector3> prev, const eng::Vector3& a,
                   const eng::Vector3& b, float seg, float keep, int passes, float dt);
  // Every inner point that touches the world (a sphere of radius) moves out along the contact
  // normal, its previous position the friction share of the way after it, so the rope loses
  // most of its speed there. touched, when given, is set per point (1 touching, 0 not).
  static void collide(eng::PhysicsWorld& world, std::span<eng::Vector3> points, std::span<eng::Vector3> prev,
                      float radius, const eng::QueryParams& params, float friction,
                      std::span<std::uint8_t> touched = {});
};

}  // namespace tez
