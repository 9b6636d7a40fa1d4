// One controllable climber as a small tree: the root owns the climber body, its input source,
// its camera rig, its belay rope and a debug overlay, wires them together once ready, and then
// feeds the climber one input frame per physics tick while `use_local_input` is on.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/node3d.h"
#include "player/i_local_input_root.h"

namespace tez {

class BelayRope;
class Climber;
class ClimberDebugDraw;
class LocalInputSource;
class OrbitCamera;

class PlayerRoot : public eng::Node3D, public ILocalInputRoot {
 public:
  explicit PlayerRoot(std::string name = "Player");

  // Bound once the rig is ready, from the children of the same names.
  eng::Handle<Climber> climber;                 // "Climber"
  eng::Handle<LocalInputSource> input_source;   // "InputSource"
  eng::Handle<OrbitCamera> camera_rig;          // "CameraRig"
  eng::Handle<ClimberDebugDraw> debug_draw;     // "DebugDraw"
  eng::Handle<BelayRope> belay_rope;            // "BelayRope"
  // Push the input source's frame every physics tick.
  bool use_local_input = true;

  bool takes_local_input() const override { return use_local_input; }

 protected:
  void _ready() override;
  void _physics_process(double dt) override;
  bool _unhandled_input(const eng::InputEvent& event) override;
};

}  // namespace tez
