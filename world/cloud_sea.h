// The slowly turning sea of clouds around the main mountain ("CloudSea"): a spinner whose puffs
// all share one transparent material, which the summit finale finds here and fades.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "world/spinner.h"

namespace tez {

class CloudSea : public Spinner {
 public:
  explicit CloudSea(std::string name = "CloudSea") : Spinner(std::move(name)) {}

  // The puffs' one material; its albedo's alpha is the sea's opacity.
  std::shared_ptr<eng::Material> mat;
};

}  // namespace tez
