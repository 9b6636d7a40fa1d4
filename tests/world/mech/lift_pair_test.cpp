// The lift pair: weight balance, dead band and speeds, ratchet, empty return, chain hoist,
// end stops, geometry metadata and the network state.
#include "world/mech/lift_pair.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/phys_layers.h"
#include "mech_fakes.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;

eng::Vector3 kg(float mass) { return eng::Vector3(0.0f, -mass * 9.8f, 0.0f); }

class LiftPairTest : public ::testing::Test {
 protected:
  LiftPairTest() {
    for (int i = 0; i < 3; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
  }
  LiftPair* add(std::function<void(LiftPair&)> setup) {
    auto l = std::make_unique<LiftPair>();
    setup(*l);
    lift = scene.root()->add_child(std::move(l));
    return lift;
  }
  // Climber i reports mass kg on car `car` (the floor body) before the next tick.
  void stand(int i, int car, float mass = 55.0f) {
    lift->car(car)->add_load(lift->car(car)->global_position(), kg(mass), climbers[static_cast<std::size_t>(i)].get());
  }
  // Makes climber i a would-be hoister of car `car`: standing in it, right hand on its chain.
  void ready_hoister(int i, int car, bool pull) {
    Climber* c = climbers[static_cast<std::size_t>(i)].get();
    c->grounded = true;
    c->ground_body = eng::Handle<eng::CollisionObject>(lift->car(car));
    c->hands[1].phase = HandGrip::GRIPPED;
    c->hands[1].body = eng::Handle<eng::Node3D>(lift->chain(car));
    c->last_input.pull = pull;
  }
  void hoist_tick(int i, int car) {
    stand(i, car);
    Climber* c = climbers[static_cast<std::size_t>(i)].get();
    lift->chain(car)->add_load(lift->chain(car)->global_position(), kg(55.0f * 0.15f), c);
  }
  // Runs ticks for seconds, calling load before each.
  void run(double seconds, const std::function<void()>& load = {}) {
    const int n = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) {
      if (load) load();
      scene.ticks(1);
    }
  }

  PhysicsScene scene;
  LiftPair* lift = nullptr;
  std::vector<std::unique_ptr<Climber>> climbers;
};

TEST_F(LiftPairTest, CounterweightDefaultsEmptyStaysAndOneClimberSinksAtFullSpeed) {
  add([](LiftPair& l) { l.start_s = 3.0f; });
  run(1.0);
  EXPECT_FLOAT_EQ(lift->s, 3.0f);  // net 0 lies in the dead band
  EXPECT_FLOAT_EQ(lift->vs, 0.0f);
  // 55 kg: net -55 kg, full speed down after 1.2 / 2.6 s of acceleration.
  stand(0, 0);
  scene.ticks(1);
  EXPECT_NEAR(lift->vs, -2.6f / 60.0f, 1e-5f);
  run(0.5, [&] { stand(0, 0); });
  EXPECT_NEAR(lift->vs, -1.2f, 1e-5f);
  run(3.0, [&] { stand(0, 0); });
  EXPECT_FLOAT_EQ(lift->s, 0.0f);
  EXPECT_FLOAT_EQ(lift->vs, 0.0f);
  EXPECT_NEAR(lift->load_kg()[0], 55.0f, 1e-3f);
}

struct SpeedCase {
  const char* what;
  std::function<void(LiftPair&)> setup;
  float load_kg;  // on car 0, every tick
  float speed;    // expected steady vs
};

TEST_F(LiftPairTest, SteadySpeedsByBalance) {
  const std::vector<SpeedCase> cases = {
      {"sinker empty drifts up", [](LiftPair& l) {
         l.style = "sinker"; l.car_mass = 30; l.cw_mass = 45; l.speed_up = 0.6f; l.speed_down = 1.1f; l.start_s = 0; },
       0.0f, 0.225f},
      {"sinker under a climber", [](LiftPair& l) {
         l.style = "sinker"; l.car_mass = 30; l.cw_mass = 45; l.speed_up = 0.6f; l.speed_down = 1.1f; l.start_s = 6; },
       55.0f, -1.1f},
      {"a 4 kg imbalance is in the dead band", [](LiftPair& l) { l.cw_mass = 64; l.start_s = 3; }, 0.0f, 0.0f},
      {"6 kg up at the least share", [](LiftPair& l) { l.cw_mass = 66; l.start_s = 0; }, 0.0f, 0.7f * 0.35f},
      {"20 kg up at half", [](LiftPair& l) { l.cw_mass = 80; l.start_s = 0; }, 0.0f, 0.35f},
      {"a hand below 15 kg still enters the balance", [](LiftPair& l) { l.cw_mass = 60; l.start_s = 6; l.ratchet = true; },
       10.0f, -1.2f * 0.35f},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene s;
    auto l = std::make_unique<LiftPair>();
    c.setup(*l);
    LiftPair* lp = s.root()->add_child(std::move(l));
    for (int i = 0; i < 60; ++i) {
      if (c.load_kg > 0.0f) lp->car(0)->add_load(Vector3(0.0f), kg(c.load_kg), climbers[0].get());
      s.ticks(1);
    }
    EXPECT_NEAR(lp->vs, c.speed, 1e-4f);
  }
}

TEST_F(LiftPairTest, RatchetHoldsARiderHoistLiftsToTheTopAndTheEmptyCarReturnsDown) {
  add([](LiftPair& l) {
    l.ratchet = true;
    l.return_empty = true;
    l.cw_mass = 50.0f;
    l.start_s = 4.0f;
  });
  // Empty: net -10 kg would sink it, but the return holds it for 2.5 s, then drives it down.
  run(2.4);
  EXPECT_FLOAT_EQ(lift->s, 4.0f);
  run(1.1);
  EXPECT_NEAR(lift->vs, -0.9f, 1e-4f);
  // A rider stops it within |vs| / 9 s, and it stays.
  const float moving = std::abs(lift->vs);
  int ticks = 0;
  while (lift->vs != 0.0f && ticks < 60) {
    stand(0, 0);
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_LE(ticks * scene.dt(), moving / 9.0f + 1.5 / 60.0);
  const float held = lift->s;
  run(3.0, [&] { stand(0, 0); });
  EXPECT_FLOAT_EQ(lift->s, held);
  EXPECT_FLOAT_EQ(lift->empty_time(), 0.0f);
  // Holding the chain with pull: up at 1.0 m/s to the top, with ratchet clicks.
  ready_hoister(0, 0, true);
  run(0.5, [&] { hoist_tick(0, 0); });
  EXPECT_EQ(lift->hoisted_car(), 0);
  EXPECT_NEAR(lift->vs, 1.0f, 1e-4f);
  EXPECT_NEAR(lift->load_kg()[0], 55.0f * 1.15f, 1e-2f);  // the floor and the hand share both count
  run(6.0, [&] { hoist_tick(0, 0); });
  EXPECT_FLOAT_EQ(lift->s, 6.0f);
  EXPECT_FLOAT_EQ(lift->vs, 0.0f);  // the end stop: vt 0
  // Stays there while occupied.
  ready_hoister(0, 0, false);
  run(3.0, [&] { stand(0, 0); });
  EXPECT_FLOAT_EQ(lift->s, 6.0f);
  // 2.5 s after the rider leaves it descends at 0.9 m/s.
  run(2.4);
  EXPECT_FLOAT_EQ(lift->s, 6.0f);
  run(1.1);
  EXPECT_NEAR(lift->vs, -0.9f, 1e-4f);
}

TEST_F(LiftPairTest, TwinRatchetHoistInCarOneAndTheReturnToRest) {
  add([](LiftPair& l) {
    l.mode = LiftPair::TWIN;
    l.ratchet = true;
    l.return_empty = true;
    l.rest_s = 6.0f;
    l.start_s = 6.0f;
    l.hoist_mask = 2;
  });
  ASSERT_EQ(lift->car_count(), 2);
  EXPECT_EQ(lift->chain(0), nullptr);
  ASSERT_NE(lift->chain(1), nullptr);
  EXPECT_FALSE(lift->car(0)->has_meta("hoist_car"));
  EXPECT_TRUE(lift->car(1)->get_meta("hoist_car").as_bool());
  EXPECT_EQ(lift->car(0)->get_meta("hint").as_string(), LiftPair::HINT_TWIN);
  // Car 1 hoisted: it rises at 1.0 m/s while car 0 sinks as much.
  ready_hoister(0, 1, true);
  run(3.0, [&] { hoist_tick(0, 1); });
  EXPECT_EQ(lift->hoisted_car(), 1);
  EXPECT_NEAR(lift->vs, -1.0f, 1e-4f);
  EXPECT_NEAR(lift->car(1)->global_position().y, 6.0f - lift->s, 1e-5f);
  // Occupied without pull: locked.
  ready_hoister(0, 1, false);
  run(0.5, [&] { stand(0, 1); });
  const float held = lift->s;
  run(2.0, [&] { stand(0, 1, 55.0f); stand(1, 0, 90.0f); });
  EXPECT_FLOAT_EQ(lift->s, held);
  // Both empty: 2.5 s, then back toward rest_s at 0.525 m/s.
  run(2.4);
  EXPECT_FLOAT_EQ(lift->s, held);
  run(1.1);
  EXPECT_NEAR(lift->vs, 0.525f, 1e-4f);
  run(10.0);
  EXPECT_NEAR(lift->s, 6.0f, 0.02f);
}

TEST_F(LiftPairTest, TwinWithoutRatchetTheHeavierSideSinks) {
  add([](LiftPair& l) { l.mode = LiftPair::TWIN; l.start_s = 3.0f; });
  run(1.0, [&] { stand(0, 0, 55.0f); stand(1, 1, 58.0f); });
  EXPECT_FLOAT_EQ(lift->s, 3.0f);  // within 5 kg
  run(1.0, [&] { stand(0, 1, 55.0f); });
  EXPECT_NEAR(lift->vs, 0.7f, 1e-4f);  // car 1 sinks, car 0 rises
  run(1.0, [&] { stand(0, 0, 55.0f); stand(1, 0, 55.0f); });
  EXPECT_NEAR(lift->vs, -1.2f, 1e-4f);
}

TEST_F(LiftPairTest, NoHoistWithoutStandingInTheCarOrWithoutPullOrPastTheEndStop) {
  add([](LiftPair& l) { l.start_s = 3.0f; l.cw_mass = 115.0f; });  // balanced with a rider
  // On the chain and pulling, but standing elsewhere.
  ready_hoister(0, 0, true);
  climbers[0]->ground_body = nullptr;
  run(0.5, [&] { hoist_tick(0, 0); });
  EXPECT_EQ(lift->hoisted_car(), -1);
  // Standing in it without pull.
  ready_hoister(0, 0, false);
  run(0.5, [&] { hoist_tick(0, 0); });
  EXPECT_EQ(lift->hoisted_car(), -1);
  // hoist off: the chain does nothing.
  ready_hoister(0, 0, true);
  lift->hoist = false;
  run(0.5, [&] { hoist_tick(0, 0); });
  EXPECT_EQ(lift->hoisted_car(), -1);
  lift->hoist = true;
  run(6.0, [&] { hoist_tick(0, 0); });
  EXPECT_EQ(lift->hoisted_car(), 0);
  EXPECT_FLOAT_EQ(lift->s, 6.0f);
  EXPECT_FLOAT_EQ(lift->vs, 0.0f);
}

TEST_F(LiftPairTest, SinkerLipsAndMetadata) {
  add([](LiftPair& l) { l.style = "sinker"; l.car_size = eng::Vector2(1.4f, 1.2f); });
  EXPECT_EQ(lift->chain(0), nullptr);  // a sinker never has a chain
  const std::vector<Hold*> lips = lift->lips(0);
  ASSERT_EQ(lips.size(), 3u);
  for (Hold* h : lips) {
    EXPECT_EQ(h->kind, Hold::Kind::LIP);
    EXPECT_FALSE(h->solid);
    EXPECT_EQ(h->mech_tag, 0);
    EXPECT_EQ(h->get_meta("hint").as_string(), LiftPair::HINT_SINKER_LIP);
  }
  EXPECT_EQ(lift->car(0)->get_meta("hint").as_string(), LiftPair::HINT_SINKER_CAR);
  EXPECT_EQ(lift->car(0)->collision_layer(), PhysLayers::MECHANISMS);
  // A climber hanging from a lip loads car 0.
  lips[0]->add_load(lips[0]->global_position(), kg(55.0f), climbers[0].get());
  scene.ticks(1);
  EXPECT_NEAR(lift->load_kg()[0], 55.0f, 1e-3f);
  EXPECT_NEAR(lift->top_y(), 6.0f + 2.6f, 1e-6f);
}

TEST_F(LiftPairTest, PulleyPointsBeforeAndAfterBuildingAndTheChainCar) {
  LiftPair before;
  before.style = "cage";
  before.bottom_a = Vector3(1, 0, 2);
  const auto early = before.pulley_points();
  add([](LiftPair& l) { l.style = "cage"; l.bottom_a = Vector3(1, 0, 2); l.start_s = 2.0f; });
  const auto late = lift->pulley_points();
  EXPECT_EQ(early[0], late[0]);
  EXPECT_EQ(early[1], late[1]);
  EXPECT_NEAR(late[0].y, 6.0f + 2.35f + 0.55f, 1e-5f);
  EXPECT_NEAR(late[1].x, 1.2f, 1e-6f);
  ASSERT_NE(lift->chain(0), nullptr);
  EXPECT_TRUE(lift->car(0)->get_meta("hoist_car").as_bool());
  EXPECT_EQ(lift->car(0)->get_meta("hint").as_string(), LiftPair::HINT_HOIST_CAR);
  EXPECT_EQ(lift->chain(0)->get_meta("hint").as_string(), LiftPair::HINT_CHAIN);
  EXPECT_EQ(lift->chain(0)->mech_tag, 0);
  EXPECT_NEAR(glm::distance(lift->car(0)->global_position(), Vector3(1, 2, 2)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(lift->counterweight()->position(), Vector3(1.2f, 4.0f, -0.4f)), 0.0f, 1e-5f);
}

TEST_F(LiftPairTest, NetApplyTakesTheHostStateAndPlacesAtOnceAndIgnoresBadArrays) {
  add([](LiftPair& l) { l.mode = LiftPair::TWIN; l.start_s = 1.0f; });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> ignored = {{}, {2.0f, 0.1f}, {nan, 0.0f, 0.0f}, {2.0f, INFINITY, 0.0f}};
  for (const auto& a : ignored) {
    lift->net_apply(a);
    EXPECT_FLOAT_EQ(lift->s, 1.0f);
  }
  lift->net_apply(std::vector<float>{4.5f, -0.3f, 1.25f, 99.0f});
  EXPECT_FLOAT_EQ(lift->s, 4.5f);
  EXPECT_FLOAT_EQ(lift->vs, -0.3f);
  EXPECT_FLOAT_EQ(lift->empty_time(), 1.25f);
  EXPECT_NEAR(lift->car(0)->global_position().y, 4.5f, 1e-5f);
  EXPECT_NEAR(lift->car(1)->global_position().y, 1.5f, 1e-5f);
  EXPECT_EQ(lift->net_state(), (std::vector<float>{4.5f, -0.3f, 1.25f}));
  // Out of range: s clamped to the travel, a hostile speed and timer clamped.
  lift->net_apply(std::vector<float>{50.0f, -1e9f, -5.0f});
  EXPECT_FLOAT_EQ(lift->s, 6.0f);
  EXPECT_GE(lift->vs, -1.2f);
  EXPECT_FLOAT_EQ(lift->empty_time(), 0.0f);
}

}  // namespace
}  // namespace tez::test
