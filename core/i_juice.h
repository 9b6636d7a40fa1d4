// The effects node as its callers use it: pooled dust puffs, flying chips and camera shake.
// Callers find it as the first member of the group "juice" that implements this and skip
// their effects when there is none. Points are world points.
#pragma once

#include "engine/core/color.h"
#include "engine/core/transform3d.h"

namespace tez {

class IJuice {
 public:
  virtual ~IJuice() = default;
  // count puffs; size in m, spread and rise in m/s.
  virtual void dust(const eng::Vector3& at, int count, const eng::Color& color, float size = 0.06f,
                    float spread = 0.5f, float rise = 0.35f) = 0;
  // count spinning chips thrown out with the power factor, plus dir (m/s).
  virtual void splinters(const eng::Vector3& at, int count, const eng::Color& color, float power = 1.0f,
                         const eng::Vector3& dir = eng::Vector3(0.0f)) = 0;
  // Camera shake of that trauma (0..1) on every camera rig; handheld vibration when buzz_ms > 0.
  virtual void shake(float amount, int buzz_ms = 0) = 0;
};

}  // namespace tez
