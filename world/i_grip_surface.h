// What a hand reads from a body it grips: the grip multiplier and the surface info. A body
// without it counts as multiplier 1.0, SOLID, drain = the multiplier, no slide, resting allowed.
#pragma once

namespace tez {

// What a gripping hand needs to know about the surface under it.
struct SurfaceInfo {
  int surface = 0;      // a Hold::Surface value
  float drain = 1.0f;   // strength drain factor, grip multiplier already applied
  float slide = 0.0f;   // slide rate, m/s
  bool rest = true;     // a resting hold
};

class IGripSurface {
 public:
  virtual ~IGripSurface() = default;
  virtual float get_grip_multiplier() const = 0;
  virtual SurfaceInfo get_surface_info() const = 0;
};

}  // namespace tez
