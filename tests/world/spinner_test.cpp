/*
 * Steps a Spinner through a scene tree by hand and compares its basis with a rotation built
 * directly from axis and angle. speed_deg is in degrees per second, so the expected turn follows
 * elapsed time, not frame count. Each test builds its own tree, and the fields are set before the
 * first frame.
 */
#include "world/spinner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

using eng::Basis;
using eng::Vector3;

struct RateCase {
  double fps;
  double seconds;
  float turns;  // expected whole or fractional revolutions
};

TEST(SpinnerTest, TurnsAtItsRateWhateverTheFrameRate) {
  // At 120 degrees per second, 3 s gives 360 degrees, and 6 frames of 1/8 s give 90. A full turn
  // ends where it began, so only the quarter turn would expose a spinner that never moves.
  for (const RateCase c : {RateCase{60.0, 3.0, 1.0f}, RateCase{144.0, 3.0, 1.0f}, RateCase{8.0, 0.75, 0.25f}}) {
    eng::SceneTree tree;
    auto* spinner = tree.root()->make_child<Spinner>();
    spinner->speed_deg = 120.0f;
    const Vector3 probe(1, 0, 0);
    // Rounded because a bare cast would lose a frame if the product fell just under a whole
    // number.
    const int frames = static_cast<int>(std::lround(c.seconds * c.fps));
    for (int i = 0; i < frames; ++i) tree.frame(1.0 / c.fps);
    const float want = c.turns * 2.0f * static_cast<float>(eng::kPi);
    const Vector3 expected = Basis(Vector3(0, 1, 0), want).xform(probe);
    const Vector3 got = spinner->basis().xform(probe);
    EXPECT_NEAR(got.x, expected.x, 1e-3f) << c.fps << " fps";
    EXPECT_NEAR(got.z, expected.z, 1e-3f) << c.fps << " fps";
  }
}

TEST(SpinnerTest, TurnsAboutANonUnitAxisInTheParentsFrameKeepingPlaceAndScale) {
  eng::SceneTree tree;
  auto* spinner = tree.root()->make_child<Spinner>();
  spinner->speed_deg = 90.0f;
  spinner->axis = Vector3(0, 0, 5);  // about z, not normalised
  // Tilted about x and scaled: the turn is about the parent's z, not the node's own.
  const Basis start = Basis(Vector3(1, 0, 0), 0.5f).scaled_local(Vector3(2, 1, 3));
  spinner->set_transform(eng::Transform3D(start, Vector3(4, 5, 6)));
  for (int i = 0; i < 600; ++i) tree.frame(1.0 / 600.0);  // one second: a quarter turn
  // Multiplying on the left applies the turn after the tilt, hence in the parent's axes.
  const Basis expected = Basis(Vector3(0, 0, 1), static_cast<float>(eng::kPi / 2.0)) * start;
  EXPECT_TRUE(spinner->basis().is_equal_approx(expected, 1e-3f));
  const Vector3 scale = spinner->scale();
  EXPECT_NEAR(scale.x, 2.0f, 1e-4f);
  EXPECT_NEAR(scale.z, 3.0f, 1e-4f);
  EXPECT_EQ(spinner->position(), Vector3(4, 5, 6));
}

TEST(SpinnerTest, ZeroAxisOrSpeedLeavesItStill) {
  eng::SceneTree tree;
  auto* no_axis = tree.root()->make_child<Spinner>();
  // A zero vector has no direction to normalise; a NaN basis would fail the comparison below.
  no_axis->axis = Vector3(0.0f);
  no_axis->speed_deg = 100.0f;
  auto* no_speed = tree.root()->make_child<Spinner>();
  no_speed->speed_deg = 0.0f;
  for (int i = 0; i < 10; ++i) tree.frame(0.1);
  EXPECT_TRUE(no_axis->basis().is_equal_approx(Basis()));
  EXPECT_TRUE(no_speed->basis().is_equal_approx(Basis()));
}

}  // namespace
}  // namespace tez
