// The zip trolley: start by hanging riders, the run with its braking curve, the drop and the
// empty return, rider_on and arrived, cable heights, degenerate legs and the network state.
#include "world/mech/zip_trolley.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/phys_layers.h"
#include "engine/core/log.h"
#include "mech_fakes.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives one trolley leg through a physics scene by hand: a test builds the leg with add, loads
// its hold with hang before a tick, and steps the scene until a phase is reached. The signal
// handlers write into announced and arrivals, so the tests can check who was announced and how
// often the leg arrived, not just the final state. The scene owns the leg and the HUD; the fixture
// keeps plain pointers to them and owns the climbers itself.
class ZipTrolleyTest : public ::testing::Test {
 protected:
  ZipTrolleyTest() {
    hud = scene.root()->add_child(std::make_unique<FakeHud>());
    for (int i = 0; i < 3; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
  }
  // The setup runs before the leg enters the tree, because entering is when the leg checks its end
  // points, as the degenerate legs show.
  ZipTrolley* add(const std::function<void(ZipTrolley&)>& setup = {}) {
    auto z = std::make_unique<ZipTrolley>();
    if (setup) setup(*z);
    leg = scene.root()->add_child(std::move(z));
    leg->rider_on.connect([this](Climber* c) { announced.push_back(c->name()); });
    leg->arrived.connect([this] { ++arrivals; });
    return leg;
  }
  // A load counts for one tick only, so a rider who keeps hanging must be hung again before every
  // tick.
  void hang(int i, float units = 1.0f) {
    leg->get_hold()->add_load(leg->handle_point(), weight(units), climbers[static_cast<std::size_t>(i)].get());
  }
  // Returns the seconds until the phase is reached: 0 if the leg is already in it, -1 on timeout.
  // Callers therefore check for >= 0 to prove that the phase came. Without a load callback nobody
  // hangs on during the wait.
  double until(ZipTrolley::Phase p, const std::function<void()>& load = {}, double limit = 30.0) {
    int n = 0;
    while (leg->phase != p && n < limit * 60) {
      if (load) load();
      scene.ticks(1);
      ++n;
    }
    return leg->phase == p ? n * scene.dt() : -1.0;
  }

  PhysicsScene scene;
  FakeHud* hud = nullptr;
  ZipTrolley* leg = nullptr;
  std::vector<std::unique_ptr<Climber>> climbers;
  std::vector<std::string> announced;
  int arrivals = 0;
};

TEST_F(ZipTrolleyTest, ADefaultRunBrakesToTheStopPointInAboutSevenPointFourSeconds) {
  add();
  // The default leg spans 40 m across and 7 m in height, so the cable is about 40.61 m long.
  EXPECT_NEAR(leg->length(), std::sqrt(40.0f * 40.0f + 49.0f), 1e-3f);
  EXPECT_FLOAT_EQ(leg->s, 0.6f);
  EXPECT_EQ(leg->get_hold()->collision_layer(), PhysLayers::HOLDS);
  const double start = until(ZipTrolley::RUN, [&] { hang(0); });
  // A start delay of 0.2 s is 12 ticks; the tolerance allows one and a half ticks either way.
  EXPECT_NEAR(start, 0.2, 1.5 / 60.0);
  EXPECT_THAT(announced, ElementsAre("C0"));
  EXPECT_THAT(hud->take(), ElementsAre("Канатка: держись обеими руками!|2.2"));
  // The run: top speed about 21.3 m after the start, braking from 7 m before the stop point.
  const float s0 = leg->s;
  float top_at = -1.0f;
  float brake_at = -1.0f;
  float last_v = 0.0f;
  float v_before_finish = 0.0f;
  int ticks = 0;
  while (leg->phase == ZipTrolley::RUN && ticks < 900) {
    hang(0);
    // Read before the tick, since the tick that ends the run already moves the leg on to DROP;
    // this keeps the last speed of the run itself.
    v_before_finish = leg->v;
    scene.ticks(1);
    ++ticks;
    if (top_at < 0.0f && leg->v >= 8.5f) top_at = leg->s - s0;
    // Braking is the first tick slower than the one before, looked for only once top speed has
    // been seen.
    if (top_at >= 0.0f && brake_at < 0.0f && leg->v < last_v) brake_at = leg->s;
    last_v = leg->v;
  }
  EXPECT_NEAR(ticks / 60.0, 7.37, 0.05);
  EXPECT_NEAR(top_at, 21.3f, 0.3f);
  EXPECT_NEAR(brake_at, leg->stop_point() - 7.0f, 0.2f);
  EXPECT_NEAR(v_before_finish, 1.5f, 0.15f);
  EXPECT_EQ(leg->phase, ZipTrolley::DROP);
  EXPECT_FLOAT_EQ(leg->s, leg->stop_point());
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(leg->get_hold()->collision_layer(), 0u);  // the riders drop
  EXPECT_THAT(leg->riders(), IsEmpty());
  // Coasts about 0.09 m, waits out 1.4 s, returns to park in about 3.6 s.
  const double drop = until(ZipTrolley::RETURN);
  EXPECT_NEAR(drop, 1.4, 1.5 / 60.0);
  EXPECT_NEAR(leg->s - leg->stop_point(), 0.09f, 0.02f);
  const double back = until(ZipTrolley::READY);
  // The way back is the stop point (0.7 m short of the end) plus the coast, less the park
  // position: 40.61 - 0.7 + 0.09 - 0.6 = 39.4 m, about 3.58 s at 11 m/s.
  EXPECT_NEAR(back, (leg->length() - 0.7f + 0.09f - 0.6f) / 11.0f, 2.0 / 60.0);
  EXPECT_FLOAT_EQ(leg->s, 0.6f);
  EXPECT_FLOAT_EQ(leg->v, 0.0f);
  EXPECT_EQ(leg->get_hold()->collision_layer(), PhysLayers::HOLDS);
  EXPECT_EQ(arrivals, 1);
}

TEST_F(ZipTrolleyTest, AccelerationIsAtLeastTheLeastOnFlatAndRisingLegs) {
  // Neither leg descends, so gravity cannot supply the speed and the minimum acceleration must.
  for (const Vector3 b : {Vector3(40, 0, 0), Vector3(40, 3, 0)}) {
    SCOPED_TRACE(b.y);
    PhysicsScene s;
    auto z = std::make_unique<ZipTrolley>();
    z->b = b;
    ZipTrolley* l = s.root()->add_child(std::move(z));
    int n = 0;
    while (l->phase != ZipTrolley::RUN && n++ < 60) {
      l->get_hold()->add_load(Vector3(0.0f), weight(1.0f), climbers[0].get());
      s.ticks(1);
    }
    ASSERT_EQ(l->phase, ZipTrolley::RUN);
    for (int k = 0; k < 60; ++k) {
      l->get_hold()->add_load(Vector3(0.0f), weight(1.0f), climbers[0].get());
      s.ticks(1);
    }
    // After 60 ticks, one second, the start speed of 0.6 has grown by 1.6.
    EXPECT_NEAR(l->v, 0.6f + 1.6f, 1e-3f);
  }
}

TEST_F(ZipTrolleyTest, AStandingHandShareDoesNotStartItAndABreakRestartsTheDelay) {
  add();
  // A full second is five times the start delay, so it is the small share of weight that keeps the
  // leg parked, not a lack of time.
  for (int k = 0; k < 60; ++k) {
    hang(0, 0.3f);
    scene.ticks(1);
  }
  EXPECT_EQ(leg->phase, ZipTrolley::READY);
  for (int k = 0; k < 10; ++k) {
    hang(0);
    scene.ticks(1);
  }
  scene.ticks(1);  // a break
  EXPECT_FLOAT_EQ(leg->phase_time(), 0.0f);
  // Ten ticks are 0.17 s, under the delay, but both spells together make 0.33 s. The leg would be
  // running by now if the break had not cleared the time.
  for (int k = 0; k < 10; ++k) {
    hang(0);
    scene.ticks(1);
  }
  EXPECT_EQ(leg->phase, ZipTrolley::READY);
  EXPECT_GE(until(ZipTrolley::RUN, [&] { hang(0); }), 0.0);
}

TEST_F(ZipTrolleyTest, ARiderLettingGoEndsTheRunEmptyAndALateGrabberIsAnnouncedOnce) {
  add();
  until(ZipTrolley::RUN, [&] { hang(0); });
  for (int k = 0; k < 60; ++k) {
    hang(0);
    hang(1);
    hang(1);  // both hands
    scene.ticks(1);
  }
  EXPECT_THAT(announced, ElementsAre("C0", "C1"));
  // Three loads a tick came from two climbers, so riders are counted by climber, not by hand.
  EXPECT_EQ(leg->riders().size(), 2u);
  // Both let go: 0.7 s later the run ends empty, without arrived.
  const double end = until(ZipTrolley::DROP);
  EXPECT_NEAR(end, 0.7, 2.0 / 60.0);
  EXPECT_EQ(arrivals, 0);
  // The leg stopped short, which is why arrived stayed silent although DROP was entered.
  EXPECT_LT(leg->s, leg->stop_point());
  EXPECT_GE(until(ZipTrolley::READY), 0.0);
  EXPECT_FLOAT_EQ(leg->s, 0.6f);
}

TEST_F(ZipTrolleyTest, NoStartMessageForClimbersThatAreNotHere) {
  add();
  climbers[0]->puppet = true;
  until(ZipTrolley::RUN, [&] { hang(0); });
  EXPECT_THAT(hud->take(), IsEmpty());
  EXPECT_THAT(announced, ElementsAre("C0"));  // still announced: the crossing decides
}

TEST_F(ZipTrolleyTest, CableHeightsOverPoints) {
  add([](ZipTrolley& z) { z.a = Vector3(0, 10, 0); z.b = Vector3(0, 4, -30); });
  // The end points are relative to the node: after this move the cable runs from (5, 11, 0) to (5,
  // 5, -30).
  leg->set_position(Vector3(5, 1, 0));
  EXPECT_NEAR(leg->cable_point(0.0f).y, 11.0f, 1e-4f);
  // The height of the query point is ignored; half of the 6 m fall is 3 m, giving 8.
  EXPECT_NEAR(leg->cable_y_over(Vector3(5, -50, -15)), 11.0f - 3.0f, 1e-3f);  // half way along
  EXPECT_NEAR(leg->cable_y_over(Vector3(9, 0, 20)), 11.0f, 1e-3f);            // before a: clamped
  EXPECT_NEAR(leg->cable_y_over(Vector3(5, 0, -99)), 5.0f, 1e-3f);            // past b: clamped
  EXPECT_NEAR(glm::distance(leg->handle_point(), leg->cable_point(0.6f) - Vector3(0, 0.6f, 0)), 0.0f, 1e-4f);
}

TEST_F(ZipTrolleyTest, DegenerateLegsAreWarnedAboutAndStayInert) {
  // Coinciding ends and a vertical leg both have no horizontal extent, which finding the cable
  // height over a point depends on.
  for (const Vector3 b : {Vector3(0, 0, 0), Vector3(0, -7, 0)}) {
    eng::Log::Capture log;
    PhysicsScene s;
    auto z = std::make_unique<ZipTrolley>();
    z->b = b;
    ZipTrolley* l = s.root()->add_child(std::move(z));
    EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "stations"));
    EXPECT_FALSE(l->is_active());
    EXPECT_EQ(l->get_hold(), nullptr);
    EXPECT_TRUE(l->net_state().empty());
    s.ticks(3);
    // This state is well formed, so the phase stays READY because the leg is inert, not because
    // the values are bad.
    l->net_apply(std::vector<float>{1, 2, 3, 4});
    EXPECT_EQ(l->phase, ZipTrolley::READY);
    EXPECT_TRUE(std::isfinite(l->cable_y_over(Vector3(1, 2, 3))));
  }
}

TEST_F(ZipTrolleyTest, NetApplyAdoptsThePhaseAndTheHandleFollowsIt) {
  add();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Too few values, a NaN and an infinity: each rejects the whole state, so even the valid values
  // beside them change nothing.
  for (const auto& bad : std::vector<std::vector<float>>{{1, 5, 2}, {nan, 5, 2, 0}, {1, 5, INFINITY, 0}}) {
    leg->net_apply(bad);
    EXPECT_EQ(leg->phase, ZipTrolley::READY);
    EXPECT_FLOAT_EQ(leg->s, 0.6f);
  }
  // The values are phase, distance along the cable, speed and time in the phase. The layer and
  // handle must follow at once, as no tick runs before the checks.
  leg->net_apply(std::vector<float>{2.0f, 20.0f, 3.0f, 0.5f});
  EXPECT_EQ(leg->phase, ZipTrolley::DROP);
  EXPECT_EQ(leg->get_hold()->collision_layer(), 0u);
  EXPECT_NEAR(glm::distance(leg->handle_point(), leg->cable_point(20.0f) - Vector3(0, 0.6f, 0)), 0.0f, 1e-4f);
  // Finite values out of range are clamped rather than rejected: phase to the first, distance to
  // the cable's length, speed to the return speed, time to zero.
  leg->net_apply(std::vector<float>{-5.0f, 1e6f, -1e6f, -1.0f});
  EXPECT_EQ(leg->phase, ZipTrolley::READY);
  EXPECT_FLOAT_EQ(leg->s, leg->length());
  EXPECT_GE(leg->v, -11.0f);
  EXPECT_FLOAT_EQ(leg->phase_time(), 0.0f);
  EXPECT_EQ(leg->get_hold()->collision_layer(), PhysLayers::HOLDS);
  // A phase past the last one clamps to RETURN.
  leg->net_apply(std::vector<float>{9.0f, 3.0f, 0.0f, 0.0f});
  EXPECT_EQ(leg->phase, ZipTrolley::RETURN);
  EXPECT_TRUE(announced.empty());  // rider_on only from the local simulation
  leg->reset();
  EXPECT_EQ(leg->net_state(), (std::vector<float>{0.0f, 0.6f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace tez::test
