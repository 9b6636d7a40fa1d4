#include "world/spinner.h"

#include "engine/core/math_funcs.h"

namespace tez {

Spinner::Spinner(std::string name) : eng::Node3D(std::move(name)) {}

void Spinner::_ready() { set_process(true); }

void Spinner::_process(double dt) {
  const float len = glm::length(axis);
  if (!(len > 1e-6f)) return;
  const float angle = static_cast<float>(static_cast<double>(speed_deg) * eng::kPi / 180.0 * dt);
  const eng::Transform3D& t = transform();
  // About the axis in the parent's frame: the turn applies after the node's own basis. The
  // result is squared up again, keeping the scale, so hours of turning add no drift.
  const eng::Basis turned = eng::Basis(axis / len, angle) * t.basis;
  set_transform(eng::Transform3D(turned.orthonormalized().scaled_local(t.basis.get_scale()), t.origin));
}

}  // namespace tez
