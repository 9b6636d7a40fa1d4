// The network-state pair through which co-op keeps every peer's copy of a world piece in step
// with the host's. Every member of the group "mechanisms" that implements it may be synced:
// mechanisms, and the few other pieces that join that group (wind zones, drop ropes).
//
// The host sends net_state() every 8th physics tick; a client calls net_apply() with the
// host's array after its own update. Arrays come from the network: read them only through
// NetStateReader, which drops short or non-finite arrays and clamps phases and ranges.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/transform3d.h"

namespace tez {

class INetState {
 public:
  virtual ~INetState() = default;
  // The stable snake-case name of the class ("rotten_beam"): the first part of the co-op key.
  virtual std::string_view net_type() const = 0;
  // The world point the co-op key is made from (the piece's home position, which does not
  // move while it runs).
  virtual eng::Vector3 net_home() const = 0;
  // The live state as 32-bit floats in the class's own layout (enums as whole numbers). An
  // empty array means the piece is not synced.
  virtual std::vector<float> net_state() const = 0;
  // Adopts the host's state (copies it or reconciles with it, as the class decides).
  virtual void net_apply(std::span<const float> state) = 0;
};

}  // namespace tez
