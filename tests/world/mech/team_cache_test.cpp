// The team cache: two climbers on the two levers for 1.2 s open it on the authority; one
// climber alone never does; progress drains and resumes; the lever pull and lamps; the label;
// credits, the broadcast and the team message; a client that waits for the host's decision;
// and the host's array through the shared decoder.
#include "world/mech/team_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "core/save_game.h"
#include "hazard_scene.h"
#include "team_fakes.h"
#include "world/loot_cache.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* WAITING = "КОМАНДНЫЙ ТАЙНИК\nповисните вдвоём на рычагах";
constexpr const char* OPEN = "КОМАНДНЫЙ ТАЙНИК\nоткрыт!";

class TeamCacheTest : public ::testing::Test {
 protected:
  TeamCacheTest() {
    SaveGame::reset_for_tests();
    SaveGame::reset_memory();
    credit = s.tree.root()->add_child(std::make_unique<FakeTeam>());
    net = s.tree.root()->add_child(std::make_unique<FakeCoopNet>());
    a = cheap_climber("A");
    b = cheap_climber("B", false);
    a->team_slot = 0;
    b->team_slot = 1;
    a->player_name = "Аня";
  }
  ~TeamCacheTest() override { SaveGame::reset_for_tests(); }
  TeamCache* add() {
    auto c = std::make_unique<TeamCache>();
    c->cache_id = "tc_t3";
    c->items = {"hat_yin", "hat_yang"};
    c->lever_wall = {Vector3(-1.2f, 2.2f, -0.5f), Vector3(1.2f, 2.2f, -0.5f)};
    c->lever_out = {Vector3(0, 0, 1), Vector3(0, 0, 1)};
    c->lever_right = {Vector3(1, 0, 0), Vector3(1, 0, 0)};
    return s.tree.root()->add_child(std::move(c));
  }
  void hang(TeamCache* c, int lever, Climber& who, float units = 1.0f) {
    Hold* h = c->lever_hold(lever);
    h->add_load(h->global_position(), weight(units), &who);
  }
  // One tick with a on lever 0 and b on lever 1.
  void both(TeamCache* c) {
    hang(c, 0, *a);
    hang(c, 1, *b);
    s.ticks(1);
  }

  HazardScene s;
  FakeTeam* credit = nullptr;
  FakeCoopNet* net = nullptr;
  std::unique_ptr<Climber> a, b;
};

TEST_F(TeamCacheTest, TwoHangersForOnePointTwoSecondsOpenIt) {
  TeamCache* c = add();
  auto* team = s.tree.root()->add_child(std::make_unique<FakeClimbingTeam>());
  EXPECT_EQ(c->label()->text, WAITING);
  ASSERT_NE(c->chest(), nullptr);
  EXPECT_TRUE(c->chest()->manual);
  EXPECT_THAT(c->chest()->team_items, ElementsAre("hat_yin", "hat_yang"));
  EXPECT_EQ(c->chest()->item_id, "hat_yin");
  int ticks = 0;
  while (!c->is_open && ticks < 200) {
    both(c);
    ++ticks;
    if (ticks == 36) {
      EXPECT_EQ(c->label()->text, "ДЕРЖИТЕ!\n●●●○○○");
    }
  }
  EXPECT_NEAR(ticks * s.dt(), 1.2, 1.5 / 60.0);
  EXPECT_FLOAT_EQ(c->progress, TeamCache::HOLD_NEED);
  EXPECT_EQ(c->label()->text, OPEN);
  EXPECT_TRUE(c->chest()->is_open());
  EXPECT_THAT(credit->credits, ElementsAre("A:caches", "B:caches"));
  EXPECT_THAT(net->sent, ElementsAre("tc_t3,0,1"));
  EXPECT_THAT(team->said, ElementsAre("Аня и Игрок 2 открыли командный тайник!|3.0"));
  EXPECT_TRUE(SaveGame::is_unlocked("hat_yin"));
  EXPECT_TRUE(SaveGame::is_unlocked("hat_yang"));
  EXPECT_THAT(SaveGame::team_found, ElementsAre("tc_t3"));
  // Open for good: the levers still move, nothing else happens.
  both(c);
  EXPECT_THAT(net->sent, ElementsAre("tc_t3,0,1"));
  EXPECT_EQ(c->pull(0), 1.0f);
}

TEST_F(TeamCacheTest, SoloWithoutATeamDecidesAlone) {
  TeamCache* c = add();
  for (int i = 0; i < 80; ++i) both(c);
  EXPECT_TRUE(c->is_open);
  EXPECT_THAT(net->sent, ElementsAre("tc_t3"));  // no team: no opener slots
  EXPECT_THAT(s.hud->take(), IsEmpty()) << "two climbers at once: nobody was asked for a second";
}

TEST_F(TeamCacheTest, OneClimberOnBothLeversNeverOpensAndIsAskedOncePerApproach) {
  TeamCache* c = add();
  for (int i = 0; i < 200; ++i) {
    hang(c, 0, *a);
    hang(c, 1, *a);
    s.ticks(1);
  }
  EXPECT_FALSE(c->is_open);
  EXPECT_EQ(c->progress, 0.0f);
  EXPECT_THAT(s.hud->take(), ElementsAre("Нужен второй — на другой рычаг тайника!|2.4"));
  // Both levers free, then a new approach: asked again.
  s.ticks(1);
  hang(c, 0, *a);
  s.ticks(1);
  EXPECT_THAT(s.hud->take(), ElementsAre("Нужен второй — на другой рычаг тайника!|2.4"));
}

TEST_F(TeamCacheTest, TheQuestionShowsOnlyForALocalClimber) {
  TeamCache* c = add();
  hang(c, 1, *b);  // b is not the primary climber and has no local root
  s.ticks(1);
  EXPECT_THAT(s.hud->take(), IsEmpty());
}

TEST_F(TeamCacheTest, PullTargetsAndLamps) {
  TeamCache* c = add();
  hang(c, 0, *a, 0.5f);  // one hand on the lever: half a weight
  hang(c, 1, *b, 0.15f);
  for (int i = 0; i < 30; ++i) {
    hang(c, 0, *a, 0.5f);
    hang(c, 1, *b, 0.15f);
    s.ticks(1);
  }
  EXPECT_NEAR(c->pull(0), 0.3f, 1e-5f);
  EXPECT_NEAR(c->pull(1), 0.3f, 1e-5f);
  EXPECT_FALSE(c->lever_held(0));
  EXPECT_EQ(c->lamp_color(0), TeamCache::LAMP_OFF);
  EXPECT_EQ(c->progress, 0.0f);
  // Full weight: pulled all the way within a third of a second, the lamp lit over-bright.
  for (int i = 0; i < 20; ++i) both(c);
  EXPECT_EQ(c->pull(0), 1.0f);
  EXPECT_TRUE(c->lever_held(0));
  EXPECT_GT(c->lamp_color(0).r, 1.0f);
  // The handle sank from 0.85 m to 1.2 m below the hinge (at 2.2 m).
  EXPECT_NEAR(c->lever_hold(0)->global_position().y, 1.0f, 1e-4f);
}

TEST_F(TeamCacheTest, ProgressDrainsTwiceAsFastAndResumes) {
  TeamCache* c = add();
  for (int i = 0; i < 55; ++i) both(c);  // 54 ticks counted: 0.9 s
  EXPECT_NEAR(c->progress, 0.9f, 0.02f);
  s.ticks(1);                            // let go
  for (int i = 0; i < 12; ++i) s.ticks(1);  // 0.2 s more
  EXPECT_NEAR(c->progress, 0.9f - 2.0f * 13.0f / 60.0f, 0.02f);
  const float left = c->progress;
  both(c);  // this tick still sees no loads (one tick late)
  both(c);
  EXPECT_GT(c->progress, left - 0.04f);
  EXPECT_FALSE(c->is_open);
}

TEST_F(TeamCacheTest, AClientFillsButWaitsForTheHost) {
  TeamCache* c = add();
  auto* team = s.tree.root()->add_child(std::make_unique<FakeClimbingTeam>());
  team->authority = false;
  for (int i = 0; i < 120; ++i) both(c);
  EXPECT_FALSE(c->is_open);
  EXPECT_GT(c->progress, TeamCache::HOLD_NEED);
  EXPECT_THAT(net->sent, IsEmpty());
  // The host's state: its progress while closed, then open.
  c->net_apply(std::vector<float>{0.0f, 0.6f});
  EXPECT_FLOAT_EQ(c->progress, 0.6f);
  EXPECT_EQ(c->label()->text, "ДЕРЖИТЕ!\n●●●○○○");
  c->net_apply(std::vector<float>{1.0f, 1.2f});
  EXPECT_TRUE(c->is_open);
  EXPECT_TRUE(c->chest()->is_open());
  // The broadcast that comes after is ignored; no credit or message on the client.
  c->open_remote(std::vector<int>{0, 1});
  EXPECT_THAT(credit->credits, IsEmpty());
  EXPECT_THAT(team->said, IsEmpty());
  c->net_apply(std::vector<float>{0.0f, 0.0f});
  EXPECT_TRUE(c->is_open);
  EXPECT_FLOAT_EQ(c->progress, TeamCache::HOLD_NEED);
}

TEST_F(TeamCacheTest, OpenRemoteOpensOnceAndHostileArraysAreIgnored) {
  TeamCache* c = add();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const std::vector<float>& bad : {std::vector<float>{}, std::vector<float>{1.0f}, std::vector<float>{nan, 0.5f},
                                        std::vector<float>{1.0f, nan}, std::vector<float>{nan, nan}}) {
    c->net_apply(bad);
    EXPECT_FALSE(c->is_open);
    EXPECT_EQ(c->progress, 0.0f);
  }
  c->net_apply(std::vector<float>{0.0f, 1.0e9f});
  EXPECT_LE(c->progress, TeamCache::HOLD_NEED);
  EXPECT_THAT(c->net_state(), ElementsAre(0.0f, c->progress));
  c->open_remote(std::vector<int>{2});
  EXPECT_TRUE(c->is_open);
  EXPECT_THAT(c->net_state(), ElementsAre(1.0f, TeamCache::HOLD_NEED));
  EXPECT_THAT(net->sent, IsEmpty());
  // A second client copy adopts the host's array.
  TeamCache* other = add();
  other->net_apply(c->net_state());
  EXPECT_TRUE(other->is_open);
  EXPECT_EQ(s.tree.nodes_in_group("team_caches").size(), 2u);
}

}  // namespace
}  // namespace tez::test
