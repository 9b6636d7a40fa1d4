// A wind shadow behind a windbreak: inside its box no wind blows and no ground push acts, while
// the push and wetness of other zones still count. It has no conditions of its own.
#pragma once

#include "world/env/env_zone.h"

namespace tez {

class ShelterZone : public EnvZone {
 public:
  explicit ShelterZone(std::string name = "ShelterZone") : EnvZone(std::move(name)) {}

  bool is_shelter() const override { return true; }
};

}  // namespace tez
