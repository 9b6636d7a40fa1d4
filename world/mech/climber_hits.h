// Who a shoving hazard (log pendulum, rock chute) can hit and where it tests them: every
// climber that is not a network replica, as three spheres along its body.
#pragma once

#include <array>
#include <vector>

#include "engine/core/transform3d.h"

namespace eng {
class Node;
}

namespace tez {

class Climber;

class ClimberHits {
 public:
  ClimberHits() = delete;

  // Radius (m) of the sphere a climber counts as around each test point.
  static constexpr float BODY_RADIUS = 0.27f;
  // Heights of the test points above the body position, tested in this order.
  static constexpr std::array<float, 3> POINT_RISE{-0.3f, 0.05f, 0.4f};

  // The members of "climbers" in ref's tree that are not puppets, in group order; none outside
  // a tree. Valid for this tick only.
  static std::vector<Climber*> targets(const eng::Node* ref);
  // The climber's test points (world), in test order.
  static std::array<eng::Vector3, 3> test_points(const Climber& climber);
};

}  // namespace tez
