// The belay rope on the practice wall with the real climber: clipped while hanging from the
// wall's holds, the rope pays out no more than the taut path plus its slack however long the
// climber rests, and a let-go is caught a short way below, never on the ground: from many
// hanging positions below the upper ring, above it, after a respawn and a climb back up, and
// with the rope running over the wall's top edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/math_funcs.h"
#include "tests/core/temp_data_dir.h"
#include "tests/game/practice_climb.h"

namespace tez::test {
namespace {

using eng::Vector2;
using eng::Vector3;

constexpr int REST_TICKS = 600;  // 10 s
constexpr int FALL_TICKS = 240;
constexpr float SLACK = 0.7f;
// Paid out beyond the wanted length before the rope reels in, and the least hard stretch cap.
constexpr float OVERFEED = 0.5f;
constexpr float MAX_STRETCH = 0.45f;
// The rope reels in at 1.5 m/s: while a climber settles up onto its holds a few centimetres
// more may be out for a moment.
constexpr float REEL_LAG = 0.05f;

// What a rest on the wall and the let-go after it showed.
struct Outcome {
  float worst_payout_error = 0.0f;  // largest |length − (taut path + slack)| while resting
  bool secure_throughout = true;
  float taut_at_release = 0.0f;     // the taut path when the hands let go
  float deepest = 0.0f;             // the farthest the harness got along the taut path after it
  int catches = 0;
  bool touched_ground = false;
  float lowest_harness = 1e9f;
};

class PracticeRopeTest : public ::testing::Test {
 protected:
  // taut(): the taut path from the ring to the harness now; rests, lets go and falls.
  template <class Taut>
  static Outcome rest_then_let_go(PracticeClimb& p, Taut&& taut) {
    Outcome out;
    p.rope->caught.connect([&out](float) { ++out.catches; });
    p.rest(REST_TICKS, [&](int) {
      out.secure_throughout = out.secure_throughout && p.climber->is_secure();
      out.worst_payout_error = std::max(out.worst_payout_error, std::abs(p.rope->length - (taut() + SLACK)));
    });
    out.taut_at_release = taut();
    p.fall(FALL_TICKS, [&](int) {
      out.deepest = std::max(out.deepest, taut());
      out.touched_ground = out.touched_ground || p.climber->grounded;
      out.lowest_harness = std::min(out.lowest_harness, p.rope->get_harness().y);
    });
    return out;
  }

  static void expect_held(const PracticeClimb& p, const Outcome& o, const std::string& what) {
    EXPECT_TRUE(o.secure_throughout) << what << ": the climber let go while resting";
    EXPECT_LE(o.worst_payout_error, OVERFEED + REEL_LAG) << what << ": the rope paid itself out while the climber rested";
    EXPECT_TRUE(p.rope->is_clipped()) << what;
    EXPECT_GE(o.catches, 1) << what << ": no catch";
    EXPECT_LE(o.deepest, o.taut_at_release + SLACK + OVERFEED + MAX_STRETCH + 0.01f)
        << what << ": the fall went past the rope";
    EXPECT_FALSE(o.touched_ground) << what << ": the fall reached the ground (harness down to " << o.lowest_harness
                                   << " m)";
  }

  TempDataDir data_dir;
};

// The straight distance from the ring's clip point to the harness.
float straight(const PracticeClimb& p, const BelayRing* ring) {
  return glm::distance(ring->get_clip_point(), p.rope->get_harness());
}

TEST_F(PracticeRopeTest, ClippedWhileHangingBelowTheUpperRingTheRopeStaysTautThroughARestAndCatches) {
  struct Case {
    Vector2 left;
    Vector2 right;  // (0, 0): hanging by the left hand alone
  };
  const Case cases[] = {
      {{-0.5f, 4.0f}, {0.4f, 4.0f}},    {{-0.5f, 4.0f}, {-0.05f, 4.55f}}, {{0.4f, 4.0f}, {0.85f, 4.55f}},
      {{-0.95f, 4.55f}, {-0.05f, 4.55f}}, {{-0.95f, 4.55f}, {-0.5f, 5.1f}}, {{-0.05f, 4.55f}, {0.4f, 4.0f}},
      {{-0.05f, 4.55f}, {0.85f, 4.55f}}, {{0.85f, 4.55f}, {1.3f, 4.0f}},   {{0.85f, 4.55f}, {1.75f, 4.55f}},
      {{-1.4f, 5.1f}, {-0.5f, 5.1f}},    {{-0.5f, 5.1f}, {0.4f, 5.1f}},    {{1.3f, 5.1f}, {2.2f, 5.1f}},
      {{-0.05f, 4.55f}, {0.0f, 0.0f}},   {{0.85f, 4.55f}, {0.0f, 0.0f}},
  };
  for (const Case& k : cases) {
    const std::string what = "left hand at (" + std::to_string(k.left.x) + ", " + std::to_string(k.left.y) + ")" +
                             (k.right == Vector2(0.0f) ? " alone" : ", right at (" + std::to_string(k.right.x) + ", " +
                                                                         std::to_string(k.right.y) + ")");
    SCOPED_TRACE(what);
    eng::SceneTree tree;
    PracticeClimb p(tree);
    const Vector3 left = p.hold_near(k.left.x, k.left.y);
    const Vector3 right = p.hold_near(k.right.x, k.right.y);
    ASSERT_TRUE(p.hang(left, k.right == Vector2(0.0f) ? nullptr : &right));
    p.rope->toggle_clip();
    ASSERT_EQ(p.rope->ring.get(), p.built.high_ring) << "the upper ring is within clip reach";
    const Outcome o = rest_then_let_go(p, [&] { return straight(p, p.built.high_ring); });
    expect_held(p, o, what);
  }
}

TEST_F(PracticeRopeTest, AboveTheRingAndAfterARespawnAndAClimbBackUpTheRopeStillCatches) {
  // Hand over hand: the left hand on the holds of the left column, the right on the right.
  const float rows[] = {1.8f, 2.35f, 2.9f, 3.45f, 4.0f, 4.55f, 5.1f, 5.65f, 6.2f, 6.75f};
  // Both hands on the row below the upper ring, clipped to it.
  const auto clip_below_the_ring = [](PracticeClimb& p) {
    const Vector3 left = p.hold_near(-0.05f, 4.55f), right = p.hold_near(0.85f, 4.55f);
    if (!p.hang(left, &right)) return false;
    p.rope->toggle_clip();
    return p.rope->ring.get() == p.built.high_ring;
  };
  const auto climb = [&](PracticeClimb& p, float from_y, float to_y) {
    int side = Climber::LEFT;
    for (float y : rows) {
      if (y <= from_y + 0.01f || y > to_y + 0.01f) continue;
      const Vector3 hold = p.hold_near(side == Climber::LEFT ? -0.5f : 0.85f, y);
      if (!p.move_hand(side, hold)) return false;
      side = 1 - side;
    }
    return true;
  };
  {
    SCOPED_TRACE("climbed as high above the ring as the holds go");
    eng::SceneTree tree;
    PracticeClimb p(tree);
    ASSERT_TRUE(clip_below_the_ring(p));
    ASSERT_TRUE(climb(p, 4.55f, 6.75f));
    const Vector3 clip_point = p.built.high_ring->get_clip_point();
    ASSERT_GT(p.rope->get_harness().y, clip_point.y + 0.7f) << "well above the ring";
    const Outcome o = rest_then_let_go(p, [&] { return straight(p, p.built.high_ring); });
    expect_held(p, o, "above the ring");
    EXPECT_GT(o.taut_at_release, 0.7f);
  }
  {
    SCOPED_TRACE("respawned at the ring and climbed back up");
    eng::SceneTree tree;
    PracticeClimb p(tree);
    ASSERT_TRUE(clip_below_the_ring(p));
    p.climber->respawn();
    p.run(ClimbInputFrame(), 60);
    ASSERT_TRUE(p.rope->is_clipped()) << "the respawn point is near the ring";
    ASSERT_TRUE(p.climber->grounded);
    ASSERT_TRUE(p.step_onto_wall(0.2f));
    ASSERT_TRUE(climb(p, 1.25f, 4.55f));
    const Outcome o = rest_then_let_go(p, [&] { return straight(p, p.built.high_ring); });
    expect_held(p, o, "after the respawn");
  }
}

TEST_F(PracticeRopeTest, OverTheWallsTopEdgeThePivotIsTheEdgeAndTheCatchHangsBelowIt) {
  eng::SceneTree tree;
  PracticeClimb p(tree);
  // A ring on top of the wall (top y = 8, face z = 0), 0.6 m back from the edge, above the
  // gap between the two top holds the climber hangs from.
  auto* ring = p.built.root->make_child<BelayRing>("TopRing");
  ring->ring_name = "Наверху";
  ring->set_transform(eng::Transform3D(eng::Basis(Vector3(1, 0, 0), -static_cast<float>(eng::kPi) / 2.0f),
                                       Vector3(0.4f, 8.0f, -0.6f)));
  const Vector3 left = p.hold_near(-0.05f, 6.75f), right = p.hold_near(0.85f, 6.75f);
  ASSERT_TRUE(p.hang(left, &right));
  p.rope->clip(ring);
  // The taut path: to the edge above the harness, then down to the harness.
  const auto taut = [&] {
    const Vector3 h = p.rope->get_harness();
    const Vector3 edge(h.x, 8.0f, 0.0f);
    return glm::distance(ring->get_clip_point(), edge) + glm::distance(edge, h);
  };
  const Outcome o = rest_then_let_go(p, taut);
  expect_held(p, o, "over the top edge");
  // Hanging on the rope: the pivot is on the edge and the climber below it.
  const Vector3 h = p.rope->get_harness();
  ASSERT_GT(p.rope->_pivot_path, 0.0f);
  EXPECT_NEAR(p.rope->_pivot.y, 8.0f, 0.15f);
  EXPECT_NEAR(p.rope->_pivot.z, 0.0f, 0.15f);
  EXPECT_NEAR(p.rope->_pivot_path, glm::distance(ring->get_clip_point(), p.rope->_pivot), 0.1f)
      << "the rope to the edge counts as it lies, taut along the top";
  EXPECT_GT(h.z, 0.0f) << "in front of the wall";
  EXPECT_LT(h.y, 8.0f - 1.0f) << "below the edge";
}

}  // namespace
}  // namespace tez::test
