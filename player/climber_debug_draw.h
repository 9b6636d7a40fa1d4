// A tuning overlay: the climber's hands, feet probes, wall under the feet, mantle top, aim
// point, velocity and ground contact as coloured lines in world space, drawn over everything
// (through walls). Rebuilt every rendered frame while visible and bound to a climber.
#pragma once

#include "engine/core/object.h"
#include "engine/render/mesh_instance_3d.h"

namespace tez {

class Climber;

class ClimberDebugDraw : public eng::MeshInstance3D {
 public:
  explicit ClimberDebugDraw(std::string name = "DebugDraw");

  eng::Handle<Climber> climber;

  // Rebuilds the line list from the climber now (the rendered-frame callback calls it).
  void rebuild();

 protected:
  void _enter_tree() override;
  void _process(double dt) override;
};

}  // namespace tez
