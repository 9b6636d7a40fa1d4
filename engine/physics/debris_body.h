// A short-lived loose piece (a broken part falling away): a rigid body that frees itself when
// its lifetime is over. Give it its initial velocity and spin before it enters the tree.
#pragma once

#include "engine/physics/rigid_body.h"

namespace eng {

class DebrisBody : public RigidBody {
 public:
  explicit DebrisBody(double lifetime = 4.5, std::string name = "DebrisBody");

  double time_left() const { return _time_left; }
  void set_lifetime(double seconds) { _time_left = seconds; }

 protected:
  void _physics_process(double dt) override;

 private:
  double _time_left;
};

}  // namespace eng
