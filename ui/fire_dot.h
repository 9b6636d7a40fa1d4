// The camp icon of a camps-menu row, 36 x 36 px: a burning fire when the camp is lit (with a
// green ring round the last camp), cold crossed logs when it is not.
#pragma once

#include "engine/ui/control.h"

namespace tez {

class FireDot : public eng::Control {
 public:
  static constexpr float SIZE = 36.0f;
  static constexpr eng::Color GLOW{1.0f, 0.55f, 0.15f, 0.55f};
  static constexpr eng::Color FLAME{1.0f, 0.5f, 0.1f, 1.0f};
  static constexpr eng::Color CORE{1.0f, 0.9f, 0.3f, 1.0f};
  static constexpr eng::Color RING{0.35f, 0.9f, 0.4f, 1.0f};
  static constexpr eng::Color ASH{0.45f, 0.45f, 0.47f, 1.0f};
  static constexpr eng::Color LOG{0.45f, 0.3f, 0.18f, 1.0f};

  FireDot(bool lit, bool last);

  bool lit;
  bool last;

 protected:
  void _draw(eng::Canvas& canvas) override;
};

}  // namespace tez
