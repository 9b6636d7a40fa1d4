// The game flow at a co-op finale: the summit celebration with six fireworks round the summit
// and the team overlay's cards; "Новая гонка", which brings everyone back to the base camp for a
// new countdown, on a host or in local play only; and no camp travel while a race runs.
#include <gtest/gtest.h>

#include <cmath>

#include "coop/coop_session.h"
#include "coop/team.h"
#include "tests/game/flow_fixture.h"
#include "ui/i_team_hud.h"
#include "world/level_builder.h"

namespace tez {
namespace {

class TeamHudRecorder : public eng::Node, public ITeamHud {
 public:
  TeamHudRecorder() : eng::Node("TeamHudRecorder") { add_to_group(ITeamHud::GROUP); }
  void show_finale(const TeamSummary& s) override {
    open = true;
    shown.push_back(s.mode);
  }
  void hide_finale() override {
    open = false;
    ++hidden;
  }
  bool is_finale_open() const override { return open; }
  bool is_over_ui(const eng::Vector2&) const override { return open; }
  bool open = false;
  std::vector<std::string> shown;
  int hidden = 0;
};

class GameFlowTeamFinaleTest : public test::FlowFixture {
 public:
  // In play with a local co-op climb running, and a team overlay that records.
  void coop_climb() {
    build();
    to_play();
    team_hud = flow->parent()->make_child<TeamHudRecorder>();
    session = flow->coop();
    ASSERT_NE(session, nullptr);
    session->begin_local();
    session->start_game();
    ASSERT_NE(session->team.get(), nullptr);
  }

  TeamHudRecorder* team_hud = nullptr;
  CoopSession* session = nullptr;
};

TEST_F(GameFlowTeamFinaleTest, TheFinaleCelebratesWithSixFireworksRoundTheSummit) {
  coop_climb();
  Juice* juice = Juice::of(flow);
  ASSERT_NE(juice, nullptr);
  const std::size_t before = juice->rockets().size();
  TeamSummary summary;
  summary.mode = "race";
  flow->team_finale(summary);

  EXPECT_TRUE(flow->celebrating);
  EXPECT_EQ(team_hud->shown, std::vector<std::string>{"race"});
  const auto& rockets = juice->rockets();
  ASSERT_EQ(rockets.size(), before + 6);
  // No world here: the summit centre is the observatory's height over the mountain's axis.
  const eng::Vector3 centre = LevelBuilder::MOUNTAIN_CENTER + eng::Vector3(0.0f, 162.0f, 0.0f);
  for (std::size_t i = 0; i < 6; ++i) {
    const Juice::Rocket& r = rockets[before + i];
    const float a = float(i) * float(M_PI) / 3.0f;
    const eng::Vector3 want = centre + eng::Vector3(6.0f * std::sin(a), 1.0f, 6.0f * std::cos(a));
    EXPECT_NEAR(glm::length(r.position - want), 0.0f, 1e-3f) << "rocket " << i;
    // Its apex above the start: v t - 4.9 t² at the end of its fuse.
    const float apex = r.velocity.y * r.fuse - 4.9f * r.fuse * r.fuse;
    EXPECT_GE(apex, 12.0f - 1e-3f) << "rocket " << i;
    EXPECT_LE(apex, 18.0f + 1e-3f) << "rocket " << i;
  }
}

TEST_F(GameFlowTeamFinaleTest, ANewRaceStartsFromTheBaseCampOnTheHostOrOneScreen) {
  coop_climb();
  Team* team = session->team.get();
  team->start_race();
  team->race_phase = Team::DONE;
  team->finale_done = true;
  flow->team_finale(TeamSummary{});
  climber->warp_to(T3_FIRE + eng::Vector3(0.0f, 1.0f, 2.0f), 0.0f, "t3");

  // A client asks nothing of its host here: the button is not even shown there.
  session->kind = CoopSession::Kind::CLIENT;
  flow->restart_race();
  EXPECT_EQ(team->race_phase, Team::DONE);
  EXPECT_EQ(team_hud->hidden, 0);
  EXPECT_TRUE(flow->celebrating);

  session->kind = CoopSession::Kind::LOCAL;
  flow->restart_race();
  EXPECT_EQ(team->race_phase, Team::COUNTDOWN);
  EXPECT_DOUBLE_EQ(team->race_time, Team::COUNTDOWN_TIME);
  EXPECT_FALSE(team->finale_done);
  EXPECT_EQ(team_hud->hidden, 1);
  EXPECT_FALSE(team_hud->open);
  EXPECT_FALSE(flow->celebrating);
  const CoopSession::Spot spot = CoopSession::spawn_spot(base, 0);
  EXPECT_LT(glm::length(climber->camp_position - spot.position), 1e-3f) << "back at the base camp";
  EXPECT_EQ(climber->camp_title, base->title);

  // Outside a running game nothing happens.
  session->in_game = false;
  team->race_phase = Team::RUN;
  flow->restart_race();
  EXPECT_EQ(team->race_phase, Team::RUN);
  EXPECT_EQ(team_hud->hidden, 1);
}

TEST_F(GameFlowTeamFinaleTest, NoCampTravelDuringARace) {
  coop_climb();
  SaveGame::light_camp("t2");
  Team* team = session->team.get();
  team->start_race();
  team->race_phase = Team::RUN;
  flow->open_pause_menu("camps");
  ASSERT_EQ(flow->mode, GameFlow::Mode::PAUSED);
  const std::string camp = climber->camp_title;
  hud->lines.clear();

  flow->travel_to("t2");
  EXPECT_EQ(flow->mode, GameFlow::Mode::PLAY) << "back in the race at once, no fade";
  EXPECT_EQ(hud->lines, std::vector<std::string>{eng::fmt("toast %s|3.0", GameFlow::RACE_TOAST)});
  run(1.2);
  EXPECT_EQ(climber->camp_title, camp) << "nobody moved";

  // Once the race is over the camps are open again.
  team->race_phase = Team::DONE;
  flow->travel_to("t2");
  run(1.2);
  EXPECT_EQ(climber->camp_title, t2->title);
}

}  // namespace
}  // namespace tez
