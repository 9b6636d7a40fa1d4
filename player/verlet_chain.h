// A short chain of points joined by segments of fixed rest length, its first point pinned to
// a moving root, moved by Verlet integration (velocity is the difference of the current and
// the previous position) and held together by a few distance-constraint sweeps. The drawn
// climber hangs its limbs, scarf, pack, mug and gear pendants on these; nothing in the
// simulation reads them. Memory is sized by setup; stepping allocates nothing.
#pragma once

#include <vector>

#include "engine/core/transform3d.h"

namespace tez {

class VerletChain {
 public:
  // n + 1 world positions (m) for n segments; point 0 is the root.
  std::vector<eng::Vector3> points;
  // The same points one step earlier: point − prev is the step's velocity times dt.
  std::vector<eng::Vector3> prev;
  // n rest lengths (m); segment i joins points i and i + 1.
  std::vector<float> lengths;
  // Fraction of the implicit velocity kept per step.
  float damping = 0.985f;
  // Constant acceleration of every free point (m/s²).
  eng::Vector3 gravity{0.0f, -9.8f, 0.0f};
  // Constraint sweeps per solve.
  int iterations = 4;
  // Least distance from the root to the last point as a fraction of the total rest length
  // (0: off); needs two or more segments.
  float min_reach_ratio = 0.0f;

  // Lays the chain at rest in a straight line from root along the normalised direction.
  void setup(const eng::Vector3& root, const eng::Vector3& direction, const std::vector<float>& segment_lengths);
  // The same with the lengths given as a pointer and count (no allocation once sized).
  void setup(const eng::Vector3& root, const eng::Vector3& direction, const float* segment_lengths, int count);
  float total_length() const;
  int segment_count() const { return static_cast<int>(lengths.size()); }
  // One integration step with the root pinned at root, then solve.
  void step(const eng::Vector3& root, float dt, const eng::Vector3& acceleration = eng::Vector3(0.0f));
  // The constraint pass alone; the root never moves.
  void solve();
  // Draws one point toward target by the clamped weight; its previous position stays, so the
  // move turns into velocity at the next step.
  void pull_point(int index, const eng::Vector3& target, float weight);
  // Blends points 1.. toward the pose by the clamped weight and gives each posed point the
  // carrier's velocity; no solve follows (a stretched pose stays stretched).
  void set_pose(const eng::Vector3* targets, int count, float weight, const eng::Vector3& carrier_velocity,
                float dt);
  void set_pose(const std::vector<eng::Vector3>& targets, float weight, const eng::Vector3& carrier_velocity,
                float dt) {
    set_pose(targets.data(), static_cast<int>(targets.size()), weight, carrier_velocity, dt);
  }
};

}  // namespace tez
