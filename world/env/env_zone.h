// The base of every environment zone (wind, waterfall, shelter): an invisible box in its own
// frame that changes the conditions for a climber inside it. A static registry holds the zones
// in the scene tree, and sample tells the climber the conditions at a point each physics tick.
#pragma once

#include <vector>

#include "engine/scene/node3d.h"

namespace tez {

// The conditions at one point.
struct EnvSample {
  // m/s: the summed wind of the containing zones that are not shelters (zero in a shelter).
  eng::Vector3 wind{0.0f};
  // m/s²: the summed push of the containing zones that are not shelters.
  eng::Vector3 push{0.0f};
  // 0..1: the largest wetness among them.
  float wet = 0.0f;
  // A counted wind comes from a zone that pushes on the ground (false in a shelter).
  bool ground = false;
  // The point lies inside a shelter zone.
  bool shelter = false;
};

class EnvZone : public eng::Node3D {
 public:
  explicit EnvZone(std::string name = "EnvZone");

  // Half extents (m) of the zone's box in its local frame, centred on its origin.
  eng::Vector3 half{1.0f};
  // This zone's wind also pushes climbers who stand on the ground.
  bool ground_push = true;

  // The zones currently in the scene tree, in the order they entered.
  static const std::vector<EnvZone*>& all();
  static EnvSample sample(const eng::Vector3& point);
  // The largest wetness of the zones that contain the point (shelters included), 0 when none.
  static float wet_point(const eng::Vector3& point);

  virtual bool contains(const eng::Vector3& world_point) const;
  virtual eng::Vector3 wind_at(const eng::Vector3& world_point) const;
  // An acceleration (m/s²) for an airborne climber.
  virtual eng::Vector3 push_at(const eng::Vector3& world_point) const;
  virtual float wet_at(const eng::Vector3& world_point) const;
  virtual bool is_shelter() const { return false; }
  // A world point in the zone's local frame (the inverse is cached: zones do not move once
  // placed).
  eng::Vector3 local_of(const eng::Vector3& world_point) const;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;

 private:
  mutable eng::Transform3D _inverse;
  mutable bool _inverse_valid = false;
};

}  // namespace tez
