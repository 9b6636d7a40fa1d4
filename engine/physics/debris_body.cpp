/*
 * Counts the lifetime down in physics ticks and queues the body to be freed at zero.
 */
#include "engine/physics/debris_body.h"

namespace eng {

DebrisBody::DebrisBody(double lifetime, std::string name) : RigidBody(std::move(name)), _time_left(lifetime) {
  set_physics_process(true);
}

void DebrisBody::_physics_process(double dt) {
  _time_left -= dt;
  if (_time_left <= 0.0) queue_free();
}

}  // namespace eng
