// Hand fatigue (drain, slip, recovery, tiredness), chalk, environment forces, burns, the load
// reports and the smart emote.
#include <gtest/gtest.h>

#include "climber_fixture.h"
#include "world/env/env_zone.h"
#include "world/i_load_owner.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kDt = 1.0f / 60.0f;

// A weather zone with a fixed wind and wetness everywhere inside its box.
class Weather : public EnvZone {
 public:
  Weather(const Vector3& wind, float wet) : EnvZone("Weather"), wind(wind), wetness(wet) { half = Vector3(20.0f); }
  Vector3 wind_at(const Vector3&) const override { return wind; }
  float wet_at(const Vector3&) const override { return wetness; }
  Vector3 wind;
  float wetness;
};

// A mechanism that records the loads its holds and floors pass on.
class LoadRecorder : public eng::Node, public ILoadOwner {
 public:
  LoadRecorder() : eng::Node("Recorder") {}
  struct Load {
    Vector3 point;
    Vector3 force;
    eng::Node* who;
    int tag;
  };
  // Holds and floors reach this node through their mech handle; the mech_tag set on them comes
  // back as tag, which is how a test tells a hold from a floor.
  void on_load(const Vector3& point, const Vector3& force, eng::Node* who, int tag) override {
    loads.push_back({point, force, who, tag});
  }
  std::vector<Load> loads;
};

// hang attaches the hands directly, skipping aim and reach, so a test starts from a known grip on
// its first tick. It also sets the grab flags in the caller's frame f: push that frame before each
// tick to keep the controls held.
class ClimberFatigueTest : public ClimberFixture {
 protected:
  // A climber hanging in the air (or with the feet on a wall) from one or two plain holds.
  Climber* hang(PhysicsScene& s, int hands, bool wall, ClimbInputFrame& f,
                Hold::Kind kind = Hold::Kind::CRIMP, Hold::Surface surface = Hold::Surface::SOLID) {
    // The face lies at z = -1 + 0.5 = -0.5, just behind the holds centred at z = -0.44, so the
    // feet have something to stand against.
    if (wall) HoldWall::rock(s.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
    Climber* c = add_climber(s.root(), Vector3(0, 1, 0));
    for (int side = 0; side < hands; ++side) {
      const float x = side == Climber::LEFT ? -0.19f : 0.19f;
      Hold* h = HoldWall::hold(s.root(), Vector3(x, 1.5f, -0.44f), Vector3(0.12f), kind, surface);
      // Set to 1 so that the hold's own multiplier doesn't scale the expected rates.
      h->grip_multiplier = 1.0f;
      c->hands[static_cast<std::size_t>(side)].attach(h, h->global_position(), Vector3(0, 0, 1), 0.68f);
      (side == Climber::LEFT ? f.grab_left : f.grab_right) = true;
    }
    return c;
  }
};

TEST_F(ClimberFatigueTest, TheDrainOfAGrippingHand) {
  struct Case {
    const char* what;
    int hands;
    bool wall;
    bool pull;
    float chalk;
    Vector3 wind;
    float wet;
    bool assist;
    bool hard;
    float drain;  // strength per second of each hand
  };
  const Case cases[] = {
      {"one hand carries the whole weight", 1, false, false, 0, Vector3(0.0f), 0, false, false, 9.0f},
      {"two hands share it", 2, false, false, 0, Vector3(0.0f), 0, false, false, 4.5f},
      {"feet on the wall carry 62 %", 2, true, false, 0, Vector3(0.0f), 0, false, false, 1.71f},
      {"pulling up adds 8", 1, false, true, 0, Vector3(0.0f), 0, false, false, 17.0f},
      {"full chalk", 1, false, false, 1, Vector3(0.0f), 0, false, false, 5.58f},
      {"one hand in a 6 m/s wind", 1, false, false, 0, Vector3(6, 0, 0), 0, false, false, 13.5f},
      {"two hands in a 6 m/s wind", 2, false, false, 0, Vector3(6, 0, 0), 0, false, false, 4.5f * 1.15f},
      {"easy", 1, false, false, 0, Vector3(0.0f), 0, true, false, 4.5f},
      {"hard", 1, false, false, 0, Vector3(0.0f), 0, false, true, 12.6f},
      {"soaked in a waterfall", 1, false, false, 0, Vector3(0.0f), 1, false, false, 9.0f * 1.8f},
      {"soaked with the feet on the wall", 2, true, false, 0, Vector3(0.0f), 1, false, false,
       9.0f * 0.69f / 2.0f * 1.8f},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    if (k.wind != Vector3(0.0f) || k.wet > 0) fresh.root()->make_child<Weather>(k.wind, k.wet);
    ClimbInputFrame f;
    Climber* c = hang(fresh, k.hands, k.wall, f);
    c->hands[0].chalk = c->hands[1].chalk = k.chalk;
    f.pull = k.pull;
    f.assist = k.assist;
    f.hard = k.hard;
    c->push_input(f);
    fresh.ticks(1);
    for (int side = 0; side < k.hands; ++side) {
      const HandGrip& h = c->hands[static_cast<std::size_t>(side)];
      EXPECT_NEAR(h.effort, k.drain, 0.01f) << k.what;
      EXPECT_NEAR(h.strength, 100.0f - k.drain * kDt, 0.001f) << k.what;
    }
    // Stamina is the mean of both hands. With one hand gripping, the free one stays at 100, so
    // only half the drain shows: 9 / 60 = 0.15 lost by the hand takes 0.075 off stamina.
    EXPECT_NEAR(c->stamina, k.hands == 2 ? 100.0f - k.drain * kDt : 100.0f - k.drain * kDt / 2.0f, 0.001f);
  }
}

TEST_F(ClimberFatigueTest, AWeakHandBuildsSlipAndSlipsOffTired) {
  PhysicsScene fresh;
  ClimbInputFrame f;
  Climber* c = hang(fresh, 1, false, f);
  std::vector<std::string> got;
  c->hand_slipped.connect([&](int side) { got.push_back(eng::fmt("slipped %d", side)); });
  c->hands[Climber::LEFT].strength = 11.0f;
  c->push_input(f);
  fresh.ticks(1);
  // 0.9 × (0.25 + 0.75 × 0.5) per second at first.
  EXPECT_NEAR(c->hands[Climber::LEFT].slip, 0.5625f * kDt, 1e-3f);
  int ticks = 1;
  // The cap of 200 ends the loop if the hand never lets go, and the bounds below then fail; they
  // ask for a slip between one and two seconds.
  while (c->hands[Climber::LEFT].is_gripped() && ticks < 200) {
    c->push_input(f);
    fresh.ticks(1);
    ++ticks;
  }
  EXPECT_LT(ticks, 120);
  EXPECT_GT(ticks, 60);
  EXPECT_THAT(got, ElementsAre("slipped 0"));
  EXPECT_TRUE(c->hands[Climber::LEFT].tired);
  // The loop stops on the very tick of the slip, so the cooldown still has its full starting
  // value.
  EXPECT_FLOAT_EQ(c->hands[Climber::LEFT].cooldown, 0.18f);
  EXPECT_EQ(c->hands[Climber::LEFT].slip, 0.0f);
  // A tired hand does not grab even with the control held; it stops being tired at 28.
  c->hands[Climber::LEFT].strength = 27.0f;
  // Even at 22 per second, the fastest recovery tested below, one tick adds about 0.37, so 27
  // stays under 28.
  c->push_input(f);
  fresh.ticks(1);
  EXPECT_TRUE(c->hands[Climber::LEFT].tired);
  EXPECT_TRUE(c->exhausted == false);  // the other hand is not tired
  c->hands[Climber::RIGHT].tired = true;
  // Strength must be below 28 too, or the next tick would clear the flag just set.
  c->hands[Climber::RIGHT].strength = 10.0f;
  c->push_input(f);
  fresh.ticks(1);
  EXPECT_TRUE(c->exhausted);
  c->hands[Climber::LEFT].strength = 28.0f;
  c->push_input(f);
  fresh.ticks(1);
  EXPECT_FALSE(c->hands[Climber::LEFT].tired);
  // Exhausted needs both hands tired: the right one still is, but one recovered hand ends it.
  EXPECT_FALSE(c->exhausted);
}

// Water, not weakness, builds the slip here. A soaked hand drains at 9 × 1.8 = 16.2 per second, so
// it would need about 4.4 s to fall from 100 to 28; the strength check at the end shows that the
// grip went before that.
TEST_F(ClimberFatigueTest, AStrongHandOnAWetHoldSlipsOffWithoutBecomingTired) {
  PhysicsScene fresh;
  fresh.root()->make_child<Weather>(Vector3(0.0f), 1.0f);
  ClimbInputFrame f;
  Climber* c = hang(fresh, 1, false, f);
  int ticks = 0;
  while (c->hands[Climber::LEFT].is_gripped() && ticks < 600) {
    c->push_input(f);
    fresh.ticks(1);
    ++ticks;
  }
  ASSERT_LT(ticks, 600);
  EXPECT_FALSE(c->hands[Climber::LEFT].tired);
  EXPECT_GT(c->hands[Climber::LEFT].strength, 28.0f);
}

TEST_F(ClimberFatigueTest, FreeHandsRecoverByWhatTheOtherHandHolds) {
  struct Case {
    const char* what;
    bool ground;
    Hold::Kind other_kind;  // the other hand's hold; CRIMP is none
    bool other_grips;
    float wet;
    float rate;
  };
  const Case cases[] = {
      {"on the ground with no hand gripping", true, Hold::Kind::JUG, false, 0, 22.0f},
      {"in the air, nothing held", false, Hold::Kind::JUG, false, 0, 10.0f},
      {"the other hand on a jug", false, Hold::Kind::JUG, true, 0, 10.0f},
      {"the other hand on a sloper", false, Hold::Kind::SLOPER, true, 0, 3.5f},
      {"the other hand on a wet jug", false, Hold::Kind::JUG, true, 0.5f, 3.5f},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    if (k.wet > 0) fresh.root()->make_child<Weather>(Vector3(0.0f), k.wet);
    if (k.ground) HoldWall::rock(fresh.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    Climber* c = add_climber(fresh.root(), Vector3(0, k.ground ? 0.6f : 1.0f, 0));
    ClimbInputFrame f;
    if (k.other_grips) {
      Hold* h = HoldWall::hold(fresh.root(), Vector3(0.19f, 1.5f, -0.44f), Vector3(0.12f), k.other_kind);
      c->hands[Climber::RIGHT].attach(h, h->global_position(), Vector3(0, 0, 1), 0.68f);
      f.grab_right = true;
    }
    HandGrip& free = c->hands[Climber::LEFT];
    free.strength = 50.0f;
    // Twenty ticks make 0.333 s, just inside this delay, so strength must not have moved by the
    // first check.
    free.recover_delay = 0.35f;
    // Nothing for the first 0.35 s.
    for (int i = 0; i < 20; ++i) {
      c->push_input(f);
      fresh.ticks(1);
    }
    EXPECT_NEAR(free.strength, 50.0f, 1e-4f) << k.what;
    for (int i = 0; i < 60; ++i) {
      c->push_input(f);
      fresh.ticks(1);
    }
    // About one of the 60 ticks still goes to the rest of the delay. At 22 per second that costs
    // 22 / 60 = 0.37, within the tolerance of 0.67.
    EXPECT_NEAR(free.strength, 50.0f + k.rate, k.rate * 0.03f + 0.01f) << k.what;
  }
}

TEST_F(ClimberFatigueTest, ChalkingIsStaggeredAndDeniedWhenNoHandIsFree) {
  Climber* c = spawn(Vector3(0, 1, 0));
  scene.ticks(1);
  ClimbInputFrame chalk;
  chalk.chalk_pressed = true;
  // The press goes in before the loop and is used by tick 1; inside the loop the empty frame is
  // pushed after each tick, so the button counts as pressed once.
  c->push_input(chalk);
  std::vector<int> chalked_at;
  int tick = 0;
  c->chalked.connect([&](int) { chalked_at.push_back(tick); });
  ClimbInputFrame none;
  int left_free = -1, right_free = -1;
  for (int i = 1; i <= 60; ++i) {
    tick = i;
    scene.ticks(1);
    c->push_input(none);
    if (left_free < 0 && c->hands[Climber::LEFT].chalk_timer <= 0.0f) left_free = i;
    if (right_free < 0 && c->hands[Climber::RIGHT].chalk_timer <= 0.0f) right_free = i;
  }
  EXPECT_THAT(take_events(), ElementsAre("chalked 0", "chalked 1"));
  ASSERT_EQ(chalked_at.size(), 2u);
  // 0.3025 s and 0.6025 s after the press; free to grab after 0.55 s and 0.85 s.
  EXPECT_EQ(chalked_at[0], 19);
  // A time takes effect on the first tick past it: 36 ticks are 0.6 s, short of 0.6025, so the
  // right hand chalks on tick 37. In the same way 18 ticks are 0.3 s, and the left hand chalks on
  // tick 19.
  EXPECT_EQ(chalked_at[1], 37);
  EXPECT_NEAR(left_free, 33, 1);
  EXPECT_NEAR(right_free, 51, 1);
  EXPECT_EQ(c->hands[Climber::LEFT].chalk, 1.0f);

  // Both hands gripping: denied.
  PhysicsScene fresh;
  ClimbInputFrame f;
  Climber* h = hang(fresh, 2, false, f);
  std::vector<std::string> got;
  h->chalk_denied.connect([&] { got.push_back("denied"); });
  f.chalk_pressed = true;
  h->push_input(f);
  fresh.ticks(1);
  EXPECT_THAT(got, ElementsAre("denied"));
}

// A coat lasts 35 s of gripping, so hard gives 35 × 0.6 = 21 s and leaves 20 / 21 = 0.952 after
// one second.
TEST_F(ClimberFatigueTest, ChalkWearsWhileGrippingAndWaterWashesItOff) {
  struct Case {
    const char* what;
    Hold::Surface surface;
    bool hard;
    float wet;
    float after_one_second;
  };
  const Case cases[] = {
      {"plain hold: 35 s", Hold::Surface::SOLID, false, 0, 1.0f - 1.0f / 35.0f},
      {"slippery hold: three times faster", Hold::Surface::SLIPPERY, false, 0, 1.0f - 3.0f / 35.0f},
      {"hard: 0.6 of the time", Hold::Surface::SOLID, true, 0, 1.0f - 1.0f / 21.0f},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    ClimbInputFrame f;
    Climber* c = hang(fresh, 2, false, f, Hold::Kind::JUG, k.surface);
    c->hands[0].chalk = 1.0f;
    f.hard = k.hard;
    for (int i = 0; i < 60; ++i) {
      c->push_input(f);
      fresh.ticks(1);
    }
    if (c->hands[0].is_gripped()) { EXPECT_NEAR(c->hands[0].chalk, k.after_one_second, 1e-3f) << k.what; }
  }
  // In a waterfall a full coat is gone in a third of a second.
  PhysicsScene fresh;
  fresh.root()->make_child<Weather>(Vector3(0.0f), 1.0f);
  ClimbInputFrame f;
  Climber* c = hang(fresh, 2, false, f);
  c->hands[0].chalk = 1.0f;
  // A third of a second is 20 ticks: after 19 about a twentieth of the coat is left, and tick 20
  // takes it to exactly 0, not below.
  for (int i = 0; i < 19; ++i) {
    c->push_input(f);
    fresh.ticks(1);
  }
  EXPECT_GT(c->hands[0].chalk, 0.0f);
  c->push_input(f);
  fresh.ticks(1);
  EXPECT_EQ(c->hands[0].chalk, 0.0f);
}

TEST_F(ClimberFatigueTest, WindByStateAndFeetBlownOffTheWall) {
  // Zones count wherever they are in a tree: the wall scene ends before the next one.
  {
    PhysicsScene fresh;
    fresh.root()->make_child<Weather>(Vector3(0, 0, -7), 0.0f);  // into the wall
    ClimbInputFrame f;
    Climber* c = hang(fresh, 1, true, f);
    int blown = 0;
    c->feet_blown.connect([&] { ++blown; });
    c->push_input(f);
    fresh.ticks(1);
    EXPECT_EQ(blown, 1);
    EXPECT_EQ(c->feet_blown_count, 1);
    // The feet find nothing for 0.45 s: the climber hangs, and cannot lose them again.
    int hanging = 0;
    // 0.45 s is 27 ticks; counting stops on the first tick in another state, and the range of 26
    // to 27 leaves one tick for how the timer rounds.
    for (int i = 0; i < 40 && c->hands[Climber::LEFT].is_gripped(); ++i) {
      c->push_input(f);
      fresh.ticks(1);
      if (c->state == Climber::HANGING) ++hanging;
      else break;
    }
    EXPECT_GE(hanging, 26);
    EXPECT_LE(hanging, 27);
    // Back on the wall after 0.45 s, the gust takes the feet again at once.
    EXPECT_EQ(c->state, Climber::WALL);
    EXPECT_EQ(blown, 2);
  }

  // Airborne: 0.6 of the wind per second.
  PhysicsScene air;
  air.root()->make_child<Weather>(Vector3(5, 0, 0), 0.0f);
  Climber* a = add_climber(air.root(), Vector3(0, 1, 0));
  air.ticks(1);
  // The first tick has already changed the velocity; clearing it leaves just the next tick's push,
  // 5 × 0.6 / 60 = 0.05 m/s.
  a->set_linear_velocity(Vector3(0.0f));
  air.ticks(1);
  EXPECT_NEAR(a->linear_velocity().x, 5.0f * 0.6f * kDt, 1e-3f);
  EXPECT_VEC_NEAR(a->env_wind, Vector3(5, 0, 0), 1e-5f);
}

TEST_F(ClimberFatigueTest, BurnsReleaseAndKeepTheHandOffThePipe) {
  PhysicsScene fresh;
  ClimbInputFrame f;
  Climber* c = hang(fresh, 2, false, f);
  Hold* pipe = dynamic_cast<Hold*>(c->hands[Climber::RIGHT].body.get());
  std::vector<int> burned;
  c->hand_burned.connect([&](int side) { burned.push_back(side); });
  EXPECT_EQ(c->burn_hands_on(pipe), 1);
  EXPECT_THAT(burned, ElementsAre(Climber::RIGHT));
  EXPECT_EQ(c->burns, 1);
  // No tick runs in this test, so both timers still have the exact values the burn set.
  EXPECT_FLOAT_EQ(c->hands[Climber::RIGHT].cooldown, 0.9f);
  EXPECT_FLOAT_EQ(c->hands[Climber::RIGHT].ignore_timer, 1.0f);
  EXPECT_TRUE(c->hands[Climber::LEFT].is_gripped());
  // The right hand let go above, so no hand is left on the pipe and the return value, the number
  // of hands burned, is 0.
  EXPECT_EQ(c->burn_hands_on(pipe), 0);
  c->puppet = true;
  // The left hand does grip this hold, so the 0 comes from the puppet flag.
  EXPECT_EQ(c->burn_hands_on(c->hands[Climber::LEFT].body.get()), 0);
  EXPECT_EQ(c->burns, 1);
}

TEST_F(ClimberFatigueTest, LoadReportsOfHandsAndTheGround) {
  struct Case {
    const char* what;
    int hands;
    bool wall;
    bool car;
    float tension;
    float hand_force;
    float ground_force;
  };
  // Body mass times a fixed 9.8, about 539 N. Feet on the wall leave 38 %, or 102.4 N for each of
  // two hands. Standing in a car, the hands take 15 %; split in two that is 7.5 % each, which the
  // minimum of a tenth raises to 53.9 N, while the ground load stays the full weight.
  const float w = 55.0f * 9.8f;
  const Case cases[] = {
      {"hanging by one hand", 1, false, false, 0, w, 0},
      {"hanging by two", 2, false, false, 0, w / 2, 0},
      {"feet on the wall", 2, true, false, 0, w * 0.38f / 2, 0},
      {"standing in a car holding on", 1, false, true, 0, w * 0.15f, w},
      {"standing in a car with both hands: at least a tenth each", 2, false, true, 0, w * 0.1f, w},
      {"a teammate's rope pulls 100 N", 1, false, false, 100, w + 100, 0},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    fresh.world->set_gravity(Vector3(0, -3.0f, 0));  // the load weight does not follow it
    auto* recorder = fresh.root()->make_child<LoadRecorder>();
    if (k.car) {
      MechBody* car = HoldWall::mech_body(fresh.root(), Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
      car->mech = eng::Handle<eng::Node>(recorder);
      // Holds use tags 0 and 1, so 7 marks the car's floor in the loop below.
      car->mech_tag = 7;
    }
    if (k.wall) HoldWall::rock(fresh.root(), Vector3(0, 1, -1.0f), Vector3(4, 4, 1));
    const float y = k.car ? 0.6f : 1.0f;
    Climber* c = add_climber(fresh.root(), Vector3(0, y, 0));
    ClimbInputFrame f;
    for (int side = 0; side < k.hands; ++side) {
      Hold* hold = HoldWall::hold(fresh.root(), Vector3(side ? 0.19f : -0.19f, y + 0.5f, -0.44f));
      hold->mech = eng::Handle<eng::Node>(recorder);
      hold->mech_tag = side;
      c->hands[static_cast<std::size_t>(side)].attach(hold, hold->global_position(), Vector3(0, 0, 1), 0.68f);
      (side ? f.grab_right : f.grab_left) = true;
    }
    c->team_tension = k.tension;
    // Drops loads recorded during setup, so only the one tick counts.
    recorder->loads.clear();
    c->push_input(f);
    fresh.ticks(1);
    float hands_total = 0, ground = 0;
    int hand_reports = 0;
    for (const auto& load : recorder->loads) {
      EXPECT_EQ(load.who, c);
      EXPECT_EQ(load.force.x, 0.0f);
      if (load.tag == 7) {
        ground += -load.force.y;
      } else {
        ++hand_reports;
        EXPECT_NEAR(-load.force.y, k.hand_force, 0.05f) << k.what;
        hands_total += -load.force.y;
      }
    }
    // Without this count a hand that reports nothing would go unnoticed, since the loop checks
    // only loads that arrived.
    EXPECT_EQ(hand_reports, k.hands) << k.what;
    EXPECT_NEAR(ground, k.ground_force, 0.05f) << k.what;
  }
}

TEST_F(ClimberFatigueTest, APuppetReportsItsLoadsToo) {
  auto* recorder = scene.root()->make_child<LoadRecorder>();
  ClimbInputFrame f;
  Climber* c = hang(scene, 1, false, f);
  dynamic_cast<Hold*>(c->hands[0].body.get())->mech = eng::Handle<eng::Node>(recorder);
  c->puppet = true;
  // No input is pushed: a puppet must report from its grip state alone. The recorder is tied to
  // the one hold only, so one tick gives one report.
  scene.ticks(1);
  ASSERT_EQ(recorder->loads.size(), 1u);
  EXPECT_NEAR(recorder->loads[0].force.y, -55.0f * 9.8f, 0.05f);
}

TEST_F(ClimberFatigueTest, TheSmartEmoteAsksForHelpWhenHangingByWeakHands) {
  ClimbInputFrame f;
  Climber* c = hang(scene, 2, false, f);
  record(c);
  c->hands[0].strength = c->hands[1].strength = 30.0f;
  f.emote = ClimbInputFrame::EMOTE_SMART;
  c->push_input(f);
  scene.ticks(1);
  EXPECT_THAT(take_events(), Contains("emoted 3"));
  ASSERT_EQ(emote_points.size(), 1u);
  EXPECT_VEC_NEAR(emote_points[0], c->global_position() + Vector3(0, 0.9f, 0), 0.01f);
}

}  // namespace
}  // namespace tez::test
