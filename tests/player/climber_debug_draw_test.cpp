// The debug overlay's lines from a climber's state: hands taut and slack, a reaching hand,
// feet probes, the wall under the feet, mantle top, aim, velocity and ground; hidden or
// unbound it draws nothing new.
#include "player/climber_debug_draw.h"

#include <gtest/gtest.h>

#include "engine/render/standard_materials.h"
#include "tests/support/rig_fixture.h"

namespace tez::test {
namespace {

using eng::Color;
using eng::Vector3;

using ClimberDebugDrawTest = RigFixture;

// Counts segments, not vertices: a line list stores two vertices per line with a colour for each,
// so the loop steps by two and looks at the first end only. The match is exact, so expected
// colours must be written with the same float values the overlay uses.
int count_colour(const eng::MeshArrays& m, const Color& c) {
  int n = 0;
  for (std::size_t i = 0; i < m.colors.size(); i += 2)
    if (m.colors[i] == c) ++n;
  return n;
}

TEST_F(ClimberDebugDrawTest, LinesShowTheClimbersStateInItsColours) {
  spawn(Vector3(0.0f, 1.0f, 0.0f));
  ClimberDebugDraw* dd = root->debug_draw.get();
  ASSERT_NE(dd->material(), nullptr);
  EXPECT_FALSE(dd->material()->depth_test) << "lines show through walls";
  EXPECT_FALSE(dd->cast_shadow());
  // The state is written straight into the climber and no tick runs before rebuild, so the
  // simulation can't overwrite it.
  HandGrip& left = climber->hands[0];
  left.phase = HandGrip::GRIPPED;
  left.anchor_world = climber->get_shoulder_world(0) + Vector3(0.0f, left.rope_length, 0.0f);  // taut
  HandGrip& right = climber->hands[1];
  right.phase = HandGrip::REACHING;
  right.reach_point = Vector3(0.5f, 2.0f, -0.5f);
  climber->feet_planted = true;
  climber->wall_point = Vector3(0.0f, 0.5f, -0.5f);
  climber->can_mantle = true;
  // With no hold in reach the aim cross is white; were it green, it would add three to the two
  // green feet probes counted below.
  climber->aim_hold_in_reach = false;
  climber->grounded = false;
  climber->set_linear_velocity(Vector3(0.0f, -4.0f, 0.0f));
  dd->rebuild();
  const eng::MeshArrays& m = dd->mesh()->arrays();
  EXPECT_EQ(m.primitive, eng::MeshArrays::Primitive::LINES);
  EXPECT_EQ(count_colour(m, Color(1, 0, 0)), 1) << "the taut arm";
  EXPECT_EQ(count_colour(m, Color(1, 0.6f, 0.1f)), 1) << "the reaching hand";
  EXPECT_EQ(count_colour(m, Color(0, 1, 0)), 2) << "planted feet probes";
  EXPECT_EQ(count_colour(m, Color(0, 0, 1)), 1) << "the wall normal";
  EXPECT_EQ(count_colour(m, Color(1, 0, 1)), 3) << "the mantle cross";
  EXPECT_EQ(count_colour(m, Color(1, 1, 1)), 3) << "the aim cross";
  EXPECT_EQ(count_colour(m, Color(1, 0.5f, 0)), 1) << "velocity";
  // Twelve lines of two vertices make 24 positions; the total catches a line in a colour not
  // counted above.
  EXPECT_EQ(m.positions.size(), 2u * (1 + 1 + 2 + 1 + 3 + 3 + 1));
  // The velocity line spans a quarter second of motion from the centre.
  for (std::size_t i = 0; i < m.colors.size(); i += 2)
    if (m.colors[i] == Color(1, 0.5f, 0)) EXPECT_VEC_NEAR(m.positions[i + 1] - m.positions[i], Vector3(0, -1, 0), 1e-5f);

  left.anchor_world = climber->get_shoulder_world(0) + Vector3(0.0f, 0.3f, 0.0f);  // slack
  right.phase = HandGrip::IDLE;
  climber->feet_planted = false;
  climber->can_mantle = false;
  climber->grounded = true;
  climber->aim_hold_in_reach = true;
  dd->rebuild();
  const eng::MeshArrays& m2 = dd->mesh()->arrays();
  EXPECT_EQ(count_colour(m2, Color(1, 1, 0)), 1) << "the slack arm";
  EXPECT_EQ(count_colour(m2, Color(0, 1, 1)), 2) << "unplanted feet probes";
  // Three lines for each cross; the feet probes are cyan now, so they add nothing to the green
  // count.
  EXPECT_EQ(count_colour(m2, Color(0, 1, 0)), 6) << "aim cross and ground cross";

  // Hidden: frames leave the mesh alone.
  const std::uint64_t version = dd->mesh()->version();
  // The overlay has been hidden so far: rebuild works when called directly, but a frame rebuilds
  // the mesh only while it is visible.
  scene.tree.frame(1.0 / 60.0);
  EXPECT_EQ(dd->mesh()->version(), version);
  dd->set_visible(true);
  scene.tree.frame(1.0 / 60.0);
  EXPECT_NE(dd->mesh()->version(), version);
  EXPECT_EQ(dd->global_transform(), eng::Transform3D()) << "drawn in world space";
}

}  // namespace
}  // namespace tez::test
