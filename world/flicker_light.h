// A point light whose energy flickers by three summed sines every rendered frame, for camp
// fires and lamps. Its clock starts at 0 when it is made, so lights made together flicker
// together; it keeps running while the light is hidden.
#pragma once

#include "engine/render/omni_light_3d.h"

namespace tez {

class FlickerLight : public eng::OmniLight3D {
 public:
  explicit FlickerLight(std::string name = "FlickerLight");

  // Energy at rest and the size of the swing around it; colour and range are the maker's.
  float base_energy = 1.6f;
  float amount = 0.45f;

  // Seconds of flicker so far (kept in double: a server runs for days).
  double time() const { return _t; }
  // The energy at flicker time t.
  float energy_at(double t) const;

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  double _t = 0.0;
};

}  // namespace tez
