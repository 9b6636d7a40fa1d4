/*
 * Picks the climbers a hazard may test and turns a climber's position into three world points,
 * lowest first.
 */
#include "world/mech/climber_hits.h"

#include "engine/scene/scene_tree.h"
#include "player/climber.h"

namespace tez {

std::vector<Climber*> ClimberHits::targets(const eng::Node* ref) {
  std::vector<Climber*> out;
  if (!ref || !ref->is_inside_tree()) return out;
  for (Climber* c : ref->tree()->members<Climber>("climbers"))
    if (!c->puppet) out.push_back(c);
  return out;
}

std::array<eng::Vector3, 3> ClimberHits::test_points(const Climber& climber) {
  // The rises are added along the world's y axis, so the points stay in a vertical line however
  // the climber is turned.
  const eng::Vector3 p = climber.global_position();
  return {p + eng::Vector3(0.0f, POINT_RISE[0], 0.0f), p + eng::Vector3(0.0f, POINT_RISE[1], 0.0f),
          p + eng::Vector3(0.0f, POINT_RISE[2], 0.0f)};
}

}  // namespace tez
