// The game flow and its co-op session: made at set-up in a real run (and only there), given the
// main scene, the own player and the flow, and ended when the title menu opens.
#include <gtest/gtest.h>

#include "coop/coop_session.h"
#include "coop/team.h"
#include "tests/game/flow_fixture.h"

namespace tez {
namespace {

class GameFlowCoopTest : public test::FlowFixture {};

TEST_F(GameFlowCoopTest, ARealRunMakesTheSessionAtSetUp) {
  build();
  CoopSession* session = flow->coop();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->name(), "Coop");
  EXPECT_EQ(session->parent(), flow);
  EXPECT_EQ(CoopSession::get_active(), session);
  EXPECT_EQ(session->main.get(), flow->parent());
  EXPECT_EQ(session->primary.get(), player);
  EXPECT_EQ(session->flow.get(), flow);
  EXPECT_EQ(session->process_mode(), eng::Node::ProcessMode::ALWAYS);
  EXPECT_EQ(session->changed.connection_count(), 1u) << "the lobby follows the roster";
  EXPECT_EQ(session->kind, CoopSession::Kind::SOLO);

  // The title menu ends a co-op session and leaves solo play.
  to_play();
  session->begin_local();
  session->start_game();
  EXPECT_NE(session->team.get(), nullptr);
  flow->open_main_menu();
  EXPECT_FALSE(session->is_active());
  EXPECT_EQ(session->team.get(), nullptr);
  EXPECT_EQ(climber->team_slot, -1);

  reset();
  build(Options{.real_run = false});
  EXPECT_EQ(flow->coop(), nullptr) << "no co-op outside the game itself";
  EXPECT_EQ(CoopSession::get_active(), nullptr);
}

}  // namespace
}  // namespace tez
