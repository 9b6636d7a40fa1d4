#include "world/vorn2.h"

namespace tez {

bool Vorn2::is_near(const eng::Vector3& point) {
  const float dx = point.x - CENTER.x;
  const float dz = point.z - CENTER.z;
  return dx * dx + dz * dz < NEAR_RADIUS * NEAR_RADIUS;
}

}  // namespace tez
