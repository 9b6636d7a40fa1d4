// The touch assistant of a keyboard input source: in touch mode every sampled frame passes
// through `process`, which rewrites it from the on-screen controls. Until the assistant's
// target search and buttons exist it hands the frame back as it came.
#pragma once

#include "engine/core/object.h"
#include "player/input/climb_input_frame.h"

namespace tez {

class Climber;
class OrbitCamera;

class TouchInput {
 public:
  // Set by the input source's setup.
  eng::Handle<Climber> climber;
  eng::Handle<OrbitCamera> camera_rig;

  // Rewrites the source's frame for touch play and returns it.
  ClimbInputFrame process(ClimbInputFrame frame);
};

}  // namespace tez
