// A real climber on the route's columns, laid on a test mountain: it goes up hand over hand
// from the deck to the column's top lip and mantles onto the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "tests/player/climber_fixture.h"
#include "tests/support/node_query.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez::test {
namespace {

using eng::Vector3;
using Seg = SpiralRoute::Segment;

// The fixture builds one climbing wall and leaves the route ready for a segment to be run on it.
// The LevelBuilder is never put into the scene tree here. The route gets it at construction and is
// declared after it, so the route is destroyed first.
class ColumnClimbTest : public ClimberFixture {
 protected:
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    TouchMode::reset_for_tests();
    // The generator is seeded before the route exists, so whatever the column draws from it
    // repeats from run to run.
    lb._rng2.seed(LevelBuilder::SEED2);
    route = std::make_unique<SpiralRoute>(lb);
    route->use_mountain(Vector3(0.0f, 0.0f, -60.0f),
                        {{8.0f, 10.0f, 8, {0.6f, 0.5f, 0.4f}, {0.5f, 0.7f, 0.4f}},
                         {60.0f, 40.0f, 10, {0.6f, 0.5f, 0.4f}, {0.5f, 0.7f, 0.4f}}},
                        {0.0f, 0.0f}, {0.0f, 10.0f});
    // The route has its node before start_tier and _run are called; the test later finds the
    // column among this node's children.
    route->root = scene.root()->make_child<eng::Node3D>("RouteTest");
    route->current = route->root;
    route->start_tier(1, route->frame(1, 0).alpha);
    route->cx = 8.0f;
    const FaceFrame& f = route->fr;
    // The box is 1 m thick and its centre lies half of that behind the frame along the normal, so
    // its front face passes through the frame's own point.
    WorldKit::solid_box(route->root, Vector3(30.0f, 40.0f, 1.0f),
                        eng::Transform3D(f.wall(), f.p(0.0f, 30.0f, 0.0f) - f.normal() * 0.5f), eng::Color(0.6f, 0.5f, 0.4f));
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  // The look starts 2.5 m out from the target along nh and 0.6 m above it, so the climber faces
  // each hold slightly from above.
  ClimbInputFrame aim(const Vector3& target, bool left, bool right) const {
    return aim_frame(target + route->fr.nh * 2.5f + Vector3(0.0f, 0.6f, 0.0f), target, left, right);
  }
  float height(const Vector3& p) const { return route->fr.local_of(p).y; }

  LevelBuilder lb;
  std::unique_ptr<SpiralRoute> route;
};

TEST_F(ColumnClimbTest, TheClimberGoesUpTheColumnAndMantlesOntoItsTop) {
  for (const char* style : {"pegs"}) {
    SCOPED_TRACE(style);
    eng::Log::Capture quiet;
    const float y = route->cy;
    const float x0 = route->cx;
    // The count before the run is the index of the first child the run adds, which is the column's
    // group.
    const std::size_t before = route->root->child_count();
    route->_run(Seg::climb(4.0f, style));
    eng::Node* group = route->root->children()[before].get();
    std::vector<Hold*> holds = descendants_of<Hold>(group);
    // Sorted by world height, the last hold is the highest one, and the test takes it for the lip.
    std::sort(holds.begin(), holds.end(), [](Hold* a, Hold* b) { return a->global_position().y < b->global_position().y; });
    ASSERT_FALSE(holds.empty());
    Hold* lip = holds.back();

    Climber* c = spawn(route->fr.p(x0 - 1.5f, y + 1.0f, 1.6f), 1.0f);
    hold_frame(c, ClimbInputFrame(), 60);
    ASSERT_TRUE(c->grounded);
    // Each hand in turn takes the next hold up (the first one from the deck as high as it can).
    float reach_from = y + 1.05f;  // standing, the highest hold is 1.8 m up
    int hand = Climber::RIGHT;
    Hold* held = nullptr;
    for (int move = 0; move < 14 && held != lip; ++move) {
      Hold* next = nullptr;
      for (Hold* h : holds) {
        const float hy = h->global_position().y;
        // With a hand on a hold at 3.0 m, only holds above 3.1 m and up to 3.75 m count; the 0.1 m
        // margin keeps out neighbours at the same height.
        if (h == held || hy > reach_from + 0.75f || (held && hy <= held->global_position().y + 0.1f)) continue;
        // From the deck the highest candidate wins, afterwards the lowest, so no hold on the way
        // up is skipped.
        if (!next || (held ? hy < next->global_position().y : hy > next->global_position().y)) next = h;
      }
      ASSERT_NE(next, nullptr) << "nothing in reach above " << reach_from - y;
      const int other = 1 - hand;
      ClimbInputFrame f = aim(next->global_position(), hand == Climber::LEFT, hand == Climber::RIGHT);
      if (held) (other == Climber::LEFT ? f.grab_left : f.grab_right) = true;
      // The reaching hand first lets go for two frames while the other keeps its grab, so it
      // leaves its old hold before it grabs again.
      ClimbInputFrame release = f;
      (hand == Climber::LEFT ? release.grab_left : release.grab_right) = false;
      hold_frame(c, release, 2);
      f.pull = true;
      bool took = false;
      for (int i = 0; i < 90 && !took; ++i) {
        hold_frame(c, f, 1);
        // Gripping is not enough: the hand may have caught a neighbouring hold, so the gripped
        // body must be the chosen one.
        took = c->hands[hand].is_gripped() && c->hands[hand].body.get() == next;
      }
      ASSERT_TRUE(took) << "hold at " << height(next->global_position()) - y << " m out of reach from "
                        << (held ? height(held->global_position()) - y : 0.0f) << " m, along "
                        << route->fr.local_of(next->global_position()).x - (held ? route->fr.local_of(held->global_position()).x : 0.0f);
      // Both hands pull the body up under the holds before the next reach.
      ClimbInputFrame both = f;
      // On the first move the other hand holds nothing, so only the reaching hand is switched back
      // on below.
      both.grab_left = both.grab_right = held != nullptr;
      (hand == Climber::LEFT ? both.grab_left : both.grab_right) = true;
      hold_frame(c, both, 50);
      held = next;
      reach_from = next->global_position().y;
      hand = other;
    }
    ASSERT_EQ(held, lip);
    // On the lip: a jump press mantles onto the column's top.
    ClimbInputFrame f = aim(lip->global_position(), true, true);
    f.pull = true;
    f.move_world = -route->fr.nh;
    f.move = eng::Vector2(0.0f, 1.0f);
    for (int i = 0; i < 60 && !c->can_mantle; ++i) hold_frame(c, f, 1);
    ASSERT_TRUE(c->can_mantle);
    ClimbInputFrame jump = f;
    jump.jump_pressed = true;
    hold_frame(c, jump, 1);
    hold_frame(c, ClimbInputFrame(), 90);
    EXPECT_TRUE(c->grounded);
    EXPECT_GT(height(c->global_position()), y + 4.0f);
    scene.root()->remove_child(c);
  }
}

}  // namespace
}  // namespace tez::test
