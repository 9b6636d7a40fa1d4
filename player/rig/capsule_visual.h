// The climber's stand-in body until the drawn body model exists: a capsule the size of the
// collision capsule with a small nose showing the facing, and two hand spheres that sit on the
// holds the hands grip, reach toward the reach point, or hang by the shoulders.
#pragma once

#include <array>

#include "engine/core/object.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "player/rig/i_harness_source.h"

namespace tez {

class Climber;

class CapsuleVisual : public eng::Node3D, public IHarnessSource {
 public:
  static constexpr float HAND_RADIUS = 0.09f;

  explicit CapsuleVisual(std::string name = "Visual");

  // The parent climber's centre lowered by 0.1 m.
  eng::Vector3 get_harness_world() const override;
  // World position of a hand sphere (0 left, 1 right).
  eng::Vector3 hand_position(int side) const;
  // Places the body and hands from the climber now.
  void refresh();

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  Climber* _climber() const;

  eng::Handle<eng::Node3D> _body;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _hands;
};

}  // namespace tez
