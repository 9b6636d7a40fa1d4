// A climber on the route the world builds: arriving at each camp's checkpoint lights its fire
// and saves; at a tier's top it kicks the shortcut ladder down, climbs it from the foot and
// mantles over the edge; at another it unties the cradle and rides it up from the foot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "tests/support/node_query.h"
#include "tests/world/camp_fixture.h"
#include "world/level_builder.h"
#include "world/loot_cache.h"
#include "world/mech/cargo_cradle.h"
#include "world/mech/rope_ladder.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using eng::Vector3;
using ::testing::Contains;

class RouteStationsClimbTest : public test::CampFixture {
 protected:
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    test::CampFixture::SetUp();
    world = scene.root()->make_child<LevelBuilder>();
    ASSERT_NE(world->spiral, nullptr);
    route = world->spiral.get();
    // Away from every station, on the ground in front of the mountain.
    spawn(Vector3(0.0f, 0.7f, 30.0f), 1.0f);
    root->use_local_input = false;
    scene.ticks(1);
  }

  // A frame with only the clip key pressed, looking at a point.
  static ClimbInputFrame press_at(const Vector3& eye, const Vector3& at) {
    ClimbInputFrame f;
    f.look_origin = eye;
    f.look_dir = at - eye;
    f.clip_pressed = true;
    return f;
  }
  void idle(int n) {
    for (int i = 0; i < n; ++i) {
      climber->push_input(ClimbInputFrame());
      scene.ticks(1);
    }
  }
  template <class F>
  bool idle_until(F done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) idle(1);
    return done();
  }
  // The mechanism registered under kind whose node lies under the group of that name.
  template <class T>
  T* station(std::string_view kind, const std::string& group) const {
    for (eng::Node* n : route->mechs_of(kind))
      if (n->parent() && n->parent()->name() == group) return dynamic_cast<T*>(n);
    return nullptr;
  }

  LevelBuilder* world = nullptr;
  SpiralRoute* route = nullptr;
};

TEST_F(RouteStationsClimbTest, ArrivingAtEachCampsCheckpointLightsItsFireAndSaves) {
  const auto checkpoints = test::descendants_of<Checkpoint>(route->root);
  for (int t = 2; t <= 7; ++t) {
    SCOPED_TRACE(t);
    const auto* rec = route->camp_record(t);
    ASSERT_NE(rec, nullptr);
    auto* fire = dynamic_cast<Campfire*>(rec->fire.get());
    ASSERT_NE(fire, nullptr);
    const Checkpoint* cp = nullptr;
    for (const Checkpoint* c : checkpoints)
      if (c->campfire.get() == fire) cp = c;
    ASSERT_NE(cp, nullptr);
    ASSERT_FALSE(fire->lit);
    fire->ignited.connect([this](Campfire* who) { ignited.push_back(who->camp_id); });
    recorder->saves.clear();
    climber->teleport(fire->spawn_point, fire->spawn_yaw);
    idle(3);
    EXPECT_TRUE(fire->lit);
    EXPECT_EQ(SaveGame::last_camp, fire->camp_id);
    EXPECT_TRUE(SaveGame::is_lit(fire->camp_id));
    EXPECT_THAT(recorder->saves, Contains("camps"));
    EXPECT_THAT(ignited, Contains(fire->camp_id));
    EXPECT_EQ(climber->camp_title, fire->title);
    EXPECT_NE(cp->flag_mesh->material(), nullptr);
  }
  EXPECT_EQ(ignited.size(), 6u);
}

TEST_F(RouteStationsClimbTest, AtTheTopTheClimberUntiesTheCradleThenRidesItUpFromTheFoot) {
  CargoCradle* cradle = station<CargoCradle>("cargo", "T2_shortcut_cradle");
  ASSERT_NE(cradle, nullptr);
  ASSERT_EQ(cradle->phase, CargoCradle::LOCKED);
  // Beside the stopper on the ledge above.
  const Vector3 stopper = cradle->get_interact_point();
  const Vector3 out = cradle->out;
  climber->teleport(stopper - out * 0.8f + Vector3(0.0f, 0.3f, 0.0f), 0.0f);
  idle(20);
  climber->push_input(press_at(climber->global_position() + Vector3(0.0f, 0.8f, 0.0f) + out * 2.0f, stopper));
  scene.ticks(1);
  idle(2);
  ASSERT_NE(cradle->phase, CargoCradle::LOCKED) << "the climber did not untie it";
  ASSERT_TRUE(idle_until([&] { return cradle->phase == CargoCradle::BOTTOM; }, 1800));

  // At the foot of the tier the climber steps into the car and is carried up.
  const Vector3 floor = cradle->to_global(cradle->car_point());
  climber->teleport(floor + Vector3(0.0f, 0.9f, 0.0f), 0.0f);
  ASSERT_TRUE(idle_until([&] { return cradle->phase == CargoCradle::TOP; }, 1800));
  idle(10);
  EXPECT_TRUE(climber->ground_body.refers_to(cradle->car()));
  EXPECT_GT(climber->global_position().y, route->top_y(2));
  EXPECT_LT(climber->global_position().y, route->top_y(2) + 1.6f);
}

TEST_F(RouteStationsClimbTest, AtTheTopTheClimberKicksTheLadderDownThenClimbsItFromTheFoot) {
  RopeLadder* ladder = station<RopeLadder>("ladder", "T3_shortcut_ladder");
  ASSERT_NE(ladder, nullptr);
  ASSERT_FALSE(ladder->unrolled);
  const Vector3 kick_at = ladder->get_interact_point();
  climber->teleport(kick_at + Vector3(0.0f, 0.4f, 0.0f), 0.0f);
  idle(20);
  const Vector3 edge = ladder->global_position();
  climber->push_input(press_at(climber->global_position() + Vector3(0.0f, 1.0f, 0.0f), edge));
  scene.ticks(1);
  idle(2);
  ASSERT_TRUE(ladder->is_unrolling() || ladder->unrolled) << "the climber did not kick it";
  ASSERT_TRUE(idle_until([&] { return ladder->unrolled; }, 600));
  for (const auto& rung : ladder->rungs()) EXPECT_TRUE(rung.open);

  // From the foot, hand over hand up the rungs: each hand in turn lets go and takes the rung
  // above the other hand, with the camera 2.5 m out from the ladder.
  const auto& rungs = ladder->rungs();
  const eng::Basis frame = ladder->global_transform().basis;
  const Vector3 out = frame.z();
  const float base = route->tier_base[3];
  Vector3 foot = rungs.back().hold->global_position() + out * 0.6f;
  foot.y = base + 0.75f;
  climber->teleport(foot, 0.0f);
  idle(30);
  const bool trace = std::getenv("TEZ_TRACE_CLIMB") != nullptr;
  std::array<bool, 2> grip{false, false};
  // One tick aiming at a hold, pushing into the wall and pulling while anything is held.
  auto push_at = [&](const Hold* hold, bool jump) {
    const Vector3 p = hold->global_position();
    ClimbInputFrame f;
    f.look_origin = p + out * 2.5f - frame.y() * 0.3f;
    f.look_dir = p - f.look_origin;
    f.grab_left = grip[0];
    f.grab_right = grip[1];
    f.move_world = -out;
    f.pull = climber->get_gripped_count() > 0;
    f.jump_pressed = jump;
    climber->push_input(f);
    scene.ticks(1);
  };
  auto push = [&](int rung) { push_at(rungs[std::size_t(rung)].hold.get(), false); };
  // Rungs are numbered from the top edge down; the climb starts at the lowest one more than a
  // metre above the ledge the climber stands on.
  int next = int(rungs.size()) - 1;
  while (next > 0 && rungs[std::size_t(next)].hold->global_position().y < base + 1.0f) --next;
  int hand = 0;
  while (next >= 2) {
    // Let go with the moving hand, then reach for the rung.
    grip[std::size_t(hand)] = false;
    for (int i = 0; i < 4; ++i) push(next);
    grip[std::size_t(hand)] = true;
    bool got = false;
    for (int i = 0; i < 45 && !got; ++i) {
      push(next);
      got = climber->hands[std::size_t(hand)].is_gripped() &&
            climber->hands[std::size_t(hand)].body.refers_to(rungs[std::size_t(next)].hold.get());
    }
    if (trace) {
      const Vector3 p = climber->global_position();
      std::printf("rung %d hand %d got %d pos (%.2f %.2f %.2f) L=%d R=%d\n", next, hand, got ? 1 : 0, p.x, p.y, p.z,
                  climber->hands[0].is_gripped() ? 1 : 0, climber->hands[1].is_gripped() ? 1 : 0);
    }
    ASSERT_TRUE(got) << "no grip on rung " << next << " of " << rungs.size();
    // Pull up on both for a moment, then the other hand moves.
    for (int i = 0; i < 15; ++i) push(next);
    hand = 1 - hand;
    --next;
  }
  // Both hands onto the lip over the edge, and over it onto the ledge.
  Hold* lip = nullptr;
  for (Hold* h : test::children_of<Hold>(ladder->parent()))
    if (h->kind == Hold::Kind::LIP) lip = h;
  ASSERT_NE(lip, nullptr);
  auto push_lip = [&](bool jump) { push_at(lip, jump); };
  for (int h = 0; h < 2; ++h) {
    grip[std::size_t(hand)] = false;
    for (int i = 0; i < 4; ++i) push_lip(false);
    grip[std::size_t(hand)] = true;
    for (int i = 0; i < 45 && !climber->hands[std::size_t(hand)].body.refers_to(lip); ++i) push_lip(false);
    ASSERT_TRUE(climber->hands[std::size_t(hand)].body.refers_to(lip)) << "hand " << hand << " found no lip";
    for (int i = 0; i < 15; ++i) push_lip(false);
    hand = 1 - hand;
  }
  for (int i = 0; i < 30; ++i) push_lip(i == 0);
  grip = {false, false};
  for (int i = 0; i < 40; ++i) push_lip(false);
  idle(30);
  if (trace) {
    const Vector3 p = climber->global_position();
    std::printf("after the mantle (%.2f %.2f %.2f) state %d grounded %d\n", p.x, p.y, p.z, climber->state,
                climber->grounded ? 1 : 0);
  }
  EXPECT_TRUE(climber->grounded);
  EXPECT_GT(climber->global_position().y, route->top_y(3));
  EXPECT_LT(ladder->to_local(climber->global_position()).z, 0.0f);
}

}  // namespace
}  // namespace tez
