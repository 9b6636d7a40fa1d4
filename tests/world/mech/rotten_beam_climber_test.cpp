// A real climber hanging on a rotten beam until it snaps and the climber falls.
#include <gtest/gtest.h>

#include "tests/player/climber_fixture.h"
#include "world/mech/rotten_beam.h"

namespace tez::test {
namespace {

using eng::Vector3;

class RottenBeamClimberTest : public ClimberFixture {
 protected:
  // A beam sticking out toward a climber at (0, 1, 0), its outer half above the right shoulder,
  // gripped by the right hand; then the climber hangs under engine gravity.
  void hang() {
    auto b = std::make_unique<RottenBeam>();
    b->set_transform(eng::Transform3D(RottenBeam::basis_for(Vector3(0, 0, 1)), Vector3(0.19f, 1.6f, -1.5f)));
    beam = scene.root()->add_child(std::move(b));
    c = spawn();
    for (int i = 0; i < 30 && !c->hands[Climber::RIGHT].is_gripped(); ++i) tick();
    ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
    ASSERT_EQ(c->hands[Climber::RIGHT].body.get(), beam->outer_hold());
    c->set_gravity_scale(1.0f);
  }
  // One tick holding on; counts it when the beam cracked before or after it.
  void tick() {
    const bool was_cracking = beam->phase == RottenBeam::CRACKING;
    hold_frame(c, grab, 1);
    if (was_cracking || beam->phase == RottenBeam::CRACKING) ++cracking_ticks;
  }
  void expect_falls() {
    const float height = c->global_position().y;
    hold_frame(c, grab, 30);
    EXPECT_FALSE(c->hands[Climber::RIGHT].is_gripped());
    EXPECT_LT(c->global_position().y, height - 0.3f);
  }

  RottenBeam* beam = nullptr;
  Climber* c = nullptr;
  // Ticks from the first the beam cracked in to the one it broke in.
  int cracking_ticks = 0;
  const ClimbInputFrame grab = aim_frame(Vector3(0.19f, 2.5f, 2.0f), Vector3(0.19f, 1.6f, -0.5f), false, true);
};

TEST_F(RottenBeamClimberTest, ASnappedBeamLetsTheHangingClimberFall) {
  hang();
  hold_frame(c, grab, 10);
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
  beam->snap();
  expect_falls();
}

TEST_F(RottenBeamClimberTest, AHangingClimberBreaksTheBeamAndFalls) {
  hang();
  for (int i = 0; i < 10; ++i) tick();
  ASSERT_NE(beam->phase, RottenBeam::IDLE) << "the climber reports no loads to its holds";
  ASSERT_EQ(beam->phase, RottenBeam::CRACKING);
  for (int i = 0; i < 300 && beam->phase == RottenBeam::CRACKING; ++i) tick();
  ASSERT_EQ(beam->phase, RottenBeam::BROKEN);
  // One climber's weight breaks it in the beam's break time: not slower, as if it weighed
  // nothing, and not faster, as if it counted twice.
  EXPECT_NEAR(cracking_ticks * scene.dt(), beam->break_time, 2.0 / 60.0);
  expect_falls();
}

}  // namespace
}  // namespace tez::test
