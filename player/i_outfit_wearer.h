// A drawn figure that can be dressed in an outfit (slot -> item id): the climber's "Visual"
// child offers it, and the climber calls it when its own outfit changes.
#pragma once

#include "engine/core/variant.h"

namespace tez {

class IOutfitWearer {
 public:
  virtual ~IOutfitWearer() = default;
  virtual void apply_outfit(const eng::Dictionary& outfit) = 0;
};

}  // namespace tez
