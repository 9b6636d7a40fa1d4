// The icicle: the snap rule's thresholds, the fall with a ray each tick onto the ground or to
// its time limit, the co-op key that never moves, shattering and regrowth back to home, the
// race knock-off, and the host's array through the shared decoder.
#include "world/mech/icicle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "core/phys_layers.h"
#include "mech_fakes.h"
#include "team_fakes.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests rely on these heights: the hold hangs 1.12 below this point and the tip 2.5 below it.
const Vector3 HOME(2.0f, 10.0f, 1.0f);

// The icicle node stays at HOME while its body, with the hold on it, falls and comes back.
// Position checks on the node and on the hold therefore mean different things.
class IcicleTest : public ::testing::Test {
 protected:
  IcicleTest() {
    hud = scene.root()->add_child(std::make_unique<FakeHud>());
    icicle = add(scene);
  }
  // Static, so that the host array rows can each have an icicle in a scene of their own.
  static Icicle* add(PhysicsScene& s) {
    auto i = std::make_unique<Icicle>();
    i->set_position(HOME);
    return s.root()->add_child(std::move(i));
  }
  // Puts a hand of the climber on the icicle as a fresh grab.
  void grab(Climber& c, float speed, bool airborne, float held_for = 0.0f) {
    HandGrip& h = c.hands[0];
    h.attach(icicle->hold(), icicle->hold()->global_position(), Vector3(0, 0, 1), 0.5f);
    // Written after attach, so the test's values are the ones that stand, whatever attach itself
    // sets.
    h.grab_speed = speed;
    h.grab_airborne = airborne;
    h.grip_time = held_for;
  }
  // Tells the icicle for one tick that this climber hangs on it; the next tick takes it up. The
  // grip alone is set by grab.
  void report(Climber& c) { icicle->hold()->add_load(icicle->hold()->global_position(), weight(1.0f), &c); }

  PhysicsScene scene;
  FakeHud* hud = nullptr;
  Icicle* icicle = nullptr;
};

// The rows bracket each limit from both sides: 3 in the air, 5.5 from the ground, and a grip time
// of 0.1 s from which no speed snaps it.
TEST_F(IcicleTest, SnapThresholds) {
  struct Case {
    float speed;
    bool airborne;
    float held_for;
    bool snaps;
  };
  const Case cases[] = {
      {2.9f, true, 0.0f, false},  {3.1f, true, 0.0f, true},    // stepping off a ledge onto it
      {5.4f, false, 0.0f, false}, {5.6f, false, 0.0f, true},   // lunging from the ground
      {3.1f, false, 0.0f, false},                              // fast for the air, calm from the ground
      {9.0f, true, 0.09f, true},  {9.0f, true, 0.1f, false},   // a grab that has lasted 0.1 s never snaps
  };
  for (const Case& c : cases) {
    auto climber = cheap_climber("C");
    grab(*climber, c.speed, c.airborne, c.held_for);
    EXPECT_EQ(icicle->grabbed_hard(*climber), c.snaps) << c.speed << " " << c.airborne << " " << c.held_for;
  }
  // A hand on another hold, or a hand that is not gripping, never counts.
  auto other = cheap_climber("Other");
  Hold* elsewhere = HoldWall::hold(scene.root(), Vector3(0, 5, 0));
  other->hands[1].attach(elsewhere, elsewhere->global_position(), Vector3(0, 0, 1), 0.5f);
  // Fast enough to snap in the air, so only the fact that the hand is on another hold can make the
  // answer false.
  other->hands[1].grab_speed = 20.0f;
  other->hands[1].grab_airborne = true;
  EXPECT_FALSE(icicle->grabbed_hard(*other));
}

TEST_F(IcicleTest, HoldAndBody) {
  Hold* h = icicle->hold();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->surface, Hold::Surface::SLIPPERY);
  EXPECT_FLOAT_EQ(h->slide_speed, 0.035f);
  EXPECT_FALSE(h->solid);
  EXPECT_EQ(h->get_meta("hint").as_string(), "Сосулька: держись спокойно — скользит! С разгона — отломится");
  EXPECT_NEAR(h->position().y, -0.12f - 1.0f, 1e-6f);
  // Being a child of the body, the hold comes down with it, and so does a climber's grip point on
  // it.
  EXPECT_EQ(h->parent(), icicle->body());
}

TEST_F(IcicleTest, AHardGrabBreaksItAndItFallsToTheTimeLimitKeepingItsKey) {
  auto c = cheap_climber("C", true, true);
  c->net_velocity = Vector3(0.0f, -10.0f, 0.0f);  // a climber dropping onto it at 10 m/s
  grab(*c, 10.0f, true);
  // Taken before the fall. Co-op finds the icicle by this key, so it must stay the same while the
  // body is far below.
  const Vector3 key = icicle->net_home();
  report(*c);
  scene.ticks(1);
  ASSERT_EQ(icicle->phase, Icicle::FALLING);
  EXPECT_NEAR(icicle->fall_speed(), 3.0f, 1e-4f);  // 30 % of the climber's fall
  EXPECT_THAT(hud->take(), ElementsAre("Сосулька отломилась! Хватай её спокойно, без прыжка|2.4"));
  const Vector3 hold_before = icicle->hold()->global_position();
  // Starts at 1 because the breaking tick has already run: 1.1 s is 66 ticks, and with that one
  // 67.
  int ticks = 1;
  while (icicle->phase == Icicle::FALLING && ticks < 200) {
    scene.ticks(1);
    ++ticks;
    EXPECT_EQ(icicle->net_home(), key);
    EXPECT_EQ(icicle->global_position(), HOME);
  }
  EXPECT_NEAR(ticks, 67, 1);  // the breaking tick, then 1.1 s with nothing below
  EXPECT_EQ(icicle->phase, Icicle::GONE);
  EXPECT_LT(icicle->hold()->global_position().y, hold_before.y - 5.0f) << "the hold came down with the body";
  EXPECT_FALSE(icicle->hold()->is_hold_enabled());
  EXPECT_FALSE(icicle->body()->is_visible());
}

TEST_F(IcicleTest, FromACalmStartItFallsAboutSixAndAHalfMetres) {
  // With no climber given there is no speed to take over, so the fall has its calm start.
  icicle->break_off(nullptr);
  while (icicle->phase == Icicle::FALLING) scene.ticks(1);
  EXPECT_NEAR(icicle->drop(), 6.6f, 0.2f);
}

TEST_F(IcicleTest, TheTipsRayShattersItOnTheGround) {
  // Ground top 3 m below the tip (tip at 10 - 2.5 = 7.5 m).
  HoldWall::rock(scene.root(), Vector3(2.0f, 4.0f, 1.0f), Vector3(4.0f, 1.0f, 4.0f));
  // The rock is 1 m thick around y = 4, so its top is at 4.5, 3 m under the tip at 7.5.
  icicle->break_off(nullptr);
  while (icicle->phase == Icicle::FALLING) scene.ticks(1);
  EXPECT_EQ(icicle->phase, Icicle::GONE);
  EXPECT_NEAR(icicle->drop(), 3.0f, 0.3f);
  // Less than one tick (about 0.017 s): the timer starts again from zero when the icicle shatters.
  EXPECT_LT(icicle->timer(), 0.01f);
}

TEST_F(IcicleTest, RegrowsExactlyAtHome) {
  icicle->break_off(nullptr);
  while (icicle->phase == Icicle::FALLING) scene.ticks(1);
  int ticks = 0;
  // Counts the 9 s of absence from the shattering, not from the break.
  while (icicle->phase != Icicle::REGROW && ticks < 1000) {
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_NEAR(ticks * scene.dt(), 9.0, 1.5 / 60.0);
  EXPECT_TRUE(icicle->body()->is_visible());
  // The tolerance leaves room for growth that has already begun in this tick.
  EXPECT_NEAR(icicle->body()->scale().y, 0.05f, 0.02f);
  // Visible again but not to be grabbed until it is fully grown and HANGING.
  EXPECT_FALSE(icicle->hold()->is_hold_enabled());
  ticks = 0;
  while (icicle->phase != Icicle::HANGING && ticks < 1000) {
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_NEAR(ticks * scene.dt(), 1.4, 1.5 / 60.0);
  // The body's own transform must be back to identity. An offset left over from the fall would add
  // up with each cycle.
  EXPECT_TRUE(icicle->body()->transform().is_equal_approx(eng::Transform3D()));
  EXPECT_TRUE(icicle->transform().is_equal_approx(icicle->home()));
  EXPECT_TRUE(icicle->hold()->is_hold_enabled());
  EXPECT_NEAR(icicle->hold()->global_position().y, HOME.y - 1.12f, 1e-4f);
}

TEST_F(IcicleTest, KnockOffOnlyInARaceUnderSomeoneElse) {
  auto knocker = cheap_climber("Knocker");
  auto victim = cheap_climber("Victim");
  auto second = cheap_climber("Second");
  knocker->player_name = "Аня";
  victim->player_name = "Боря";
  // This climber gets no name, so the team message calls them by slot, counted from one: slot 2
  // becomes number 3.
  second->team_slot = 2;
  // No team: no race, never offered.
  report(*victim);
  scene.ticks(1);
  EXPECT_FALSE(icicle->can_interact(*knocker));
  EXPECT_EQ(icicle->interact(*knocker), "");
  auto* team = scene.root()->add_child(std::make_unique<FakeClimbingTeam>());
  report(*victim);
  scene.ticks(1);
  EXPECT_FALSE(icicle->can_interact(*knocker)) << "no race running";
  team->race = true;
  // Loads last one tick, so this tick without a report leaves the icicle empty.
  scene.ticks(1);
  EXPECT_FALSE(icicle->can_interact(*knocker)) << "nobody on it this tick";
  report(*victim);
  report(*second);
  // The knocker is reported along with two others, and being on it themselves is enough to refuse.
  report(*knocker);
  scene.ticks(1);
  EXPECT_FALSE(icicle->can_interact(*knocker)) << "the knocker hangs on it itself";
  report(*victim);
  report(*second);
  scene.ticks(1);
  ASSERT_TRUE(icicle->can_interact(*knocker));
  EXPECT_EQ(icicle->get_interact_point(), HOME + Vector3(0.0f, 0.4f, 0.0f));
  EXPECT_EQ(icicle->interact(*knocker), "icicle");
  EXPECT_EQ(icicle->phase, Icicle::FALLING);
  EXPECT_NEAR(icicle->fall_speed(), 0.5f, 1e-6f);
  EXPECT_THAT(team->notes, ElementsAre("Knocker:icicles:1.0"));
  // The victims are listed in the order in which they were reported.
  EXPECT_THAT(team->said, ElementsAre("Аня сбивает сосульку под Боря, Игрок 3!|2.4"));
  EXPECT_THAT(hud->take(), IsEmpty()) << "no broke-off message during a race";
  EXPECT_FALSE(icicle->can_interact(*knocker)) << "not while falling";
}

TEST_F(IcicleTest, DuringARaceAHardGrabShowsNoMessage) {
  auto* team = scene.root()->add_child(std::make_unique<FakeClimbingTeam>());
  team->race = true;
  auto c = cheap_climber("C");
  // 4.0 in the air is above the limit of 3, so the icicle breaks as usual and only the message is
  // left out.
  grab(*c, 4.0f, true);
  report(*c);
  scene.ticks(1);
  EXPECT_EQ(icicle->phase, Icicle::FALLING);
  EXPECT_THAT(hud->take(), IsEmpty());
}

// The host can move the icicle forward but never back to hanging. A hanging icicle told REGROW
// goes to GONE first, and phases out of range are clamped: 9 to REGROW, -4 to HANGING.
TEST_F(IcicleTest, HostArrays) {
  struct Case {
    Icicle::Phase local;
    float host_phase;
    Icicle::Phase after;
  };
  const Case cases[] = {
      {Icicle::HANGING, 1.0f, Icicle::FALLING}, {Icicle::HANGING, 2.0f, Icicle::GONE},
      {Icicle::HANGING, 3.0f, Icicle::GONE},    {Icicle::FALLING, 2.0f, Icicle::GONE},
      {Icicle::FALLING, 0.0f, Icicle::FALLING},  // a host HANGING never stops a local fall
      {Icicle::REGROW, 0.0f, Icicle::REGROW},   {Icicle::HANGING, 9.0f, Icicle::GONE},  // clamped to REGROW
      {Icicle::HANGING, -4.0f, Icicle::HANGING},
  };
  for (const Case& c : cases) {
    PhysicsScene s;
    Icicle* i = add(s);
    if (c.local == Icicle::FALLING) i->break_off(nullptr);
    if (c.local == Icicle::REGROW) {
      i->break_off(nullptr);
      i->shatter();
      // Sets the timer just short of 9 s, so two ticks are enough: 8.99 + 1/60 is already past it.
      // Otherwise the row would need about 540 ticks.
      i->net_apply(std::vector<float>{2.0f, 8.99f});
      s.ticks(2);
      ASSERT_EQ(i->phase, Icicle::REGROW);
    }
    i->net_apply(std::vector<float>{c.host_phase, 0.5f});
    EXPECT_EQ(i->phase, c.after) << c.local << " <- " << c.host_phase;
  }
  // Both GONE: the host's timer is taken; hostile arrays change nothing.
  icicle->break_off(nullptr);
  icicle->shatter();
  icicle->net_apply(std::vector<float>{2.0f, 4.5f});
  EXPECT_FLOAT_EQ(icicle->timer(), 4.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Empty, too short, a NaN phase and an infinite timer: each is refused whole, so the 4.5 from
  // above must remain.
  for (const std::vector<float>& bad : {std::vector<float>{}, std::vector<float>{2.0f}, std::vector<float>{nan, 1.0f},
                                        std::vector<float>{2.0f, std::numeric_limits<float>::infinity()}}) {
    icicle->net_apply(bad);
    EXPECT_FLOAT_EQ(icicle->timer(), 4.5f);
  }
  // A huge but finite timer is accepted and cut to an upper bound, unlike infinity, which is
  // refused.
  icicle->net_apply(std::vector<float>{2.0f, 1.0e9f});
  EXPECT_LE(icicle->timer(), 3600.0f);
  EXPECT_THAT(icicle->net_state(), ElementsAre(2.0f, icicle->timer()));
}

}  // namespace
}  // namespace tez::test
