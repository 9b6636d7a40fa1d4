/*
 * Sweeps a sphere from the arm's origin along its +z axis and shortens the arm to the first hit,
 * then moves its child there. With no world the arm keeps its full length.
 */
#include "player/spring_arm.h"

#include <algorithm>

#include "engine/physics/physics_world.h"

namespace tez {

SpringArm::SpringArm(std::string name) : eng::Node3D(std::move(name)) {}

void SpringArm::update(eng::PhysicsWorld* world) {
  float reach = std::max(length, 0.0f);
  const eng::Transform3D& xf = global_transform();
  if (world && reach > 0.0f) {
    const eng::Vector3 dir = glm::normalize(xf.basis.z());
    const eng::Vector3 from = xf.origin;
    eng::QueryParams params;
    params.mask = mask;
    params.exclude = exclude;
    if (auto hit = world->cast_sphere(from, from + dir * reach, probe_radius, params)) {
      // The fraction is the share of the sweep covered before contact: 0.25 of a 4 m arm leaves 1
      // m.
      reach = std::max(reach * hit->fraction, 0.0f);
    }
  }
  _current = reach;
  for (const auto& child : children()) {
    if (auto* n = dynamic_cast<eng::Node3D*>(child.get())) {
      n->set_position(eng::Vector3(0.0f, 0.0f, reach));
      // Only the first Node3D child is moved; later ones stay where they are.
      break;
    }
  }
}

}  // namespace tez
