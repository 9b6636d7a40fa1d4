// The climber's dust, footprints and camera shakes through the shared effects node, read off
// the effects node's pools and a camera stand-in that records the trauma it gets.
#include "player/climber_juice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/i_trauma_receiver.h"
#include "core/juice.h"
#include "tests/player/climber_fixture.h"
#include "tests/player/fake_belay_rope.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

// Checks the effects that a climber's state and signals cause, by setting the climber's fields or
// emitting its signals directly and then reading the results. Puffs and prints are counted in the
// shared Juice node's pools, and shakes are collected by this recorder, which no test hands to the
// effects code: it joins the receiver group when it becomes ready. Most effects that depend on
// movement compare one fx->tick() with the one before, so the order of the ticks matters.
class TraumaRecorder : public eng::Node, public ITraumaReceiver {
 public:
  TraumaRecorder() : eng::Node("CameraRig") {}
  std::vector<float> shakes;
  void add_trauma(float amount) override { shakes.push_back(amount); }

 protected:
  void _ready() override { add_to_group(ITraumaReceiver::GROUP); }
};

// Compares the three colour channels within a small tolerance; alpha is ignored.
bool same_color(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f;
}

TEST(ClimberJuiceColorTest, DustBandsAreStrict) {
  struct Case {
    float height;
    float wet;
    Color want;
  };
  // A height exactly on a limit belongs to the lower band: 100 is still mine dust and 100.01 is
  // snow. Wetness is tested before height, so 0.4 gives water even at 200 m, while 0.3 is not yet
  // wet enough and the height decides.
  const Case cases[] = {
      {100.0f, 0.0f, ClimberJuice::C_DUST_MINE}, {100.01f, 0.0f, ClimberJuice::C_SNOW},
      {147.0f, 0.0f, ClimberJuice::C_SNOW},      {147.5f, 0.0f, ClimberJuice::C_ICE},
      {41.0f, 0.0f, ClimberJuice::C_DUST_FOOT},  {41.5f, 0.0f, ClimberJuice::C_DUST_MINE},
      {-5.0f, 0.0f, ClimberJuice::C_DUST_FOOT},  {10.0f, 0.4f, ClimberJuice::C_WATER},
      {200.0f, 0.4f, ClimberJuice::C_WATER},     {200.0f, 0.3f, ClimberJuice::C_ICE},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(same_color(ClimberJuice::dust_color(c.height, c.wet), c.want)) << c.height << " wet " << c.wet;
}

class ClimberJuiceTest : public test::ClimberFixture {
 protected:
  void SetUp() override {
    juice_node = scene.root()->make_child<Juice>();
    camera = scene.root()->make_child<TraumaRecorder>();
    climber = spawn(Vector3(0.0f, 120.5f, 0.0f));
    climber->puppet = true;  // the body velocity is net_velocity, set by the tests
    auto j = std::make_unique<ClimberJuice>();
    // Set before the node is added, so the climber is already known when the node enters the
    // scene.
    j->climber = climber;
    fx = scene.root()->add_child(std::move(j));
  }

  int live_puffs() const {
    return static_cast<int>(std::count_if(juice_node->puffs().begin(), juice_node->puffs().end(),
                                          [](const Juice::Puff& p) { return p.life > 0.0f; }));
  }
  int live_prints() const {
    return static_cast<int>(std::count_if(juice_node->prints().begin(), juice_node->prints().end(),
                                          [](const Juice::Print& p) { return p.life > 0.0f; }));
  }
  // Grounded at a point, one tick.
  void stand_at(const Vector3& p) {
    climber->grounded = true;
    climber->ground_point = p;
    fx->tick();
  }

  Juice* juice_node = nullptr;
  TraumaRecorder* camera = nullptr;
  Climber* climber = nullptr;
  ClimberJuice* fx = nullptr;
};

TEST_F(ClimberJuiceTest, SnowWalkPrintsEveryStepAlternatingFromTheLeft) {
  stand_at(Vector3(0.0f, 120.0f, 0.0f));
  std::vector<float> sides;
  int prints = 0;
  for (int i = 1; i <= 43; ++i) {
    stand_at(Vector3(0.1f * static_cast<float>(i), 120.0f, 0.0f));
    if (live_prints() > prints) {
      prints = live_prints();
      // Read after the print, so this is the side of the following one. A new node starts at 1,
      // hence the first value recorded is -1.
      sides.push_back(fx->next_side());
    }
  }
  // 4.3 m of travel at 0.1 m a tick: a print at each fifth tick (0.5 m >= 0.42 m).
  ASSERT_EQ(prints, 8);
  for (std::size_t i = 0; i < sides.size(); ++i) EXPECT_EQ(sides[i], i % 2 == 0 ? -1.0f : 1.0f);
}

TEST_F(ClimberJuiceTest, NoPrintsBelowTheSnowOnIceSlopesMovingFloorsOrTeleports) {
  struct Case {
    const char* name;
    float y;
    bool ice;
    float normal_y;
    bool on_mech;
  };
  const Case cases[] = {{"below snow", 99.0f, false, 1.0f, false},
                        {"ice", 120.0f, true, 1.0f, false},
                        {"slope", 120.0f, false, 0.6f, false},
                        {"moving floor", 120.0f, false, 1.0f, true}};
  MechBody* mech = test::HoldWall::mech_body(scene.root(), Vector3(0, 119.5f, 0), Vector3(2, 1, 2));
  for (const Case& c : cases) {
    climber->on_ice = c.ice;
    // The x part makes the normal unit length: for normal_y = 0.6 it is 0.8.
    climber->ground_normal = glm::normalize(Vector3(std::sqrt(1.0f - c.normal_y * c.normal_y), c.normal_y, 0.0f));
    climber->ground_body = c.on_mech ? static_cast<eng::CollisionObject*>(mech) : nullptr;
    // The walk covers 2.9 m, enough for five prints on level snow, so a count of zero means the
    // condition blocked them.
    for (int i = 0; i < 30; ++i) stand_at(Vector3(0.1f * static_cast<float>(i), c.y, 0.0f));
    EXPECT_EQ(live_prints(), 0) << c.name;
  }
  // On a static body at 120 m prints come; a jump of more than 3 m prints nothing.
  climber->on_ice = false;
  climber->ground_normal = Vector3(0, 1, 0);
  // Stands away from the path at z = 20; it serves just as a ground body that is static.
  eng::StaticBody* rock = test::HoldWall::rock(scene.root(), Vector3(0, 119.5f, 20), Vector3(4, 1, 4));
  climber->ground_body = static_cast<eng::CollisionObject*>(rock);
  stand_at(Vector3(0, 120, 0));
  stand_at(Vector3(0.4f, 120, 0));
  // The 0.4 m walked so far is just short of the 0.42 m step.
  const float acc = fx->step_distance();
  stand_at(Vector3(10.0f, 120, 0));
  EXPECT_EQ(live_prints(), 0) << "the teleport step prints nothing";
  EXPECT_FLOAT_EQ(fx->step_distance(), acc);
  // The jump neither added to the distance nor cleared it: 0.4 m plus this 0.1 m passes 0.42 m and
  // prints.
  stand_at(Vector3(10.1f, 120, 0));
  EXPECT_EQ(live_prints(), 1);
}

TEST_F(ClimberJuiceTest, HardLandingsRaiseDustAndShake) {
  // The fall speed is set on the airborne tick and is already zero on the landing tick, so the
  // effects must remember it from the tick before.
  auto land = [&](float vy) {
    climber->grounded = false;
    climber->net_velocity = Vector3(0, vy, 0);
    fx->tick();
    climber->grounded = true;
    climber->ground_point = Vector3(0, 50, 0);
    climber->net_velocity = Vector3(0.0f);
    fx->tick();
  };
  land(-6.0f);
  EXPECT_EQ(live_puffs(), 0);
  EXPECT_TRUE(camera->shakes.empty());
  land(-10.5f);
  EXPECT_EQ(live_puffs(), 9);
  ASSERT_EQ(camera->shakes.size(), 1u);
  EXPECT_NEAR(camera->shakes[0], 0.27f, 1e-5f);
  land(-20.0f);
  // The earlier 9 puffs are still alive, so the count is a running total.
  EXPECT_EQ(live_puffs(), 9 + 12);
  EXPECT_NEAR(camera->shakes.back(), 0.42f, 1e-5f);
}

TEST_F(ClimberJuiceTest, EventsShakeAndDust) {
  climber->jumped.emit(Climber::DYNO);
  climber->jumped.emit(Climber::WALL_KICK);
  climber->jumped.emit(Climber::GROUND);
  climber->jumped.emit(Climber::MANTLE);
  EXPECT_EQ(live_puffs(), 6 + 4 + 3);
  climber->knocked.emit("boom");
  climber->hand_slipped.emit(1);
  // Six signals have been emitted but four shakes are expected, so some of them shake nothing.
  // Comparing by index also fixes the order.
  const std::vector<float> want{0.34f, 0.18f, 0.28f, 0.08f};
  ASSERT_EQ(camera->shakes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(camera->shakes[i], want[i], 1e-6f);

  // Grip dust: 4 puffs above the snow line, 3 below, spray colour on a wet hold.
  const int before = live_puffs();
  // Above the 0.3 wetness limit. Both grips below use this hand, and the second, at 60 m, would
  // raise mine dust if it were dry.
  climber->hands[0].wet = 0.4f;
  climber->hand_gripped.emit(0, Vector3(0, 120, 0));
  EXPECT_EQ(live_puffs(), before + 4);
  climber->hand_gripped.emit(0, Vector3(0, 60, 0));
  EXPECT_EQ(live_puffs(), before + 7);
  // The cursor is one past the last puff written. This index is valid only while the cursor is not
  // 0.
  const Juice::Puff& last = juice_node->puffs()[static_cast<std::size_t>(juice_node->puff_cursor() - 1)];
  // The effects node lightens each puff by up to 15 %: spray stays blue, not mine grey.
  EXPECT_GT(last.color.b, 0.95f);
  EXPECT_LT(last.color.r, 0.7f);
}

TEST_F(ClimberJuiceTest, RopeCatchShakesByFallOnceTheRopeExists) {
  auto* rope = scene.root()->make_child<test::FakeBelayRope>();
  // The rope is in the scene but is not yet the climber's tether, so this tick must not connect to
  // it.
  fx->tick();
  EXPECT_FALSE(fx->rope_connected());
  climber->tether = rope;
  fx->tick();
  // A second tick with the same tether must not connect again, or each catch would shake twice.
  fx->tick();
  EXPECT_TRUE(fx->rope_connected());
  rope->caught.emit(10.0f);
  rope->caught.emit(1.0f);
  ASSERT_EQ(camera->shakes.size(), 2u) << "connected once";
  EXPECT_NEAR(camera->shakes[0], 0.45f, 1e-6f);
  EXPECT_NEAR(camera->shakes[1], 0.19f, 1e-6f);
}

TEST(ClimberJuiceInertTest, WithoutAClimberNothingHappens) {
  test::PhysicsScene scene;
  scene.root()->make_child<Juice>();
  auto* j = scene.root()->make_child<ClimberJuice>();
  // Ticked both directly and through the scene; next_side keeps its starting value.
  j->tick();
  scene.ticks(3);
  EXPECT_EQ(j->next_side(), 1.0f);
}

}  // namespace
}  // namespace tez
