// The wobbly rock: fall times by crowd, toasts, fall and regrowth, credits, and the reconcile
// table of a client's rock against the host's state.
#include "world/mech/wobbly_rock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "core/phys_layers.h"
#include "engine/physics/debris_body.h"
#include "mech_fakes.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every test gets one rock at y = 3, four climbers named C0 to C3, and fakes that record toasts
// and credits. The climbers serve only as sources of load: nothing here simulates a grip, so a
// test adds the load by hand before each tick that should feel it.
class WobblyRockTest : public ::testing::Test {
 protected:
  WobblyRockTest() {
    hud = scene.root()->add_child(std::make_unique<FakeHud>());
    team = scene.root()->add_child(std::make_unique<FakeTeam>());
    rock = add_rock(scene);
    for (int i = 0; i < 4; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
  }
  // Static and free of the fixture's fakes, so a test can build a second rock in a scene of its
  // own, where no fake HUD or team is present.
  static WobblyRock* add_rock(PhysicsScene& s) {
    auto r = std::make_unique<WobblyRock>();
    r->set_position(Vector3(0, 3, 0));
    return s.root()->add_child(std::move(r));
  }
  // n may be at most 4, the number of climbers made by the constructor. The climbers are taken
  // from the front, so load(1) followed by load(2) means C0 stays and C1 joins.
  void load_on(WobblyRock* r, int n) {
    for (int i = 0; i < n; ++i)
      r->hold()->add_load(r->hold()->global_position(), weight(1.0f), climbers[static_cast<std::size_t>(i)].get());
  }
  void load(int n) { load_on(rock, n); }
  // Seconds from the first load until the rock is gone, loading n climbers every tick while
  // the hold is in play.
  double seconds_to_fall(PhysicsScene& s, WobblyRock* r, int n) {
    // This first loaded tick starts the wobble and is not counted, so the time runs from the
    // moment the rock has noticed its load.
    load_on(r, n);
    s.ticks(1);
    int ticks = 0;
    while (r->phase != WobblyRock::GONE && ticks < 600) {
      load_on(r, n);
      s.ticks(1);
      ++ticks;
    }
    // A rock still there after 600 ticks gives -1, which lies outside the tolerance of any
    // expected time and so fails the caller's check.
    return r->phase == WobblyRock::GONE ? ticks * s.dt() : -1.0;
  }

  PhysicsScene scene;
  FakeHud* hud = nullptr;
  FakeTeam* team = nullptr;
  WobblyRock* rock = nullptr;
  std::vector<std::unique_ptr<Climber>> climbers;
};

TEST_F(WobblyRockTest, GeometryIsAKnobHoldAtRest) {
  ASSERT_NE(rock->hold(), nullptr);
  EXPECT_EQ(rock->hold()->kind, Hold::Kind::KNOB);
  EXPECT_FLOAT_EQ(rock->hold()->grip_multiplier, 1.05f);
  EXPECT_EQ(rock->hold()->get_meta("hint").as_string(), "Камень шатается! Скорее перехватись на надёжный зацеп");
  EXPECT_NEAR(glm::distance(rock->rock()->position(), Vector3(0, 0, 0.55f * 0.17f)), 0.0f, 1e-6f);
}

TEST_F(WobblyRockTest, FallTimesByCrowd) {
  // Two and three climbers share one time, and only a fourth shortens it further. At 60 ticks a
  // second the times are about 75, 48, 48 and 43 ticks, checked to within one and a half ticks.
  const std::vector<std::pair<int, double>> table = {{1, 1.25}, {2, 0.8}, {3, 0.8}, {4, 0.71}};
  for (auto [n, seconds] : table) {
    SCOPED_TRACE(n);
    PhysicsScene s;
    WobblyRock* r = add_rock(s);
    EXPECT_NEAR(seconds_to_fall(s, r, n), seconds, 1.5 / 60.0);
  }
}

TEST_F(WobblyRockTest, ToastsCreditsAndTheWayBack) {
  load(1);
  scene.ticks(1);
  EXPECT_EQ(rock->phase, WobblyRock::WOBBLE);
  EXPECT_THAT(hud->take(), ElementsAre("Камень шатается!|1.2"));
  // C1 joins C0 during the wobble. The crowd toast comes once; the same two climbers on the next
  // tick stay silent.
  load(2);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), ElementsAre("Камень не держит двоих!|1.6"));
  load(2);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), IsEmpty());
  // The rock moves while wobbling, and its hold with it.
  EXPECT_GT(glm::distance(rock->hold()->global_position(), rock->to_global(rock->rest())), 1e-4f);
  while (rock->phase != WobblyRock::GONE) {
    load(1);
    scene.ticks(1);
    // Sliding alone does not take the hold out of play; its layer drops to 0 only once the rock is
    // gone.
    if (rock->phase == WobblyRock::SLIDE) {
      EXPECT_EQ(rock->hold()->collision_layer(), PhysLayers::HOLDS);
    }
  }
  EXPECT_THAT(hud->take(), ElementsAre("Камень выпал из стены!|1.6"));
  // C1 has been off the rock since its two loaded ticks, yet is credited too: whoever rode during
  // the wobble counts, not just those on it at the fall.
  EXPECT_THAT(team->credits, ElementsAre("C0:rocks", "C1:rocks"));
  EXPECT_EQ(rock->hold()->collision_layer(), 0u);
  EXPECT_FALSE(rock->rock()->is_visible());
  int ticks = 0;
  while (rock->phase != WobblyRock::IDLE && ticks < 1000) {
    // Loading goes on while the rock is gone and regrowing, to show that this neither delays the
    // 6.5 s return nor starts a new wobble early.
    load(1);
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_NEAR(ticks * scene.dt(), 6.5, 2.5 / 60.0);
  EXPECT_EQ(rock->hold()->collision_layer(), PhysLayers::HOLDS);
  EXPECT_TRUE(rock->rock()->is_visible());
  EXPECT_NEAR(rock->rock()->scale().x, 1.0f, 1e-5f);
  EXPECT_TRUE(rock->rock()->basis().is_equal_approx(eng::Basis()));
}

TEST_F(WobblyRockTest, APuppetsLoadShowsWobbleButNotTheCrowd) {
  for (auto& c : climbers) c->puppet = true;
  load(1);
  scene.ticks(1);
  load(3);
  scene.ticks(1);
  // The crowd of three is still recorded; only its toast is held back when all the climbers are
  // puppets.
  EXPECT_EQ(rock->crowd_said(), 3);
  EXPECT_THAT(hud->take(), ElementsAre("Камень шатается!|1.2"));
}

// Brings a fresh, idle rock to phase p and stops on the tick that enters it. One loaded tick is
// enough: the later phases follow by themselves without further load.
void drive_to(PhysicsScene& s, WobblyRock* r, WobblyRock::Phase p, const std::function<void()>& load) {
  if (p == WobblyRock::IDLE) return;
  load();
  s.ticks(1);
  if (p == WobblyRock::WOBBLE) return;
  while (r->phase != p) s.ticks(1);
}

// Covers all 25 pairs. The host can only push a rock forward, never back to an earlier phase, and
// a regrowing rock ignores it entirely. A host in REGROW sends an idle, wobbling or sliding rock
// to GONE at time 0, so it starts its own wait.
TEST_F(WobblyRockTest, ReconcileTableHostPhaseAgainstLocalPhase) {
  using P = WobblyRock::Phase;
  struct Row {
    P local, host, after;
    float time;  // expected time after; < 0: unchanged
  };
  // An idle rock that hears of a slide does not jump into it but enters WOBBLE with this much time
  // already elapsed, dropping the host's 0.37.
  const float wobble = 0.9f;
  const std::vector<Row> rows = {
      {P::IDLE, P::IDLE, P::IDLE, -1},     {P::IDLE, P::WOBBLE, P::WOBBLE, 0.37f},
      {P::IDLE, P::SLIDE, P::WOBBLE, wobble}, {P::IDLE, P::GONE, P::GONE, 0.37f},
      {P::IDLE, P::REGROW, P::GONE, 0.0f},
      {P::WOBBLE, P::IDLE, P::WOBBLE, -1}, {P::WOBBLE, P::WOBBLE, P::WOBBLE, 0.37f},
      {P::WOBBLE, P::SLIDE, P::WOBBLE, -1}, {P::WOBBLE, P::GONE, P::GONE, 0.37f},
      {P::WOBBLE, P::REGROW, P::GONE, 0.0f},
      {P::SLIDE, P::IDLE, P::SLIDE, -1},   {P::SLIDE, P::WOBBLE, P::SLIDE, -1},
      {P::SLIDE, P::SLIDE, P::SLIDE, -1},  {P::SLIDE, P::GONE, P::GONE, 0.37f},
      {P::SLIDE, P::REGROW, P::GONE, 0.0f},
      {P::GONE, P::IDLE, P::GONE, -1},     {P::GONE, P::WOBBLE, P::GONE, -1},
      {P::GONE, P::SLIDE, P::GONE, -1},    {P::GONE, P::GONE, P::GONE, 0.37f},
      {P::GONE, P::REGROW, P::GONE, -1},
      {P::REGROW, P::IDLE, P::REGROW, -1}, {P::REGROW, P::WOBBLE, P::REGROW, -1},
      {P::REGROW, P::SLIDE, P::REGROW, -1}, {P::REGROW, P::GONE, P::REGROW, -1},
      {P::REGROW, P::REGROW, P::REGROW, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(eng::fmt("local %d host %d", static_cast<int>(r.local), static_cast<int>(r.host)));
    PhysicsScene s;
    WobblyRock* k = add_rock(s);
    drive_to(s, k, r.local, [&] { load_on(k, 1); });
    ASSERT_EQ(k->phase, r.local);
    const float before = k->phase_time();
    k->net_apply(std::vector<float>{static_cast<float>(r.host), 0.37f});
    EXPECT_EQ(k->phase, r.after);
    // Where the table says unchanged, the time must equal the one read just before the call, which
    // shows that 0.37 was not taken over along with an ignored phase.
    EXPECT_FLOAT_EQ(k->phase_time(), r.time < 0 ? before : r.time);
  }
}

TEST_F(WobblyRockTest, AnIdleClientRockTakingTheHostsSlideWobblesOneTickThenSlidesSilently) {
  // The array is phase, then time; 2 is SLIDE.
  rock->net_apply(std::vector<float>{2.0f, 0.1f});
  EXPECT_EQ(rock->phase, WobblyRock::WOBBLE);
  EXPECT_FALSE(rock->player_on());
  EXPECT_THAT(rock->riders(), IsEmpty());
  scene.ticks(1);
  EXPECT_EQ(rock->phase, WobblyRock::SLIDE);
  EXPECT_THAT(hud->take(), IsEmpty());
  // No cancel: the host's idle rock leaves it sliding, and it falls on its own.
  rock->net_apply(std::vector<float>{0.0f, 0.0f});
  EXPECT_EQ(rock->phase, WobblyRock::SLIDE);
  scene.ticks(30);
  EXPECT_EQ(rock->phase, WobblyRock::GONE);
  EXPECT_THAT(hud->take(), IsEmpty());  // no climber loaded it here
  EXPECT_THAT(team->credits, IsEmpty());
}

TEST_F(WobblyRockTest, RoundTripsAndHostileArrays) {
  load(1);
  // The nine ticks after the first run without load, and the rock is still wobbling: letting go
  // does not cancel it.
  scene.ticks(10);
  const std::vector<float> state = rock->net_state();
  ASSERT_EQ(state.size(), 2u);
  EXPECT_EQ(state[0], 1.0f);
  PhysicsScene other;
  WobblyRock* client = add_rock(other);
  client->net_apply(state);
  EXPECT_EQ(client->net_state(), state);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The readable phase in these arrays is 3, GONE, which would drop a wobbling rock at once, so
  // taking over even part of a bad array would show in the state.
  for (const auto& a : std::vector<std::vector<float>>{{}, {3.0f}, {3.0f, nan}, {nan, nan}}) {
    client->net_apply(a);
    EXPECT_EQ(client->net_state(), state);
  }
  client->net_apply(std::vector<float>{-7.0f, 0.5f});  // clamps to IDLE: no cancel, time kept
  EXPECT_EQ(client->net_state(), state);
  client->net_apply(std::vector<float>{3.4f, 2.0f});  // rounds to GONE: falls, takes the time
  EXPECT_EQ(client->phase, WobblyRock::GONE);
  EXPECT_FLOAT_EQ(client->phase_time(), 2.0f);
}

}  // namespace
}  // namespace tez::test
