// A striped wind sock on a pivot (the top of its pole): it hangs limp in still air, lifts and
// streams downwind as its wind zone's level rises, and flutters in the gusts. Without a zone it
// shows a faint breeze along +x.
#pragma once

#include "engine/scene/node3d.h"
#include "world/env/wind_zone.h"

namespace tez {

class WindSock : public eng::Node3D {
 public:
  // Length (m) of each of the four segments, the first one's radius at the pivot and how much
  // narrower each segment ends than it starts.
  static constexpr int SEGMENTS = 4;
  static constexpr float SEGMENT_LENGTH = 0.17f;
  static constexpr float MOUTH_RADIUS = 0.11f;
  static constexpr float TAPER = 0.018f;
  static constexpr eng::Color STRIPE_RED{1.0f, 0.35f, 0.2f, 1.0f};
  static constexpr eng::Color STRIPE_WHITE{0.97f, 0.96f, 0.92f, 1.0f};
  // Droop (rad below the horizontal) in still air and in full wind.
  static constexpr float DROOP_STILL = 1.25f;
  static constexpr float DROOP_FULL = 0.05f;
  // Level and direction shown without a zone.
  static constexpr float IDLE_LEVEL = 0.05f;

  explicit WindSock(std::string name = "WindSock");

  // The zone it shows (optional).
  eng::Handle<WindZone> zone;

  // The sock lies along the pivot's -z.
  eng::Node3D* pivot() const { return _pivot.get(); }
  // Radians below the horizontal at a wind level, before the flutter.
  static float droop_at(float level);

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  eng::Handle<eng::Node3D> _pivot;
  double _clock = 0.0;
};

}  // namespace tez
