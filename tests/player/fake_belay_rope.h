// A belay rope stand-in for the drawn body's and effects' tests: clip and taut flags, an
// anchor point, a paid-out ratio and the catch event, set by the test.
#pragma once

#include <string>

#include "engine/scene/node.h"
#include "player/i_belay_rope.h"
#include "player/i_belay_rope_view.h"

namespace tez::test {

class FakeBelayRope : public eng::Node, public IBelayRope, public IBelayRopeView {
 public:
  explicit FakeBelayRope(std::string name = "BelayRope") : eng::Node(std::move(name)) {}

  bool clipped = false;
  bool taut = false;
  eng::Vector3 anchor{0.0f};
  float paid_out = 0.0f;
  eng::Signal<float> caught;

  bool is_clipped() const override { return clipped; }
  bool is_taut() const override { return taut; }
  void toggle_clip() override { clipped = !clipped; }
  void on_climber_teleported(const eng::Vector3&) override {}
  RopeMotion constrain(const eng::Vector3& position, const eng::Vector3& velocity, float, bool,
                       const ClimbInputFrame&) override {
    return {position, velocity};
  }
  eng::Vector3 get_anchor_point() const override { return anchor; }
  float get_paid_out_ratio() const override { return paid_out; }
  eng::Signal<float>& caught_signal() override { return caught; }
};

}  // namespace tez::test
