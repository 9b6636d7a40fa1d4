// The balance board: its pendulum swing, the stops and their clank, the slippery tilt, the
// torque of loads in a turned frame, and its network state.
#include "world/mech/balance_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/phys_layers.h"
#include "engine/core/math_funcs.h"
#include "mech_fakes.h"
#include "sound_count.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;

class BalanceBoardTest : public ::testing::Test {
 protected:
  BalanceBoardTest() : sounds(scene.tree) {
    auto b = std::make_unique<BalanceBoard>();
    b->set_position(Vector3(3, 5, -1));
    board = scene.root()->add_child(std::move(b));
    climber = cheap_climber("C0");
  }

  // A load of that many climber weights at a point of the board's frame, for the next update.
  void load_local(const Vector3& p, float units = 1.0f) {
    board->hold()->add_load(board->to_global(p), board->global_transform().basis.xform(weight(units)), climber.get());
  }
  // Ticks until theta changes sign; the time of the crossing (interpolated inside the tick),
  // or -1 after limit seconds.
  double next_crossing(double& t, double limit = 10.0) {
    const double dt = scene.dt();
    for (double end = t + limit; t < end;) {
      const float before = board->theta;
      scene.ticks(1);
      t += dt;
      const float after = board->theta;
      if ((before > 0.0f) != (after > 0.0f)) return t - dt + dt * before / (before - after);
    }
    return -1.0;
  }

  PhysicsScene scene;
  SoundCount sounds;
  BalanceBoard* board = nullptr;
  std::unique_ptr<Climber> climber;
};

TEST_F(BalanceBoardTest, HoldIsASolidWrappingLipWithADynamicSurfaceAndTheHint) {
  Hold* h = board->hold();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, Hold::Kind::LIP);
  EXPECT_FLOAT_EQ(h->grip_multiplier, 0.8f);
  EXPECT_TRUE(h->solid);
  EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS | PhysLayers::ENVIRONMENT);
  EXPECT_TRUE(h->dynamic_surface);
  EXPECT_TRUE(h->wrap_grip);
  EXPECT_EQ(h->mech.get(), board);
  EXPECT_EQ(h->get_meta("hint").as_string(), "Доска кренится к руке — держись ближе к середине!");
  EXPECT_EQ(h->parent(), board->plank());
  EXPECT_NEAR(glm::distance(h->global_position(), Vector3(3, 4.05f, -1)), 0.0f, 1e-5f);
  EXPECT_EQ(h->surface, Hold::Surface::SOLID);
}

TEST(BalanceBoardPlanks, PlankCountFollowsTheLength) {
  for (auto [len, n] : std::vector<std::pair<float, int>>{{2.0f, 6}, {1.8f, 5}, {0.33f, 1}, {0.1f, 1}}) {
    BalanceBoard b;
    b.board_length = len;
    EXPECT_EQ(b.plank_count(), n) << len;
  }
}

TEST_F(BalanceBoardTest, UnloadedAtRestOrLoadedUnderThePivotItStaysLevel) {
  scene.ticks(120);
  EXPECT_EQ(board->theta, 0.0f);
  for (int i = 0; i < 120; ++i) {
    load_local(Vector3(0.0f, -0.95f, 0.1f), 2.0f);  // p.x = 0: no torque
    scene.ticks(1);
  }
  EXPECT_EQ(board->theta, 0.0f);
  EXPECT_EQ(board->omega, 0.0f);
}

TEST_F(BalanceBoardTest, TippedAndReleasedItSwingsBackWithTheDampedPendulumsTimes) {
  board->theta = 0.5f;
  double t = 0.0;
  const double first = next_crossing(t);
  EXPECT_NEAR(first, 0.82, 0.03);
  const double second = next_crossing(t);
  const double third = next_crossing(t);
  EXPECT_NEAR(third - first, 2.5, 0.08);  // one full period
  EXPECT_GT(second, first);
  // The second swing is smaller: it settles within a few seconds.
  while (t < 5.0) {
    scene.ticks(1);
    t += scene.dt();
  }
  EXPECT_LT(std::fabs(board->theta), 0.01f);
}

TEST_F(BalanceBoardTest, ALoadCountsAsAPointMassAndSlowsTheSwing) {
  board->theta = 0.3f;
  double t = 0.0;
  const double unloaded = next_crossing(t);
  PhysicsScene other;
  BalanceBoard* b = other.root()->add_child(std::make_unique<BalanceBoard>());
  b->theta = 0.3f;
  int ticks = 0;
  while (b->theta > 0.0f && ticks < 600) {
    b->hold()->add_load(Vector3(0.0f, -0.95f, 0.0f), weight(1.0f), climber.get());
    other.ticks(1);
    ++ticks;
  }
  // 55 kg at the plank adds 49.6 kg·m² to the plank's 27.2: about 1.7 times slower.
  EXPECT_GT(ticks * other.dt(), 1.4 * unloaded);
}

TEST_F(BalanceBoardTest, AClimberAtOneEndTipsThatEndOntoTheStopAndTheChainsClank) {
  int ticks = 0;
  while (board->theta > -board->max_tilt && ticks < 600) {
    load_local(Vector3(0.9f, -0.95f, 0.0f));
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_LT(ticks, 120);  // it falls onto the stop within two seconds
  EXPECT_FLOAT_EQ(board->theta, -0.62f);
  EXPECT_EQ(board->omega, 0.0f);
  EXPECT_EQ(sounds.count("chain"), 1);
  // Resting on the stop: no more clanks.
  for (int i = 0; i < 60; ++i) {
    load_local(Vector3(0.9f, -0.95f, 0.0f));
    scene.ticks(1);
  }
  EXPECT_FLOAT_EQ(board->theta, -0.62f);
  EXPECT_EQ(sounds.count("chain"), 1);
  // The +x end is the low one.
  EXPECT_LT(board->plank()->to_global(Vector3(1.0f, -0.95f, 0.0f)).y,
            board->plank()->to_global(Vector3(-1.0f, -0.95f, 0.0f)).y);
}

TEST_F(BalanceBoardTest, OnlyAFastArrivalAtTheStopClanks) {
  struct Case {
    float omega;
    int clanks;
  };
  for (const Case& c : std::vector<Case>{{-0.5f, 0}, {-0.75f, 0}, {-1.5f, 1}, {1.5f, 1}}) {
    SCOPED_TRACE(c.omega);
    const int before = sounds.count("chain");
    board->theta = std::copysign(0.615f, c.omega);
    board->omega = c.omega;
    scene.ticks(1);
    EXPECT_FLOAT_EQ(std::fabs(board->theta), 0.62f);
    EXPECT_EQ(board->omega, 0.0f);
    EXPECT_EQ(sounds.count("chain") - before, c.clanks);
  }
}

TEST_F(BalanceBoardTest, ItCreaksWhenSwingingFastAtMostEveryOnePointTwoSeconds) {
  board->theta = 0.6f;  // a full swing from near the stop: faster than 0.6 rad/s for a while
  const int before = sounds.count("creak");
  scene.ticks(30);
  EXPECT_EQ(sounds.count("creak") - before, 1);
  scene.ticks(40);  // 1.17 s since the first: still no second creak
  EXPECT_EQ(sounds.count("creak") - before, 1);
}

TEST_F(BalanceBoardTest, SurfaceTurnsSlipperyJustBeyondPointTwoRadians) {
  Hold* h = board->hold();
  struct Case {
    float theta;
    Hold::Surface surface;
    float slide;
  };
  const std::vector<Case> cases = {
      {0.0f, Hold::Surface::SOLID, -1.0f},    {0.2f, Hold::Surface::SOLID, -1.0f},
      {-0.2f, Hold::Surface::SOLID, -1.0f},   {0.2001f, Hold::Surface::SLIPPERY, 0.06009f},
      {-0.4f, Hold::Surface::SLIPPERY, 0.24f}, {0.62f, Hold::Surface::SLIPPERY, 0.438f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theta);
    board->theta = c.theta;
    board->update_surface();
    EXPECT_EQ(h->surface, c.surface);
    EXPECT_NEAR(h->slide_speed, c.slide, 1e-5f);
  }
  // What a gripping hand reads while it leans: drain 0.8 × 1.25, not a resting hold.
  board->theta = 0.5f;
  board->update_surface();
  const SurfaceInfo info = h->get_surface_info();
  EXPECT_EQ(info.surface, static_cast<int>(Hold::Surface::SLIPPERY));
  EXPECT_NEAR(info.drain, 1.0f, 1e-5f);
  EXPECT_NEAR(info.slide, 0.33f, 1e-5f);
  EXPECT_FALSE(info.rest);
}

TEST_F(BalanceBoardTest, LoadsAreTurnedIntoTheBoardsOwnFrame) {
  // A board turned to face +x: its own x axis runs along world -z.
  PhysicsScene s;
  auto b = std::make_unique<BalanceBoard>();
  b->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), static_cast<float>(eng::kPi) * 0.5f), Vector3(0, 4, 0)));
  BalanceBoard* turned = s.root()->add_child(std::move(b));
  const Vector3 end = turned->to_global(Vector3(0.9f, -0.95f, 0.0f));
  EXPECT_NEAR(end.z, -0.9f, 1e-5f);
  for (int i = 0; i < 10; ++i) {
    turned->hold()->add_load(end, weight(1.0f), climber.get());  // straight down in the world
    s.ticks(1);
  }
  EXPECT_LT(turned->theta, -0.02f);
  EXPECT_LT(turned->omega, 0.0f);
}

TEST_F(BalanceBoardTest, NetworkStateRoundTripsAndPosesTheClientAtOnce) {
  board->theta = -0.31f;
  board->omega = 0.7f;
  const std::vector<float> a = board->net_state();
  ASSERT_EQ(a.size(), 2u);
  PhysicsScene s;
  BalanceBoard* client = s.root()->add_child(std::make_unique<BalanceBoard>());
  client->net_apply(a);
  EXPECT_EQ(client->theta, -0.31f);
  EXPECT_EQ(client->omega, 0.7f);

  // [0.5, 0]: shown at 0.5 rad at once, slippery from the client's next update.
  const std::vector<float> tipped{0.5f, 0.0f};
  client->net_apply(tipped);
  EXPECT_NEAR(client->plank()->basis().xform(Vector3(1, 0, 0)).y, std::sin(0.5f), 1e-5f);
  EXPECT_EQ(client->hold()->surface, Hold::Surface::SOLID);
  s.ticks(1);
  EXPECT_EQ(client->hold()->surface, Hold::Surface::SLIPPERY);
}

TEST_F(BalanceBoardTest, HostileOrShortArraysChangeNothingAndRangesAreClamped) {
  board->theta = 0.1f;
  board->omega = 0.2f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const std::vector<float>& a : std::vector<std::vector<float>>{{}, {0.4f}, {nan, 0.0f}, {0.3f, inf}, {-inf, 1.0f}}) {
    board->net_apply(a);
    EXPECT_EQ(board->theta, 0.1f);
    EXPECT_EQ(board->omega, 0.2f);
  }
  board->net_apply(std::vector<float>{40.0f, -1e9f, 7.0f});  // longer is fine; values clamped
  EXPECT_FLOAT_EQ(board->theta, 0.62f);
  EXPECT_FLOAT_EQ(board->omega, -BalanceBoard::MAX_NET_OMEGA);
}

}  // namespace
}  // namespace tez::test
