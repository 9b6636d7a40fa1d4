// The moving floor or car of a mechanism: a kinematic body on the mechanisms layer that its
// mechanism poses every physics tick. Climbers stand and ride on it, keep it out of their aim
// rays, and report their standing weight to it; it passes the weight on to its mechanism with
// its tag, like a hold does.
#pragma once

#include "engine/physics/collision_shape.h"
#include "engine/physics/kinematic_body.h"
#include "world/i_load_receiver.h"

namespace tez {

class MechBody : public eng::KinematicBody, public ILoadReceiver {
 public:
  explicit MechBody(std::string name = "MechBody");

  // Owning mechanism (an ILoadOwner) that receives the loads; none drops them.
  eng::Handle<eng::Node> mech;
  // Passed back with each load: which car or slab of the mechanism was loaded.
  int mech_tag = 0;

  // ILoadReceiver: forwards to the owner's on_load with mech_tag.
  void add_load(const eng::Vector3& point, const eng::Vector3& force, eng::Node* who) override;
  // Adds a box collision shape of that size (m) placed by transform inside the body.
  eng::CollisionShape* add_box(const eng::Vector3& size, const eng::Transform3D& transform);
};

}  // namespace tez
