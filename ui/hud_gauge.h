// The aim gauge at the centre of the view: a ring that turns green when the aim finds a hold
// within reach and gold when it lies on something grabbable, and one marker per hand beside
// it ("Л" and "П" under them) that shows the hand gripping (green, reddening as it slips),
// tired, reaching or free. The overlay keeps one for its climber; the split view one per view.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/scene/node.h"
#include "engine/ui/control.h"

namespace tez {

class Climber;
class HandGrip;

class HudGauge : public eng::Control {
 public:
  static constexpr float RING_RADIUS = 10.0f;
  static constexpr float MARKER_OFFSET = 34.0f;
  static constexpr float MARKER_RADIUS = 7.0f;
  static constexpr float LETTER_SIZE = 13.0f;
  static constexpr eng::Color IN_REACH{0.45f, 1.0f, 0.55f, 1.0f};
  static constexpr eng::Color ON_HOLD{1.0f, 0.82f, 0.36f, 1.0f};
  static constexpr eng::Color AIM_IDLE{1.0f, 1.0f, 1.0f, 0.75f};
  static constexpr eng::Color GRIP{0.45f, 1.0f, 0.55f, 1.0f};
  static constexpr eng::Color SLIP{1.0f, 0.35f, 0.3f, 1.0f};
  static constexpr eng::Color TIRED{1.0f, 0.35f, 0.3f, 0.55f};
  static constexpr eng::Color REACHING{1.0f, 0.82f, 0.36f, 1.0f};
  static constexpr eng::Color FREE{1.0f, 1.0f, 1.0f, 0.3f};

  explicit HudGauge(std::string name = "HudGauge");

  // The climber whose aim and hands it shows; nothing is drawn without one.
  eng::Handle<Climber> climber;

  // The aim ring's colour for the climber's aim now.
  static eng::Color aim_color(const Climber& climber);
  // A hand marker's colour.
  static eng::Color hand_color(const HandGrip& hand);

 protected:
  void _draw(eng::Canvas& canvas) override;
};

}  // namespace tez
