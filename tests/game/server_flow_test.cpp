// The dedicated server inside a small main scene, stepped by hand: it opens its room on
// loopback at once and starts the climb, keeps its own climber out of the game, resets the world
// only after a finished group has left the room for 15 s, and opens the room again when its
// transport goes (or exits with 1 when it cannot).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "coop/coop_net.h"
#include "coop/coop_session.h"
#include "coop/drop_rope.h"
#include "coop/team.h"
#include "engine/net/net_transport.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/main_loop.h"
#include "tests/coop/coop_room_fixture.h"
#include "tests/game/flow_fixture.h"
#include "world/checkpoint.h"

namespace tez {
namespace {

constexpr const char* RESET_LINE = "ТЕЗ-0 сервер: бег завершён, мир сброшен — жду следующую группу";

class ServerFlowTest : public test::FlowFixture {
 public:
  void SetUp() override {
    FlowFixture::SetUp();
    loop = scene.tree.add_service(std::make_unique<eng::MainLoop>(scene.tree, eng::MainLoop::Options{.headless = true}));
    GameFlow::server_mode = true;
    GameFlow::server_ip_hint.clear();
    port = test::free_port();
    port_text = std::to_string(port);
    discovery_text = std::to_string(test::free_port());
    envs.push_back(std::make_unique<ScopedEnv>(GameFlow::ENV_PORT, port_text.c_str()));
    envs.push_back(std::make_unique<ScopedEnv>(GameFlow::ENV_DISCOVERY_PORT, discovery_text.c_str()));
    envs.push_back(std::make_unique<ScopedEnv>(GameFlow::ENV_BIND_IP, "127.0.0.1"));
    envs.push_back(std::make_unique<ScopedEnv>(GameFlow::ENV_BEACON_IP, "127.255.255.255"));
  }
  void TearDown() override {
    GameFlow::server_mode = false;
    GameFlow::server_ip_hint.clear();
    envs.clear();
    FlowFixture::TearDown();
  }

  // Builds the scene as the server does (no overlay) and returns what it printed.
  std::string start() {
    testing::internal::CaptureStdout();
    build(Options{.hud = false});
    return testing::internal::GetCapturedStdout();
  }
  CoopSession* session() const { return flow->coop(); }
  CoopNet* net() const { return session()->net.get(); }
  Team* team() const { return session()->team.get(); }

  // Frames of 1/60 s with their ticks; returns what they printed.
  std::string play(double seconds) {
    testing::internal::CaptureStdout();
    run(seconds);
    return testing::internal::GetCapturedStdout();
  }
  static eng::Dictionary entry(const std::string& name) {
    return eng::Dictionary{{"name", name}, {"kind", std::string(CoopSession::KIND_NET)}};
  }
  // Other rooms on every port of the range from `first`.
  static std::vector<std::unique_ptr<eng::NetTransport>> squat(int first) {
    std::vector<std::unique_ptr<eng::NetTransport>> out;
    for (int k = 0; k < CoopNet::PORT_TRIES; ++k)
      out.push_back(eng::NetTransport::host(std::uint16_t(first + 2 * k), 1, test::loopback_config()).transport);
    return out;
  }
  int drop_ropes_in_scene() const {
    int n = 0;
    std::vector<eng::Node*> todo{scene.root()};
    while (!todo.empty()) {
      eng::Node* node = todo.back();
      todo.pop_back();
      if (dynamic_cast<DropRope*>(node) && !node->is_queued_for_deletion()) ++n;
      for (const auto& child : node->children()) todo.push_back(child.get());
    }
    return n;
  }

  eng::MainLoop* loop = nullptr;
  int port = 0;
  std::string port_text;
  std::string discovery_text;
  std::vector<std::unique_ptr<ScopedEnv>> envs;
};

TEST_F(ServerFlowTest, StartOpensTheRoomStartsTheClimbAndPrintsItsLine) {
  struct Case {
    std::string hint;
  };
  for (const Case& c : std::vector<Case>{{""}, {"203.0.113.7"}}) {
    SCOPED_TRACE(c.hint);
    reset();
    GameFlow::server_ip_hint = c.hint;
    SaveGame::ensure();
    SaveGame::lit_camps = {"base", "t2"};
    const std::string out = start();
    ASSERT_NE(net(), nullptr);
    ASSERT_TRUE(net()->is_host());
    EXPECT_EQ(net()->port, port);
    const std::string code =
        CoopNet::ip_to_code(c.hint.empty() ? CoopNet::local_ip() : c.hint, net()->port);
    EXPECT_EQ(net()->code, code);
    EXPECT_EQ(out, eng::fmt("ТЕЗ-0 dedicated server: комната открыта, порт %d, код %s\n", port, code));
    EXPECT_EQ(session()->room_label, GameFlow::SERVER_ROOM);
    EXPECT_TRUE(session()->server_mode);
    EXPECT_TRUE(session()->in_game) << "the climb runs with nobody in it";
    ASSERT_NE(team(), nullptr);
    EXPECT_EQ(team()->count(), 0);
    EXPECT_EQ(session()->count(), 0);
    // A new climb: only the base camp burns.
    EXPECT_TRUE(SaveGame::climbing);
    EXPECT_FALSE(SaveGame::is_lit("t2"));
    EXPECT_TRUE(base->lit);
    EXPECT_FALSE(t2->lit);
    EXPECT_EQ(flow->mode, GameFlow::Mode::PLAY);
    EXPECT_EQ(flow->menu(), nullptr);
    EXPECT_EQ(flow->doll(), nullptr);
    EXPECT_EQ(flow->music(), nullptr);
    EXPECT_FALSE(OrbitCamera::pause_opens_menu);
    EXPECT_FALSE(player->is_visible());
    EXPECT_FALSE(player->use_local_input);
    EXPECT_FALSE(loop->is_quitting());

    // Pause and back do nothing without a menu; the run timer counts.
    press(eng::Key::ESCAPE);
    const double before = SaveGame::run_time;
    play(1.0);
    EXPECT_EQ(flow->mode, GameFlow::Mode::PLAY);
    EXPECT_GT(SaveGame::run_time, before + 0.9);
  }
}

TEST_F(ServerFlowTest, ProgressLivesInMemoryAndTheSaveFileIsNeverTouched) {
  data_dir.write(std::string(SaveGame::FILE_NAME), "[progress]\nsummits=7\nlit_camps=\"base,t2,t3\"\n");
  const std::string before = data_dir.read(std::string(SaveGame::FILE_NAME));
  start();
  EXPECT_FALSE(SaveGame::persist);
  EXPECT_EQ(SaveGame::summits, 0) << "the player's save was not read";
  play(31.0);  // past an autosave
  flow->quit_game();
  EXPECT_EQ(data_dir.read(std::string(SaveGame::FILE_NAME)), before);
}

TEST_F(ServerFlowTest, AnEmptyRoomAfterTheFinaleResetsTheWorldAfterFifteenSeconds) {
  start();
  Team* first = team();
  ASSERT_NE(first, nullptr);
  // A group climbed, lit a camp, left a drop rope and finished.
  t2->set_lit(true);
  SaveGame::lit_camps = {"base", "t2"};
  auto* rope = flow->parent()->add_child(std::make_unique<DropRope>("DropRope_t2"));
  rope->fire = eng::Handle<Campfire>(t2);
  rope->team = eng::Handle<Team>(first);
  rope->top = T2_FIRE;
  rope->path = {T2_FIRE, T2_FIRE - eng::Vector3(0.0f, 5.0f, 0.0f)};
  first->drop_ropes["t2"] = eng::Handle<DropRope>(rope);
  flow->summit_reached = true;
  first->finale_done = true;

  // Someone still in the room: no timer.
  session()->set_slot(0, entry("Аня"));
  EXPECT_EQ(play(20.0), "");
  EXPECT_EQ(flow->server_idle, -1.0);

  // Empty: 10 s pass, then a join cancels the timer.
  session()->remove_slot(0);
  EXPECT_EQ(play(10.0), "");
  EXPECT_NEAR(flow->server_idle, 10.0, 0.05);
  session()->set_slot(1, entry("Боря"));
  play(0.5);
  EXPECT_EQ(flow->server_idle, -1.0);

  // Leaving again starts the 15 s from zero: nothing at 14.5 s, the reset by 15.5 s.
  session()->remove_slot(1);
  EXPECT_EQ(play(14.5), "");
  EXPECT_TRUE(t2->lit) << "the world waits";
  EXPECT_EQ(team(), first);
  EXPECT_EQ(play(1.0), std::string(RESET_LINE) + "\n");
  EXPECT_EQ(flow->server_idle, -1.0);
  play(0.1);

  // The world as for a new group: camps, the save, the team, the ropes.
  EXPECT_FALSE(t2->lit);
  EXPECT_FALSE(SaveGame::is_lit("t2"));
  EXPECT_FALSE(flow->summit_reached);
  EXPECT_FALSE(flow->celebrating);
  EXPECT_TRUE(session()->in_game);
  ASSERT_NE(team(), nullptr);
  EXPECT_NE(team(), first);
  EXPECT_FALSE(team()->finale_done);
  EXPECT_EQ(session()->count(), 0);
  EXPECT_EQ(drop_ropes_in_scene(), 0);

  // The next group's run has no finale yet: the empty room waits for ever.
  EXPECT_EQ(play(20.0), "");
  EXPECT_EQ(flow->server_idle, -1.0);
}

TEST_F(ServerFlowTest, AGroupThatLeavesBeforeItsFinaleLeavesTheWorldAsItIs) {
  start();
  Team* first = team();
  t2->set_lit(true);
  session()->set_slot(0, entry("Аня"));
  play(1.0);
  session()->remove_slot(0);
  EXPECT_EQ(play(20.0), "");
  EXPECT_TRUE(t2->lit);
  EXPECT_EQ(team(), first);
}

TEST_F(ServerFlowTest, AClientJoinsTheRunningClimbAndTheWorldResetsOnceTheFinishedGroupLeft) {
  start();
  auto peer = std::make_unique<test::WirePeer>(net()->port);
  auto pump = [&](const std::function<bool()>& done, int max = 3000) {
    for (int i = 0; i < max; ++i) {
      scene.tree.tick();
      scene.tree.frame(1.0 / 60.0);
      if (peer) peer->poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  };
  ASSERT_TRUE(pump([&] { return peer->connected; }));
  ASSERT_TRUE(peer->hello("Аня"));
  ASSERT_TRUE(pump([&] { return peer->slot.has_value(); }));
  EXPECT_EQ(*peer->slot, 0) << "the server holds no place of its own";
  EXPECT_FALSE(peer->game.empty()) << "welcomed into the running climb";
  ASSERT_TRUE(pump([&] { return session()->climber_at(0) != nullptr; }));
  EXPECT_EQ(team()->count(), 1);

  Team* first = team();
  first->finale_done = true;
  t2->set_lit(true);
  peer->transport->disconnect_all();
  ASSERT_TRUE(pump([&] { return session()->count() == 0; }));
  peer.reset();
  testing::internal::CaptureStdout();
  const bool reset = pump([&] { return team() && team() != first; }, 60 * 16);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(RESET_LINE) + "\n");
  ASSERT_TRUE(reset);
  EXPECT_FALSE(t2->lit);
  EXPECT_TRUE(net()->is_host()) << "the room stays open";
}

TEST_F(ServerFlowTest, ADeadRoomOpensAgainAndAFailedReopenExitsWithOne) {
  start();
  session()->set_slot(0, entry("Аня"));
  // The transport goes, however it went.
  net()->close();
  const std::string out = play(0.1);
  EXPECT_EQ(out, "ТЕЗ-0 сервер: сеть завершилась (комната закрылась) — перезапуск комнаты\n");
  ASSERT_TRUE(net()->is_host());
  EXPECT_NE(net()->transport(), nullptr);
  EXPECT_EQ(net()->port, port);
  EXPECT_TRUE(session()->in_game);
  EXPECT_EQ(session()->count(), 0) << "the session started over";
  EXPECT_EQ(session()->room_label, GameFlow::SERVER_ROOM);
  EXPECT_FALSE(loop->is_quitting());

  // Every port of the range the room is opened on taken by others: the reopen fails.
  const int taken = test::free_port();
  const auto squatters = squat(taken);
  const std::string taken_text = std::to_string(taken);
  ScopedEnv moved(GameFlow::ENV_PORT, taken_text.c_str());
  net()->close();
  testing::internal::CaptureStderr();
  play(0.1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(eng::fmt("ТЕЗ-0 сервер: не удалось переоткрыть комнату — %d\n",
                              int(CoopNet::Error::CANT_CREATE))),
            std::string::npos)
      << err;
  EXPECT_TRUE(loop->is_quitting());
  EXPECT_EQ(loop->exit_code(), 1);
}

TEST_F(ServerFlowTest, AllPortsTakenAtStartWritesTheErrorAndExitsWithOne) {
  const auto squatters = squat(port);
  testing::internal::CaptureStderr();
  const std::string out = start();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find(eng::fmt("ТЕЗ-0 сервер: не удалось открыть комнату (порт занят?) — %d\n",
                              int(CoopNet::Error::CANT_CREATE))),
            std::string::npos)
      << err;
  EXPECT_TRUE(loop->is_quitting());
  EXPECT_EQ(loop->exit_code(), 1);
  EXPECT_EQ(play(0.5), "") << "nothing more is tried";
}

TEST_F(ServerFlowTest, TheHiddenClimberAtTheSpawnBlocksNoBodyAndReachesNoCheckpoint) {
  start();
  // A checkpoint round the spawn and a ball dropped through it.
  auto* gate = flow->parent()->add_child(std::make_unique<Checkpoint>("SpawnGate"));
  gate->checkpoint_name = "У лагеря";
  gate->set_position(GameFlow::BASE_SPAWN - eng::Vector3(0.0f, 1.0f, 0.0f));
  int arrivals = 0;
  climber->checkpoint_reached.connect([&arrivals](std::string) { ++arrivals; });
  auto* ball = flow->parent()->make_child<eng::RigidBody>("Ball");
  ball->make_child<eng::CollisionShape>("Shape", eng::Shape::sphere(0.3f));
  ball->set_position(GameFlow::BASE_SPAWN + eng::Vector3(0.0f, 3.0f, 0.0f));
  play(2.0);
  EXPECT_LT(ball->global_position().y, GameFlow::BASE_SPAWN.y - 1.5f) << "fell through the climber";
  EXPECT_EQ(arrivals, 0);
  EXPECT_NEAR(glm::distance(climber->global_position(), GameFlow::BASE_SPAWN), 0.0f, 0.01f) << "holds its place";
}

}  // namespace
}  // namespace tez
