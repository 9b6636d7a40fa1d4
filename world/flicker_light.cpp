/*
 * The weights 0.5, 0.3 and 0.2 add up to 1, so the sum of sines moves the energy by at most amount
 * to either side of base_energy.
 */
#include "world/flicker_light.h"

#include <cmath>

namespace tez {

FlickerLight::FlickerLight(std::string name) : eng::OmniLight3D(std::move(name)) { energy = base_energy; }

float FlickerLight::energy_at(double t) const {
  const double wave = 0.5 * std::sin(9.0 * t) + 0.3 * std::sin(23.0 * t + 1.3) + 0.2 * std::sin(4.0 * t);
  return base_energy + amount * static_cast<float>(wave);
}

void FlickerLight::_ready() {
  energy = energy_at(_t);
  set_process(true);
}

void FlickerLight::_process(double dt) {
  _t += dt;
  energy = energy_at(_t);
}

}  // namespace tez
