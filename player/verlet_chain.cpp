/*
 * Moves a chain of points one step at a time. Setup sizes the arrays and lays the points out
 * straight; step then integrates the free points and ends in solve, which pulls neighbours back
 * towards their rest lengths. pull_point and set_pose edit points between steps, and the next step
 * turns any gap they leave between points and prev into motion.
 */
#include "player/verlet_chain.h"

#include <algorithm>

#include "engine/core/math_funcs.h"

namespace tez {

using eng::Vector3;

void VerletChain::setup(const Vector3& root, const Vector3& direction, const std::vector<float>& segment_lengths) {
  setup(root, direction, segment_lengths.data(), static_cast<int>(segment_lengths.size()));
}

void VerletChain::setup(const Vector3& root, const Vector3& direction, const float* segment_lengths, int count) {
  const int n = std::max(count, 0);
  // Copy first: the caller may pass this chain's own lengths.
  if (segment_lengths != lengths.data()) lengths.assign(segment_lengths, segment_lengths + n);
  points.resize(static_cast<std::size_t>(n) + 1);
  prev.resize(static_cast<std::size_t>(n) + 1);
  const float len = glm::length(direction);
  // A zero direction cannot be normalised, so the chain hangs straight down instead of filling
  // with NaN.
  const Vector3 dir = len > 0.0f ? direction / len : Vector3(0.0f, -1.0f, 0.0f);
  float along = 0.0f;
  points[0] = root;
  for (int i = 0; i < n; ++i) {
    along += lengths[static_cast<std::size_t>(i)];
    points[static_cast<std::size_t>(i) + 1] = root + dir * along;
  }
  // Equal arrays mean zero velocity, so the first step adds only the acceleration.
  prev = points;
}

float VerletChain::total_length() const {
  float sum = 0.0f;
  for (float l : lengths) sum += l;
  return sum;
}

void VerletChain::step(const Vector3& root, float dt, const Vector3& acceleration) {
  if (points.empty()) return;
  points[0] = root;
  prev[0] = root;
  const Vector3 a = (gravity + acceleration) * (dt * dt);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vector3 v = (points[i] - prev[i]) * damping;
    prev[i] = points[i];
    points[i] = points[i] + v + a;
  }
  solve();
}

void VerletChain::solve() {
  const std::size_t n = lengths.size();
  // The sweep indexes points by segment number, so arrays resized out of step with each other are
  // left alone.
  if (points.size() != n + 1) return;
  for (int it = 0; it < iterations; ++it) {
    for (std::size_t i = 1; i <= n; ++i) {
      const Vector3 d = points[i] - points[i - 1];
      const float dist = glm::length(d);
      if (dist < 0.00001f) continue;
      const float diff = (dist - lengths[i - 1]) / dist;
      // The root must not move, so point 1 takes the whole correction. With rest length 1 and
      // distance 1.25, diff is 0.2 and the error 0.25: point 1 moves all of it, while later pairs
      // move 0.125 each.
      if (i == 1) {
        points[1] -= d * diff;
      } else {
        points[i - 1] += d * (diff * 0.5f);
        points[i] -= d * (diff * 0.5f);
      }
    }
    if (min_reach_ratio > 0.0f && points.size() >= 3) {
      const Vector3 span = points[n] - points[0];
      const float span_len = glm::length(span);
      const float min_len = total_length() * min_reach_ratio;
      if (span_len < min_len && span_len > 0.0001f) points[n] = points[0] + span / span_len * min_len;
    }
  }
}

void VerletChain::pull_point(int index, const Vector3& target, float weight) {
  if (index < 0 || index >= static_cast<int>(points.size())) return;
  Vector3& p = points[static_cast<std::size_t>(index)];
  p += (target - p) * eng::clamp01(weight);
}

void VerletChain::set_pose(const Vector3* targets, int count, float weight, const Vector3& carrier_velocity,
                           float dt) {
  const int last = std::min(count, static_cast<int>(points.size()));
  const float w = eng::clamp01(weight);
  for (int i = 1; i < last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    points[k] += (targets[i] - points[k]) * w;
    // The next step reads this difference as carrier_velocity times dt, before damping.
    prev[k] = points[k] - carrier_velocity * dt;
  }
}

}  // namespace tez
