// The mill wheel: its angle after whole numbers of ticks (kept in [0, 2π) either way round),
// the bars riding the rotor, both styles' parts, loads ignored, and its network state.
#include "world/mech/mill_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/phys_layers.h"
#include "engine/core/math_funcs.h"
#include "mech_fakes.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;

// Builds a wheel at (0, 4, -2). Speed, style and bar count are set before add_child, so the node
// has them when it enters the tree. The scene takes ownership, and the returned raw pointer must
// not outlive it.
MillWheel* add_wheel(PhysicsScene& s, float omega = 0.5f, const std::string& style = "wheel", int bars = 8) {
  auto w = std::make_unique<MillWheel>();
  w->omega = omega;
  w->style = style;
  w->bars = bars;
  w->set_position(Vector3(0, 4, -2));
  return s.root()->add_child(std::move(w));
}

TEST(MillWheelTest, AngleAfterNTicksIsThePositiveModuloOfTheTurn) {
  struct Case {
    float omega;
    int ticks;
  };
  // At 60 ticks a second, 754 ticks of 0.5 rad/s turn 6.28333 rad, just 0.00015 past 2π, so that
  // case ends right after its first wrap. 1800 ticks give 15 rad, which is two full turns plus
  // 2.434. One tick at -0.5 must read about 6.2749, not -0.0083.
  const std::vector<Case> cases = {{0.5f, 1}, {0.5f, 60}, {0.5f, 754}, {0.5f, 1800}, {-0.5f, 1}, {-0.5f, 900},
                                   {2.0f, 5000}, {-3.0f, 3001}, {0.0f, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::fmt("omega %.1f, %d ticks", c.omega, c.ticks));
    PhysicsScene s;
    MillWheel* w = add_wheel(s, c.omega);
    s.ticks(c.ticks);
    const double expected = eng::posmod(static_cast<double>(c.omega) * c.ticks * s.dt(), eng::kTau);
    EXPECT_GE(w->angle, 0.0);
    EXPECT_LT(w->angle, eng::kTau);
    // Expected and actual may sit on either side of the wrap.
    EXPECT_NEAR(std::remainder(w->angle - expected, eng::kTau), 0.0, 1e-5);
    // The rotor may report the same direction a whole turn away from the stored angle, so only the
    // remainder by 2π is compared, with a wider tolerance for its float precision.
    EXPECT_NEAR(std::remainder(static_cast<double>(w->rotor()->rotation().z) - w->angle, eng::kTau), 0.0, 1e-4);
    const std::vector<float> st = w->net_state();
    ASSERT_EQ(st.size(), 1u);
    EXPECT_GE(st[0], 0.0f);
    // The state is sent as float, and a double just under 2π can round up to the float 2π when
    // narrowed. The limit therefore has to hold again after the conversion.
    EXPECT_LT(st[0], static_cast<float>(eng::kTau));
  }
}

TEST(MillWheelTest, PassingTwoPiItContinuesFromJustAboveZero) {
  PhysicsScene s;
  MillWheel* w = add_wheel(s);
  // Starts 0.004 rad short of a full turn, so the single tick crosses the wrap and must leave the
  // surplus 0.00433 rather than restart at 0.
  w->angle = eng::kTau - 0.004;
  s.ticks(1);  // + 0.5/60 = 0.00833
  EXPECT_NEAR(w->angle, 0.5 / 60.0 - 0.004, 1e-9);
  EXPECT_NEAR(w->net_state()[0], 0.5f / 60.0f - 0.004f, 1e-6f);
  // A tiny step below zero wraps to just under 2π, never to 2π itself.
  EXPECT_LT(MillWheel::wrap(-1e-18), eng::kTau);
  // In double precision -1e-18 + 2π rounds to 2π exactly, so just adding a turn would break the
  // half-open range.
  EXPECT_GE(MillWheel::wrap(-1e-18), 0.0);
}

TEST(MillWheelTest, BarsSitHalfAStepOffTheSpokesAndTheRisingSideIsPlusX) {
  PhysicsScene s;
  MillWheel* w = add_wheel(s);
  const std::vector<Hold*> bars = w->bar_holds();
  ASSERT_EQ(bars.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    Hold* h = bars[static_cast<std::size_t>(k)];
    EXPECT_EQ(h->mech_tag, k);
    EXPECT_EQ(h->kind, Hold::Kind::BEAM);
    EXPECT_FALSE(h->solid);
    EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS);
    EXPECT_FLOAT_EQ(h->grip_multiplier, 0.8f);
    EXPECT_EQ(h->get_meta("hint").as_string(), "Колесо поднимает! Наверху смотри на уступ и жми Space (или просто отпусти)");
    // Bar k sits at k · 45° + 22.5°. For bar 0 that is (2.587, 1.072, 0.525) in the wheel's space
    // and (2.587, 5.072, -1.475) in the world, as no tick has turned the rotor yet.
    const float a = static_cast<float>(k * eng::kTau / 8 + eng::kPi / 8);
    const Vector3 want = w->to_global(Vector3(2.8f * std::cos(a), 2.8f * std::sin(a), 0.15f + 0.375f));
    EXPECT_NEAR(glm::distance(h->global_position(), want), 0.0f, 1e-4f);
  }
  // Bar 0 sits at +x (slightly up): it rises as the wheel turns.
  const float y0 = bars[0]->global_position().y;
  s.ticks(30);
  // Half a second at 0.5 rad/s moves the bar 0.7 along its arc, and cos 22.5° makes about 0.647 of
  // that vertical at the starting slope. The factor 0.9 allows for the climb flattening as the bar
  // goes up: the true rise is about 0.607, the bound 0.582.
  EXPECT_GT(bars[0]->global_position().y, y0 + 0.5f * 2.8f * 0.5f * 0.9f * std::cos(static_cast<float>(eng::kPi / 8)));
  // The bar moves at omega · radius.
  const Vector3 before = bars[4]->global_position();
  s.ticks(1);
  EXPECT_NEAR(glm::distance(bars[4]->global_position(), before) / s.dt(), 1.4, 0.01);
}

TEST(MillWheelTest, LoadsNeverSlowTheWheel) {
  PhysicsScene a, b;
  MillWheel* free = add_wheel(a);
  MillWheel* loaded = add_wheel(b);
  auto c = cheap_climber("C0");
  for (int i = 0; i < 120; ++i) {
    // The loads are added again before each tick, so every step of the second wheel runs with all
    // its bars loaded.
    for (Hold* h : loaded->bar_holds()) h->add_load(h->global_position(), weight(4.0f), c.get());
    a.ticks(1);
    b.ticks(1);
  }
  // Exact equality is intended: both wheels add up the same steps, so even a slight influence of
  // the load would show.
  EXPECT_EQ(loaded->angle, free->angle);
}

TEST(MillWheelTest, StylesBuildTheirOwnSpokesPaddlesAndPinion) {
  struct Case {
    std::string style;
    int bars;
    int spokes, paddles;
    bool pinion;
  };
  // "wheel" and "mill" get one spoke and one paddle per bar, while "gear" keeps six spokes whether
  // it has 8 bars or 12, and has a pinion in place of paddles. Zero bars is a valid wheel with
  // none of these parts.
  const std::vector<Case> cases = {
      {"wheel", 8, 8, 8, false}, {"wheel", 5, 5, 5, false}, {"gear", 8, 6, 0, true},
      {"gear", 12, 6, 0, true},  {"mill", 6, 6, 6, false},  {"wheel", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style + " " + std::to_string(c.bars));
    PhysicsScene s;
    MillWheel* w = add_wheel(s, 0.5f, c.style, c.bars);
    EXPECT_EQ(static_cast<int>(w->bar_holds().size()), c.bars);
    EXPECT_EQ(w->spoke_count(), c.spokes);
    EXPECT_EQ(w->paddle_count(), c.paddles);
    EXPECT_EQ(w->pinion() != nullptr, c.pinion);
    s.ticks(10);
  }
}

TEST(MillWheelTest, ThePinionTurnsTheOtherWayTwoPointSixTimesAsFast) {
  PhysicsScene s;
  MillWheel* w = add_wheel(s, 0.5f, "gear");
  ASSERT_NE(w->pinion(), nullptr);
  EXPECT_NEAR(glm::distance(w->pinion()->position(), Vector3(0.7f * 2.8f, -0.85f * 2.8f, -0.12f)), 0.0f, 1e-5f);
  s.ticks(20);
  const float a = static_cast<float>(w->angle);
  // Comparing a turned unit vector avoids any ambiguity of whole turns in an angle. After 20 ticks
  // the wheel is at 0.1667 rad and the pinion at -0.4333, which takes +x to about (0.908, -0.420).
  const Vector3 spun = w->pinion()->basis().xform(Vector3(1, 0, 0));
  EXPECT_NEAR(spun.x, std::cos(-2.6f * a), 1e-5f);
  EXPECT_NEAR(spun.y, std::sin(-2.6f * a), 1e-5f);
}

TEST(MillWheelTest, NetworkStateIsCopiedWrappedAndHostileArraysAreIgnored) {
  PhysicsScene s;
  MillWheel* w = add_wheel(s);
  w->net_apply(std::vector<float>{2.0f});
  EXPECT_NEAR(w->angle, 2.0, 1e-7);
  // No tick has run since net_apply, so applying a state must turn the rotor itself as well as
  // store the angle.
  EXPECT_NEAR(w->rotor()->basis().xform(Vector3(1, 0, 0)).y, std::sin(2.0f), 1e-5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // An empty array or a non-finite first value leaves the angle at 2.0, and a finite value further
  // on does not rescue the array.
  for (const std::vector<float>& h : std::vector<std::vector<float>>{{}, {nan}, {inf}, {-inf, 1.0f}}) {
    w->net_apply(h);
    EXPECT_NEAR(w->angle, 2.0, 1e-7);
  }
  // Finite values outside the range are wrapped, not refused: -1 becomes 5.283, and 1000 becomes
  // 0.9735 after 159 turns are taken off.
  w->net_apply(std::vector<float>{-1.0f});
  EXPECT_NEAR(w->angle, eng::kTau - 1.0, 1e-6);
  w->net_apply(std::vector<float>{1000.0f});
  EXPECT_NEAR(w->angle, eng::posmod(1000.0, eng::kTau), 1e-4);
}

}  // namespace
}  // namespace tez::test
