// A real climber stepped in the weather: hanging by one hand in a gust it drifts downwind and
// tires faster than in the calm, and under a waterfall the hand that grips inside the water
// gets wet while the other stays dry.
#include <gtest/gtest.h>

#include "tests/player/climber_fixture.h"
#include "world/env/waterfall.h"
#include "world/env/wind_zone.h"

namespace tez::test {
namespace {

using eng::Vector3;

class EnvZoneClimberTest : public ClimberFixture {
 protected:
  void SetUp() override { WindZone::paused = false; }

  // A climber under gravity hanging by its left hand from a jug 0.5 m above its body.
  static Climber* hang_by_one_hand(PhysicsScene& s, ClimbInputFrame& f) {
    Climber* c = add_climber(s.root(), Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    Hold* h = HoldWall::hold(s.root(), Vector3(-0.19f, 1.5f, -0.44f));
    h->grip_multiplier = 1.0f;
    c->hands[Climber::LEFT].attach(h, h->global_position(), Vector3(0, 0, 1), 0.68f);
    f.grab_left = true;
    return c;
  }
};

TEST_F(EnvZoneClimberTest, HangingByOneHandInAGustDriftsDownwindAndTiresFaster) {
  struct Run {
    float drift;     // m along the wind after a second
    float strength;  // of the gripping hand
    Climber::State state;
  };
  auto run = [](bool gust) {
    PhysicsScene s;
    ClimbInputFrame f;
    Climber* c = hang_by_one_hand(s, f);
    auto z = std::make_unique<WindZone>();
    z->half = Vector3(10.0f);
    z->dir = Vector3(1.0f, 0.0f, 0.0f);
    WindZone* zone = s.root()->add_child(std::move(z));
    // The calm is the zone's first one (1.5 s at least) with its breeze; the gust comes from
    // the host as a co-op client would get it.
    if (gust) zone->net_apply(std::vector<float>{2.0f, 1.0f, 0.0f, 30.0f});
    const float x0 = c->global_position().x;
    for (int i = 0; i < 60; ++i) {
      c->push_input(f);
      s.ticks(1);
    }
    EXPECT_EQ(zone->phase, gust ? WindZone::GUST : WindZone::CALM);
    return Run{c->global_position().x - x0, c->hands[Climber::LEFT].strength, c->state};
  };
  const Run calm = run(false);
  const Run gust = run(true);
  EXPECT_EQ(calm.state, Climber::HANGING);
  EXPECT_EQ(gust.state, Climber::HANGING);
  EXPECT_GT(gust.drift, calm.drift + 0.1f) << "calm " << calm.drift << ", gust " << gust.drift;
  EXPECT_GT(gust.drift, 0.1f);
  // Both tire; the gust drains the hand faster.
  EXPECT_LT(calm.strength, 100.0f);
  EXPECT_LT(100.0f - gust.strength, 100.0f);
  EXPECT_GT(100.0f - gust.strength, (100.0f - calm.strength) * 1.2f)
      << "calm " << calm.strength << ", gust " << gust.strength;
}

TEST_F(EnvZoneClimberTest, UnderAWaterfallTheGrippingHandInTheWaterGetsWet) {
  ClimbInputFrame f;
  Climber* c = spawn(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
  Hold* in_water = HoldWall::hold(scene.root(), Vector3(-0.19f, 1.5f, -0.44f));
  Hold* dry = HoldWall::hold(scene.root(), Vector3(0.19f, 1.5f, -0.44f));
  // A narrow fall over the left hold only, its lip above it, the wall at z = -0.5.
  auto w = std::make_unique<Waterfall>();
  w->width = 0.2f;
  w->height = 2.0f;
  w->set_position(Vector3(-0.19f, 2.2f, -0.5f));
  scene.root()->add_child(std::move(w));
  c->hands[Climber::LEFT].attach(in_water, in_water->global_position(), Vector3(0, 0, 1), 0.68f);
  c->hands[Climber::RIGHT].attach(dry, dry->global_position(), Vector3(0, 0, 1), 0.68f);
  f.grab_left = f.grab_right = true;
  hold_frame(c, f, 30);
  ASSERT_TRUE(c->hands[Climber::LEFT].is_gripped());
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  EXPECT_GT(c->hands[Climber::LEFT].wet, 0.9f);
  EXPECT_EQ(c->hands[Climber::RIGHT].wet, 0.0f);
  // The body, in front of the fall's left edge, is pushed down and off the wall.
  EXPECT_EQ(c->env_wet, 1.0f);
  EXPECT_FLOAT_EQ(c->env_push.y, -6.0f);
  EXPECT_FLOAT_EQ(c->env_push.z, 0.6f);
}

}  // namespace
}  // namespace tez::test
