/*
 * Simulates a rope as points whose velocity is never stored, only implied by the gap between
 * present and previous position. A step moves, pins and tightens the chain, while collide pushes
 * points out of the world and slows them by shifting their previous positions.
 */
#include "player/rope_chain.h"

#include "engine/core/math_funcs.h"
#include "engine/physics/physics_world.h"

namespace tez {

namespace {

constexpr float GRAVITY = 9.8f;
// Shorter segments are never divided by.
constexpr float MIN_DIR = 0.00001f;

}  // namespace

void RopeChain::step(std::span<eng::Vector3> p, std::span<eng::Vector3> prev, const eng::Vector3& a,
                     const eng::Vector3& b, float seg, float keep, int passes, float dt) {
  const std::size_t n = p.size() - 1;
  if (p.size() < 2 || prev.size() != p.size()) return;
  const eng::Vector3 fall(0.0f, -GRAVITY * dt * dt, 0.0f);
  for (std::size_t i = 1; i < n; ++i) {
    const eng::Vector3 velocity = (p[i] - prev[i]) * keep;
    // Saved before the move. The later passes change only the present position, so their
    // corrections feed into the next step's velocity.
    prev[i] = p[i];
    p[i] += velocity + fall;
  }
  p[0] = a;
  p[n] = b;
  // The pinned ends never move: the segments at the ends correct only their inner point.
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      const eng::Vector3 d = p[i + 1] - p[i];
      const float dist = glm::length(d);
      if (dist <= seg || dist < MIN_DIR) continue;
      // The excess as a vector: with seg 0.5 and a distance of 0.6 it is 0.1 long, and an inner
      // segment moves each end by 0.05.
      const eng::Vector3 corr = d * ((dist - seg) / dist);
      if (i == 0) {
        if (n > 1) p[1] -= corr;
      } else if (i == n - 1) {
        p[i] += corr;
      } else {
        p[i] += corr * 0.5f;
        p[i + 1] -= corr * 0.5f;
      }
    }
  }
}

void RopeChain::collide(eng::PhysicsWorld& world, std::span<eng::Vector3> p, std::span<eng::Vector3> prev,
                        float radius, const eng::QueryParams& params, float friction, std::span<std::uint8_t> touched) {
  if (p.size() < 2 || prev.size() != p.size()) return;
  for (std::size_t i = 1; i + 1 < p.size(); ++i) {
    if (i < touched.size()) touched[i] = 0;
    if (auto hit = world.rest_contact(p[i], radius, params)) {
      const eng::Vector3 target = hit->point + hit->normal * radius;
      p[i] = target;
      // Leaves (1 - friction) of the implied velocity: at 0.75 a quarter remains, at 1 the point
      // stops.
      prev[i] = eng::lerp(prev[i], target, friction);
      if (i < touched.size()) touched[i] = 1;
    }
  }
}

}  // namespace tez
