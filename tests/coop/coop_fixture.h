// A co-op session in a real physics world: the primary player rig on a ground slab, campfires
// ("base" and a turned "t4"), a recording overlay, team and save listener (the camp tests'
// recorder), a game flow that hears a client's start, and a network layer that records what
// the session asks of it and opens or joins as told. Stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "coop/coop_net.h"
#include "coop/coop_session.h"
#include "coop/team.h"
#include "engine/core/format.h"
#include "game/i_coop_flow.h"
#include "player/climber.h"
#include "player/player_root.h"
#include "tests/world/camp_fixture.h"

namespace tez::test {

class FakeNet : public CoopNet {
 public:
  FakeNet() : CoopNet("FakeNet") {}
  Error host() override {
    log("host");
    return answer;
  }
  Error join(std::string_view text) override {
    log(eng::fmt("join %s", text));
    return answer;
  }
  Error join_address(std::string_view ip, int port) override {
    log(eng::fmt("join %s:%d", ip, port));
    return answer;
  }
  void close() override { log("close"); }
  void broadcast_roster() override { log("roster"); }
  void send_outfit(const eng::Dictionary& outfit) override { log("outfit " + outfit.value("hat").as_string()); }
  void send_start() override { log("start"); }
  void hook_climber(Climber* climber) override { log(eng::fmt("hook %d", climber ? climber->team_slot : -9)); }
  void on_game_started(const eng::Dictionary& info) override { log(eng::fmt("reset %d", int(info.size()))); }
  std::int64_t mech_hash() const override { return 4242; }

  void log(const std::string& line) { calls.push_back(line); }
  int seen(const std::string& line) const { return int(std::count(calls.begin(), calls.end(), line)); }

  Error answer = Error::OK;
  std::vector<std::string> calls;
};

class FlowStub : public eng::Node, public ICoopFlow {
 public:
  FlowStub() : eng::Node("Game") {}
  void coop_client_started() override { ++client_starts; }
  int client_starts = 0;
};

class CoopFixture : public CampFixture {
 public:
  // The turned camp's facing, and where its fire stands.
  static constexpr float T4_YAW = 1.1f;
  static constexpr eng::Vector3 T4_AT{12.0f, 0.0f, -6.0f};

  void SetUp() override {
    CampFixture::SetUp();
    HoldWall::rock(scene.root(), eng::Vector3(0.0f, -0.5f, 0.0f), eng::Vector3(80.0f, 1.0f, 80.0f));
    base = add_fire("base", eng::Vector3(0.0f, 0.0f, 16.0f), true, true);
    t4 = add_fire("t4", T4_AT, true);
    t4->spawn_yaw = T4_YAW;
    spawn(base->spawn_point, 1.0f);
    flow = scene.root()->add_child(std::make_unique<FlowStub>());
    net = flow->add_child(std::make_unique<FakeNet>());
    session = make_session();
  }

  // A session set up as the game flow does, with the recording network layer.
  CoopSession* make_session() {
    auto made = std::make_unique<CoopSession>();
    made->setup(scene.root(), root, flow);
    made->net = eng::Handle<CoopNet>(net);
    CoopSession* s = scene.root()->add_child(std::move(made));
    s->changed.connect([this] { ++changes; });
    s->started.connect([this] { ++starts; });
    return s;
  }

  static eng::Dictionary entry(const std::string& name, const std::string& kind = "net",
                               const eng::Dictionary& outfit = {}) {
    return eng::Dictionary{{"name", name}, {"outfit", outfit}, {"kind", kind}};
  }

  // A host with the own player and three clients, its climb started at the camp given.
  void host_climb(const std::string& camp = "base", std::string_view mode = "coop") {
    ASSERT_EQ(session->begin_host(), CoopNet::Error::OK);
    for (int slot = 1; slot < CoopSession::MAX; ++slot) session->set_slot(slot, entry(eng::fmt("Друг %d", slot)));
    session->start_camp = camp;
    session->game_mode = std::string(mode);
    session->start_game();
    // Warps land at the climbers' next step.
    scene.ticks(1);
  }

  // The climbers' names under the scene's root, as the tree shows them.
  std::vector<std::string> spawned_names() const {
    std::vector<std::string> out;
    for (const auto& child : scene.root()->children())
      if (child->name().rfind("Coop", 0) == 0 && dynamic_cast<PlayerRoot*>(child.get())) out.push_back(child->name());
    return out;
  }

  Campfire* base = nullptr;
  Campfire* t4 = nullptr;
  FlowStub* flow = nullptr;
  FakeNet* net = nullptr;
  CoopSession* session = nullptr;
  int changes = 0;
  int starts = 0;
};

}  // namespace tez::test
