// A real climber on segments the route lays on a test mountain: riding the hoist up and
// stepping off onto its landing, climbing a column in each hold style from its deck to its top
// and mantling onto it, going up a waterfall's wet holds to above the fall, riding a hook from its
// start deck to the far one, and the wet holds of a waterfall against the dry crimps beside it.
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
#include "world/mech/cable_line.h"
#include "world/mech/lift_pair.h"
#include "world/mech/wobbly_rock.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez::test {
namespace {

using eng::Vector3;
using Seg = SpiralRoute::Segment;
using Kind = SpiralRoute::SegKind;

class SegmentClimbTest : public ClimberFixture {
 protected:
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    TouchMode::reset_for_tests();
    lb._rng2.seed(LevelBuilder::SEED2);
    route = std::make_unique<SpiralRoute>(lb);
    route->use_mountain(Vector3(0.0f, 0.0f, -60.0f),
                        {{8.0f, 10.0f, 8, {0.6f, 0.5f, 0.4f}, {0.5f, 0.7f, 0.4f}},
                         {60.0f, 40.0f, 10, {0.6f, 0.5f, 0.4f}, {0.5f, 0.7f, 0.4f}}},
                        {0.0f, 0.0f}, {0.0f, 10.0f});
    route->root = scene.root()->make_child<eng::Node3D>("RouteTest");
    route->current = route->root;
    route->start_tier(1, route->frame(1, 0).alpha);
    route->cx = 8.0f;
    // The face itself, so the climber has a wall to stand against.
    const FaceFrame& f = route->fr;
    WorldKit::solid_box(route->root, Vector3(30.0f, 40.0f, 1.0f),
                        eng::Transform3D(f.wall(), f.p(0.0f, 30.0f, 0.0f) - f.normal() * 0.5f), eng::Color(0.6f, 0.5f, 0.4f));
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  // A frame aiming from 2.5 m out in front of the wall, a little above, at target.
  ClimbInputFrame aim(const Vector3& target, bool left, bool right) const {
    return aim_frame(target + route->fr.nh * 2.5f + Vector3(0.0f, 0.6f, 0.0f), target, left, right);
  }
  // A climber standing at face point (x, y, z) of the route's face, settled under gravity.
  Climber* stand(float x, float y, float z) {
    Climber* c = spawn(route->fr.p(x, y + 1.0f, z), 1.0f);
    hold_frame(c, ClimbInputFrame(), 60);
    return c;
  }

  // From the deck, each hand in turn takes the next hold of holds, the other keeping its grip.
  // Fails naming the first hold out of reach and its height above y, the segment's foot.
  void climb(Climber* c, const std::vector<Hold*>& holds, float y) {
    for (std::size_t i = 0; i < holds.size(); ++i) {
      const int hand = i % 2 == 0 ? Climber::RIGHT : Climber::LEFT;
      const int other = 1 - hand;
      const Vector3 target = holds[i]->global_position();
      ClimbInputFrame f = aim(target, hand == Climber::LEFT, hand == Climber::RIGHT);
      if (i > 0) {
        f.grab_left = f.grab_left || other == Climber::LEFT;
        f.grab_right = f.grab_right || other == Climber::RIGHT;
      }
      // Let go of what this hand held, then reach.
      ClimbInputFrame release = f;
      (hand == Climber::LEFT ? release.grab_left : release.grab_right) = false;
      hold_frame(c, release, 2);
      // Pulling on the other hand and stepping the feet up the face lifts the shoulder.
      f.pull = true;
      f.move_world = -route->fr.nh;
      f.move = eng::Vector2(0.0f, 1.0f);
      int ticks = 0;
      while (ticks < 90 && !(c->hands[hand].is_gripped() && c->hands[hand].body.get() == holds[i])) {
        hold_frame(c, f, 1);
        ++ticks;
      }
      ASSERT_TRUE(c->hands[hand].is_gripped() && c->hands[hand].body.get() == holds[i])
          << "hold " << i << " out of reach at height " << route->fr.local_of(target).y - y << ", "
          << glm::distance(c->get_shoulder_world(hand), target) << " m from the shoulder, state " << c->state
          << (c->hands[hand].is_gripped() ? " holding " + c->hands[hand].body.get()->name() : "") << " not " << holds[i]->name();
      hold_frame(c, f, 20);
    }
  }
  // Hanging from top with both hands, pulling in toward the face, a jump press mantles over.
  void mantle(Climber* c, Hold* top) {
    ClimbInputFrame f = aim(top->global_position(), true, true);
    f.pull = true;
    f.move_world = -route->fr.nh;
    f.move = eng::Vector2(0.0f, 1.0f);
    for (int i = 0; i < 60 && !c->can_mantle; ++i) hold_frame(c, f, 1);
    ASSERT_TRUE(c->can_mantle);
    f.jump_pressed = true;
    hold_frame(c, f, 1);
    hold_frame(c, ClimbInputFrame(), 90);
  }

  LevelBuilder lb;  // only its fixture builders and second stream; never built
  std::unique_ptr<SpiralRoute> route;
};

TEST_F(SegmentClimbTest, TheHoistWindsAClimberUpToItsLandingAndTheClimberStepsOff) {
  const float x0 = route->cx;
  const float y = route->cy;
  eng::Log::Capture quiet;
  route->_run(Seg::of(Kind::HOIST));
  auto* lift = dynamic_cast<LiftPair*>(route->mechs_of("hoist").at(0));
  ASSERT_NE(lift, nullptr);
  ASSERT_NE(lift->chain(0), nullptr);

  // In the car, holding its chain, pulling: the car winds up its whole travel.
  Climber* c = stand(x0 - 1.05f, y, 0.85f);
  ASSERT_TRUE(c->grounded);
  ASSERT_TRUE(c->ground_body.refers_to(lift->car(0)));
  const Vector3 chain = lift->chain(0)->global_position();
  ClimbInputFrame up = aim(chain, false, true);
  for (int i = 0; i < 40 && !c->hands[Climber::RIGHT].is_gripped(); ++i) hold_frame(c, up, 1);
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped()) << "the chain is out of reach from the car";
  up.pull = true;
  for (int i = 0; i < 900 && lift->s < lift->travel - 0.01f; ++i) hold_frame(c, up, 1);
  EXPECT_NEAR(lift->s, lift->travel, 0.02f);
  EXPECT_GT(c->global_position().y, y + 6.5f);

  // Let go and walk left along the face onto the landing deck.
  ClimbInputFrame walk;
  walk.move_world = -route->fr.t;
  walk.move = eng::Vector2(-1.0f, 0.0f);
  for (int i = 0; i < 180 && route->fr.local_of(c->global_position()).x > x0 - 3.0f; ++i) hold_frame(c, walk, 1);
  hold_frame(c, ClimbInputFrame(), 30);
  const auto* landing = route->find_deck("1.0 верх подъёмника");
  ASSERT_NE(landing, nullptr);
  const Vector3 at = route->fr.local_of(c->global_position());
  EXPECT_TRUE(c->grounded);
  EXPECT_FALSE(c->ground_body.refers_to(lift->car(0)));
  EXPECT_GE(at.x, landing->xl - 0.3f);
  EXPECT_LE(at.x, landing->xr);
  EXPECT_NEAR(at.y, landing->y + 0.9f, 0.4f);
}

// A column in each hold style, its height as the route lays it; on ice the climber chalks up
// on the deck first, as the holds' hint asks.
struct Column {
  const char* style;
  float size;
  bool chalk;
};

class ColumnClimbTest : public SegmentClimbTest, public ::testing::WithParamInterface<Column> {};

// Up the column from its deck, a hold a row: in each row the one nearest the hold before (a
// wobbly row's jug beside its loose rock, or the rock when the jug is too far aside), then the
// top lip and a mantle onto the column's top.
TEST_P(ColumnClimbTest, AClimberGoesUpTheColumnHandOverHandAndMantlesOntoItsTop) {
  const Column k = GetParam();
  const float y = route->cy;
  const float x0 = route->cx;
  eng::Log::Capture quiet;
  route->_run(Seg::climb(k.size, k.style));
  auto local = [&](Hold* h) { return route->fr.local_of(h->global_position()); };
  Hold* top = nullptr;
  std::vector<Hold*> face;
  for (Hold* h : descendants_of<Hold>(route->root)) {
    if (h->kind == Hold::Kind::LIP && local(h).y > y + k.size - 0.1f) top = h;
    else if (h->kind != Hold::Kind::LIP) face.push_back(h);
  }
  ASSERT_NE(top, nullptr);
  std::sort(face.begin(), face.end(), [&](Hold* a, Hold* b) { return local(a).y < local(b).y; });
  std::vector<Hold*> holds;
  for (std::size_t i = 0; i < face.size();) {
    std::size_t end = i;
    while (end < face.size() && local(face[end]).y < local(face[i]).y + 0.25f) ++end;
    Hold* pick = face[i];
    if (!holds.empty()) {
      const Vector3 before = local(holds.back());
      auto apart = [&](Hold* h) { return std::abs(local(h).x - before.x); };
      for (std::size_t j = i; j < end; ++j)
        if (apart(face[j]) < apart(pick)) pick = face[j];
    }
    holds.push_back(pick);
    i = end;
  }
  ASSERT_GE(holds.size(), 4u);
  holds.push_back(top);

  Climber* c = stand(x0 - 1.5f, y, 1.6f);
  ASSERT_TRUE(c->grounded);
  if (k.chalk) {
    ClimbInputFrame chalk;
    chalk.chalk_pressed = true;
    hold_frame(c, chalk, 1);
    hold_frame(c, ClimbInputFrame(), 60);
    ASSERT_EQ(c->hands[Climber::LEFT].chalk, 1.0f);
    ASSERT_EQ(c->hands[Climber::RIGHT].chalk, 1.0f);
  }
  ASSERT_NO_FATAL_FAILURE(climb(c, holds, y));
  // Hanging on the top lip, the climber's body is well up the column, off the deck.
  EXPECT_GT(route->fr.local_of(c->global_position()).y, y + k.size - 1.2f);
  EXPECT_FALSE(c->grounded);
  // A loose rock taken on the way gave under the hand, and the climb went on.
  const std::vector<WobblyRock*> rocks = descendants_of<WobblyRock>(route->root);
  if (!rocks.empty())
    EXPECT_TRUE(std::any_of(rocks.begin(), rocks.end(), [](WobblyRock* r) { return r->phase != WobblyRock::IDLE; }));
  ASSERT_NO_FATAL_FAILURE(mantle(c, top));
  EXPECT_TRUE(c->grounded);
  EXPECT_GT(route->fr.local_of(c->global_position()).y, y + k.size) << "standing on the column's top";
}

INSTANTIATE_TEST_SUITE_P(Styles, ColumnClimbTest,
                         ::testing::Values(Column{"pegs", 4.0f, false}, Column{"mixed", 5.0f, false},
                                           Column{"wobbly", 5.0f, false}, Column{"ice", 4.5f, true}),
                         [](const auto& info) { return std::string(info.param.style); });

TEST_F(SegmentClimbTest, AClimberGoesUpTheWaterfallsWetHoldsAndMantlesOntoItsTop) {
  const float y = route->cy;
  const float size = 4.5f;
  route->_run(Seg::sized(Kind::WATERFALL, size));
  std::vector<Hold*> holds;
  for (Hold* h : descendants_of<Hold>(route->root))
    if (h->kind == Hold::Kind::JUG || h->kind == Hold::Kind::KNOB) holds.push_back(h);
  ASSERT_GE(holds.size(), 4u);
  std::sort(holds.begin(), holds.end(), [&](Hold* a, Hold* b) {
    return route->fr.local_of(a->global_position()).y < route->fr.local_of(b->global_position()).y;
  });
  Climber* c = stand(route->fr.local_of(holds[0]->global_position()).x, y, 1.2f);
  ASSERT_TRUE(c->grounded);
  ASSERT_NO_FATAL_FAILURE(climb(c, holds, y));
  EXPECT_FALSE(c->grounded);
  ASSERT_NO_FATAL_FAILURE(mantle(c, holds.back()));
  EXPECT_TRUE(c->grounded);
  EXPECT_GT(route->fr.local_of(c->global_position()).y, y + size) << "standing above the fall";
}

TEST_F(SegmentClimbTest, AClimberTakesAPassingHookRidesItUpAndDropsOffOntoTheFarDeck) {
  const float y = route->cy;
  const float x0 = route->cx;
  const float length = 7.5f;
  const float rise = 3.5f;
  eng::Log::Capture quiet;
  route->_run(Seg::hooks(length, rise, false));
  auto* line = dynamic_cast<CableLine*>(route->mechs_of("hooks").at(0));
  ASSERT_NE(line, nullptr);
  ASSERT_GT(line->hook_count(), 0);

  // Under the start of the cable, both hands reach for the nearest handle until one holds.
  Climber* c = stand(x0 - 1.0f, y, 1.25f);
  ASSERT_TRUE(c->grounded);
  auto nearest = [&]() {
    Hold* best = nullptr;
    float d = 1e9f;
    for (int i = 0; i < line->hook_count(); ++i)
      if (Hold* h = line->hook_hold(i)) {
        const float e = glm::length(h->global_position() - c->global_position());
        if (e < d) d = e, best = h;
      }
    return best;
  };
  auto holding = [&]() { return c->hands[Climber::LEFT].is_gripped() || c->hands[Climber::RIGHT].is_gripped(); };
  for (int i = 0; i < 900 && !holding(); ++i) hold_frame(c, aim(nearest()->global_position(), true, true), 1);
  ASSERT_TRUE(holding()) << "no handle came within reach of the start deck";

  // Hanging on, the hook carries the climber up the line until its handle lets go.
  float highest = route->fr.local_of(c->global_position()).y;
  int ridden = 0;
  for (; ridden < 1200 && holding(); ++ridden) {
    ClimbInputFrame f;
    f.grab_left = f.grab_right = true;
    hold_frame(c, f, 1);
    highest = std::max(highest, route->fr.local_of(c->global_position()).y);
  }
  EXPECT_FALSE(holding()) << "still hanging after " << ridden << " ticks";
  EXPECT_GT(highest, y + rise);
  hold_frame(c, ClimbInputFrame(), 120);
  const auto* far = route->find_deck("1.0 верхняя станция");
  ASSERT_NE(far, nullptr);
  const Vector3 at = route->fr.local_of(c->global_position());
  EXPECT_TRUE(c->grounded);
  EXPECT_GE(at.x, far->xl);
  EXPECT_LE(at.x, far->xr);
  EXPECT_NEAR(at.y, far->y + 0.9f, 0.4f) << "standing on the far deck, not fallen below it";
}

TEST_F(SegmentClimbTest, HandsOnTheWaterfallsHoldsGetWetAndOnTheCrimpsBesideItStayDry) {
  const float y = route->cy;
  route->_run(Seg::sized(Kind::WATERFALL, 4.5f));
  Hold* wet = nullptr;
  Hold* dry = nullptr;
  for (Hold* h : descendants_of<Hold>(route->root)) {
    if (!wet && h->kind == Hold::Kind::JUG) wet = h;
    if (!dry && h->kind == Hold::Kind::CRIMP) dry = h;
  }
  ASSERT_NE(wet, nullptr);
  ASSERT_NE(dry, nullptr);
  struct Case {
    Hold* hold;
    bool wets;
  };
  for (const Case k : {Case{wet, true}, Case{dry, false}}) {
    SCOPED_TRACE(k.wets ? "in the water" : "beside it");
    const Vector3 target = k.hold->global_position();
    const float x = route->fr.local_of(target).x;
    Climber* c = stand(x, y, 1.2f);
    const ClimbInputFrame f = aim(target, false, true);
    for (int i = 0; i < 60 && !c->hands[Climber::RIGHT].is_gripped(); ++i) hold_frame(c, f, 1);
    ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped());
    ASSERT_EQ(c->hands[Climber::RIGHT].body.get(), k.hold);
    hold_frame(c, f, 60);
    if (k.wets) {
      EXPECT_GT(c->hands[Climber::RIGHT].wet, 0.3f);
    } else {
      EXPECT_LT(c->hands[Climber::RIGHT].wet, 0.05f);
    }
    scene.root()->remove_child(c);
  }
}

}  // namespace
}  // namespace tez::test
