// The rotten beam: break times by difficulty and crowd, crowd toasts, snap, regrowth, credits,
// and the reconcile table of a client's beam against the host's state.
#include "world/mech/rotten_beam.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/phys_layers.h"
#include "engine/physics/debris_body.h"
#include "mech_fakes.h"
#include "tests/support/physics_scene.h"
#include "world/mech/net_state_reader.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RottenBeamTest : public ::testing::Test {
 protected:
  RottenBeamTest() {
    hud = scene.root()->add_child(std::make_unique<FakeHud>());
    team = scene.root()->add_child(std::make_unique<FakeTeam>());
    auto b = std::make_unique<RottenBeam>();
    b->set_transform(eng::Transform3D(RottenBeam::basis_for(Vector3(0, 0, 1)), Vector3(0, 2, 0)));
    beam = scene.root()->add_child(std::move(b));
    for (int i = 0; i < 4; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
  }

  // Climbers first..first+n-1 each report one unit on the beam (the load of the next update).
  void load(int n, int first = 0) { load_on(beam, n, first); }
  // Reports go straight to the inner hold, so no grip or physics contact is involved. The index is
  // unchecked: first + n must stay within the four climbers the constructor makes.
  void load_on(RottenBeam* b, int n, int first = 0) {
    for (int i = first; i < first + n; ++i)
      b->inner_hold()->add_load(b->middle(), weight(1.0f), climbers[static_cast<std::size_t>(i)].get());
  }
  // Ticks with n climbers loading each tick until the beam snaps; the seconds from the tick
  // that started the cycle, or -1 after limit seconds.
  double seconds_to_snap(int n) { return seconds_to_snap_on(scene, beam, n); }
  // The first loaded tick only starts the cycle and leaves its time at 0, so it is not counted; a
  // lone climber on a normal beam then needs about 120 ticks for 2.0 s. The limit is turned into
  // ticks at 60 per second, and a beam still cracking at the limit gives -1, which fails the
  // callers' checks.
  double seconds_to_snap_on(PhysicsScene& s, RottenBeam* b, int n, double limit = 10.0) {
    load_on(b, n);
    s.ticks(1);
    EXPECT_EQ(b->phase, RottenBeam::CRACKING);
    int ticks = 0;
    while (b->phase == RottenBeam::CRACKING && ticks < limit * 60) {
      load_on(b, n);
      s.ticks(1);
      ++ticks;
    }
    return b->phase == RottenBeam::BROKEN ? ticks * s.dt() : -1.0;
  }
  // Looks at direct children of the root only, which is where the beam throws its pieces. Each
  // successful cast adds 1.
  int debris_count() const {
    int n = 0;
    for (const auto& c : scene.root()->children()) n += dynamic_cast<eng::DebrisBody*>(c.get()) != nullptr;
    return n;
  }

  // The scene owns the nodes behind the raw pointers below. Members are destroyed in reverse
  // order, so the climbers go first, while the beam that remembers them still exists.
  PhysicsScene scene;
  FakeHud* hud = nullptr;
  FakeTeam* team = nullptr;
  RottenBeam* beam = nullptr;
  // Owned here and not through the beam, so a test can destroy one in the middle of a cycle.
  std::vector<std::unique_ptr<Climber>> climbers;
};

// The input of length 3 checks that the direction is normalised. With y along (0, 0, 1) and x
// along (1, 0, 0), a turn of +0.3 about x takes y to about (0, -0.30, 0.96), so a positive angle
// lets the free end droop.
TEST(RottenBeamFrame, BasisForTipsTheFreeEndDownWithPositiveX) {
  const eng::Basis b = RottenBeam::basis_for(Vector3(0, 0, 3));
  EXPECT_NEAR(glm::distance(b.y(), Vector3(0, 0, 1)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(b.x(), Vector3(1, 0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(b.z(), Vector3(0, -1, 0)), 0.0f, 1e-6f);  // z points down
  const Vector3 tipped = eng::Basis(b.x(), 0.3f).xform(b.y());
  EXPECT_LT(tipped.y, 0.0f);
  // Straight up: x falls back to (1, 0, 0).
  const eng::Basis up = RottenBeam::basis_for(Vector3(0, 2, 0));
  EXPECT_NEAR(glm::distance(up.x(), Vector3(1, 0, 0)), 0.0f, 1e-6f);
}

// The outer half is a child of the inner one, so moving or scaling the inner half carries the
// whole beam. The middle lies 0.65 along the beam's direction from its origin at (0, 2, 0).
TEST_F(RottenBeamTest, GeometryHasTwoHoldsOfMultiplierOneWithTheHint) {
  ASSERT_NE(beam->inner_hold(), nullptr);
  ASSERT_NE(beam->outer_hold(), nullptr);
  EXPECT_EQ(beam->outer_half()->parent(), beam->inner_half());
  for (Hold* h : {beam->inner_hold(), beam->outer_hold()}) {
    EXPECT_EQ(h->kind, Hold::Kind::BEAM);
    EXPECT_EQ(h->grip_multiplier, 1.0f);
    EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS);
    EXPECT_EQ(h->mech.get(), beam);
    EXPECT_EQ(h->get_meta("hint").as_string(), "Гнилая балка трещит — перехватывайся быстрее!");
  }
  EXPECT_NEAR(glm::distance(beam->middle(), Vector3(0, 2, 0.65f)), 0.0f, 1e-5f);
}

// One row of the table: the mode flags, an optional climber record and the crowd, with the time to
// break they must give. An empty cfg means the default record.
struct BreakCase {
  const char* what;
  bool assist, hard;
  std::optional<std::array<float, 3>> cfg;  // assist min, assist max, hard factor
  int crowd;
  double seconds;
};

// The rows come from a base time divided by a crowd rate. Normal is 2.0 s, and two or three
// climbers halve it while four give 0.8 s, a rate of 2.5. Hard multiplies the base by its factor,
// 2.0 * 0.7 = 1.4, and two climbers then take 0.7 s. Easy starts from 3.75 s held within the
// record's range: 5 to 6 gives 5.0 and 1 to 3 gives 3.0.
TEST_F(RottenBeamTest, BreakTimesByDifficultyAndCrowd) {
  const std::vector<BreakCase> cases = {
      {"normal, one", false, false, {}, 1, 2.0},
      {"normal, two", false, false, {}, 2, 1.0},
      {"normal, three", false, false, {}, 3, 1.0},
      {"normal, four", false, false, {}, 4, 0.8},
      {"easy, one", true, false, {}, 1, 3.75},
      {"hard, one", false, true, {}, 1, 1.4},
      {"easy wins over hard", true, true, {}, 1, 3.75},
      {"easy, record clamps up", true, false, std::array<float, 3>{5.0f, 6.0f, 0.7f}, 1, 5.0},
      {"easy, record clamps down", true, false, std::array<float, 3>{1.0f, 3.0f, 0.7f}, 1, 3.0},
      {"hard, record factor", false, true, std::array<float, 3>{3.5f, 4.0f, 0.5f}, 1, 1.0},
      {"hard, two", false, true, {}, 2, 0.7},
  };
  // The scene and beam are new for each row but the climbers are shared, so both flags and the
  // whole record are set again; otherwise a record from one row would leak into the next.
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene s;
    auto* b = s.root()->add_child(std::make_unique<RottenBeam>());
    for (auto& cl : climbers) {
      cl->assist_active = c.assist;
      cl->hard_active = c.hard;
      cl->config = ClimberConfig();
      if (c.cfg) {
        cl->config.assist_rotten_min = (*c.cfg)[0];
        cl->config.assist_rotten_max = (*c.cfg)[1];
        cl->config.hard_rotten_factor = (*c.cfg)[2];
      }
    }
    // The slack is one and a half ticks, 0.025 s, enough for the break to land on a neighbouring
    // tick but far less than the gap between different expected times.
    EXPECT_NEAR(seconds_to_snap_on(s, b, c.crowd), c.seconds, 1.5 / 60.0);
  }
}

// Only one load is ever reported. The cycle does not need a climber to keep going, and the credit
// goes to a loader remembered from earlier in the cycle, not to whoever is on the beam when it
// breaks. The remembered riders are cleared by the snap.
TEST_F(RottenBeamTest, AGrabAndLetGoStillSnapsTwoSecondsLaterAndCreditsTheClimber) {
  load(1);
  scene.ticks(1);
  ASSERT_EQ(beam->phase, RottenBeam::CRACKING);
  EXPECT_TRUE(beam->player_on());
  int ticks = 0;
  while (beam->phase == RottenBeam::CRACKING && ticks < 600) {
    scene.ticks(1);
    ++ticks;
    EXPECT_EQ(beam->crowd_now, 0);  // nobody on it: the timer runs at rate 1
  }
  EXPECT_NEAR(ticks * scene.dt(), 2.0, 1.5 / 60.0);
  EXPECT_THAT(team->credits, ElementsAre("C0:beams"));
  EXPECT_THAT(hud->take(), ElementsAre("Гнилая балка сломалась!|1.6"));
  EXPECT_FALSE(beam->player_on());
  EXPECT_THAT(beam->riders(), IsEmpty());
}

// The announced crowd is a high-water mark for the cycle. Loads of 1, 1, 2, 2, 3, 2, 3 give a
// toast at the first 2 and the first 3 only; dropping to 2 does not lower the mark, so the return
// to 3 is silent. take() also empties the HUD's list, so each check sees only what is new.
TEST_F(RottenBeamTest, CrowdToastsRiseOnceAndOnlyWhereALoaderIsHere) {
  load(1);
  scene.ticks(1);
  load(1);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), IsEmpty());
  load(2);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), ElementsAre("Балка трещит под двоими!|1.8"));
  load(2);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), IsEmpty());
  load(3);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), ElementsAre("Балка трещит под троими!|1.8"));
  load(2);
  scene.ticks(1);
  load(3);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), IsEmpty());
  EXPECT_EQ(beam->crowd_said(), 3);
  // Riders are distinct climbers: seven ticks of repeated reports from C0, C1 and C2 still leave
  // three entries.
  EXPECT_EQ(beam->riders().size(), 3u);
}

// With puppets as the only loaders, the crowd jumps from 1 to 4 and the mark follows without a
// toast. Keeping the mark up to date matters because a later toast is decided by comparing against
// it.
TEST_F(RottenBeamTest, OnAClientNoCrowdToastButTheCrowdCountsAsAnnounced) {
  for (auto& c : climbers) c->puppet = true;
  load(1);
  scene.ticks(1);
  load(4);
  scene.ticks(1);
  EXPECT_EQ(beam->crowd_said(), 4);
  EXPECT_EQ(beam->crowd_now, 4);
  EXPECT_THAT(hud->take(), IsEmpty());
  // The snap toast shows on every peer that saw a climber load it, a client's puppets too.
  while (beam->phase == RottenBeam::CRACKING) scene.ticks(1);
  EXPECT_THAT(hud->take(), ElementsAre("Гнилая балка сломалась!|1.6"));
}

// The mode is read from the loaders during the cycle, not fixed at its start. About 0.5 s has
// passed under the 1.4 s limit when easy mode replaces it with 3.75 s; the clock runs on from
// there, leaving roughly 3.2 s rather than a full new time.
TEST_F(RottenBeamTest, EasyModeSwitchesOnMidCycleAndKeepsTheElapsedTime) {
  climbers[0]->hard_active = true;
  load(1);
  scene.ticks(1);
  EXPECT_TRUE(beam->hard_on());
  EXPECT_FLOAT_EQ(beam->break_limit(), 1.4f);
  for (int i = 0; i < 30; ++i) {
    load(1);
    scene.ticks(1);
  }
  const float elapsed = beam->phase_time();
  climbers[0]->assist_active = true;
  climbers[0]->hard_active = false;
  load(1);
  scene.ticks(1);
  EXPECT_TRUE(beam->assist_on());
  EXPECT_FLOAT_EQ(beam->break_limit(), 3.75f);
  EXPECT_NEAR(beam->phase_time(), elapsed + scene.dt(), 1e-4);
  // Changing the climber's record later does not change the copy taken.
  climbers[0]->config.assist_rotten_max = 10.0f;
  // If the record were read live, 3.75 held within 9 to 10 would give a limit of 9.0.
  climbers[0]->config.assist_rotten_min = 9.0f;
  EXPECT_FLOAT_EQ(beam->break_limit(), 3.75f);
  // A climber that leaves mid-cycle is simply not credited.
  climbers[0].reset();
  while (beam->phase == RottenBeam::CRACKING) scene.ticks(1);
  // The destroyed climber was the only rider, so the credit list stays empty. The beam has to
  // notice that a remembered climber is gone before it credits anyone.
  EXPECT_THAT(team->credits, IsEmpty());
}

// Covers a full cycle. The effects node joins after the beam, so the beam has to find it while
// running. The holds are off through both the broken and the regrowing phase and come back only
// when the beam is whole.
TEST_F(RottenBeamTest, SnapDropsTheHoldsForSevenPointSixSecondsAndThrowsTwoPieces) {
  auto* fx = scene.root()->add_child(std::make_unique<FakeJuice>());
  load(1);
  scene.ticks(1);
  while (beam->phase == RottenBeam::CRACKING) {
    load(1);
    scene.ticks(1);
  }
  EXPECT_THAT(fx->chips, ElementsAre(5, 7, 9, 16));  // three crack stages, then the snap
  EXPECT_THAT(fx->shakes, ElementsAre("0.10/15", "0.14/30", "0.18/45", "0.30/40"));
  EXPECT_EQ(fx->dust_puffs, 5);
  EXPECT_EQ(beam->cracks(), 3);
  EXPECT_EQ(beam->inner_hold()->collision_layer(), 0u);
  EXPECT_EQ(beam->outer_hold()->collision_layer(), 0u);
  EXPECT_FALSE(beam->inner_half()->is_visible());
  EXPECT_EQ(debris_count(), 2);
  // Loads while broken change nothing.
  int ticks = 0;
  // The switched-off hold layer serves as the stopwatch, capped at 1000 ticks so a beam that stays
  // broken ends the loop. The last pass loads the beam too, yet it finishes IDLE: loads from the
  // tick in which it becomes whole start no new cycle.
  while (beam->inner_hold()->collision_layer() == 0u && ticks < 1000) {
    load(2);
    scene.ticks(1);
    ++ticks;
    if (beam->phase == RottenBeam::REGROW) {
      EXPECT_TRUE(beam->inner_half()->is_visible());
      EXPECT_LE(beam->inner_half()->scale().x, 1.0f);
      EXPECT_GE(beam->inner_half()->scale().x, 0.05f - 1e-6f);
    }
  }
  // The 7.6 s span both phases, measured from the snap. The pieces live only 4.5 s, so they are
  // gone before the holds return.
  EXPECT_NEAR(ticks * scene.dt(), 7.6, 2.5 / 60.0);
  EXPECT_EQ(beam->phase, RottenBeam::IDLE);
  EXPECT_EQ(beam->outer_hold()->collision_layer(), PhysLayers::HOLDS);
  EXPECT_NEAR(beam->inner_half()->scale().x, 1.0f, 1e-6f);
  EXPECT_TRUE(beam->inner_half()->basis().is_equal_approx(eng::Basis()));
  EXPECT_EQ(debris_count(), 0);  // gone after 4.5 s
}

// The fixture adds no effects node by itself, so here the beam finds none and has to place its own
// puffs under the root.
TEST_F(RottenBeamTest, WithoutAnEffectsNodeTheBeamStillSnapsWithItsOwnPuffs) {
  load(1);
  scene.ticks(1);
  const std::size_t before = scene.root()->child_count();
  while (beam->phase == RottenBeam::CRACKING) scene.ticks(1);
  EXPECT_GT(scene.root()->child_count(), before);  // puffs and debris
}

// Puts the beam into a phase the way play does.
void drive_to(PhysicsScene& scene, RottenBeam* beam, RottenBeam::Phase p, const std::function<void(int)>& load) {
  // Walks the cycle in order and stops at the wanted phase, so each phase is reached through the
  // ones before it. IDLE returns without a tick, and snap() breaks the beam at once without
  // waiting for the break time. The load callback lets the caller choose the beam and climber.
  if (p == RottenBeam::IDLE) return;
  load(1);
  scene.ticks(1);
  if (p == RottenBeam::CRACKING) return;
  beam->snap();
  if (p == RottenBeam::BROKEN) return;
  while (beam->phase != RottenBeam::REGROW) scene.ticks(1);
}

// An idle or cracking beam takes the host's phase and time, except that a host already regrowing
// makes it snap first and start BROKEN at time 0. A broken beam accepts only a newer time for
// BROKEN, and a regrowing one ignores the host, so once broken a beam finishes the cycle on its
// own clock.
TEST_F(RottenBeamTest, ReconcileTableHostPhaseAgainstLocalPhase) {
  using P = RottenBeam::Phase;
  // takes_time tells whether the host's time is copied. When it is not, an unchanged phase must
  // keep its own time and a forced one must start at 0.
  struct Row {
    P local, host, after;
    bool takes_time;
  };
  const std::vector<Row> rows = {
      {P::IDLE, P::IDLE, P::IDLE, true},           {P::IDLE, P::CRACKING, P::CRACKING, true},
      {P::IDLE, P::BROKEN, P::BROKEN, true},       {P::IDLE, P::REGROW, P::BROKEN, false},
      {P::CRACKING, P::IDLE, P::IDLE, true},       {P::CRACKING, P::CRACKING, P::CRACKING, true},
      {P::CRACKING, P::BROKEN, P::BROKEN, true},   {P::CRACKING, P::REGROW, P::BROKEN, false},
      {P::BROKEN, P::IDLE, P::BROKEN, false},      {P::BROKEN, P::CRACKING, P::BROKEN, false},
      {P::BROKEN, P::BROKEN, P::BROKEN, true},     {P::BROKEN, P::REGROW, P::BROKEN, false},
      {P::REGROW, P::IDLE, P::REGROW, false},      {P::REGROW, P::CRACKING, P::REGROW, false},
      {P::REGROW, P::BROKEN, P::REGROW, false},    {P::REGROW, P::REGROW, P::REGROW, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(eng::fmt("local %d host %d", static_cast<int>(r.local), static_cast<int>(r.host)));
    PhysicsScene s;
    auto* b = s.root()->add_child(std::make_unique<RottenBeam>());
    auto c = cheap_climber("C");
    drive_to(s, b, r.local, [&](int) { b->inner_hold()->add_load(Vector3(0), weight(1), c.get()); });
    ASSERT_EQ(b->phase, r.local);
    const float before = b->phase_time();
    const std::size_t children = s.root()->child_count();
    const std::vector<float> host{static_cast<float>(r.host), 0.37f};
    b->net_apply(host);
    EXPECT_EQ(b->phase, r.after);
    if (r.takes_time) {
      EXPECT_FLOAT_EQ(b->phase_time(), 0.37f);
    } else if (r.local == r.after) {
      EXPECT_FLOAT_EQ(b->phase_time(), before);
    } else {
      EXPECT_FLOAT_EQ(b->phase_time(), 0.0f);
    }
    // A forced snap throws its pieces like a real one.
    const bool snapped = (r.local == P::IDLE || r.local == P::CRACKING) && r.after == P::BROKEN;
    // No tick runs between the two counts, so the pieces must be added inside net_apply itself.
    if (snapped) {
      EXPECT_GT(s.root()->child_count(), children);
    }
  }
}

// The first of the 40 ticks starts the cycle, so the beam is about 0.65 s in and visibly bent. The
// cancel must straighten both halves immediately, without a tick, and the next cycle must start at
// 0 rather than resume at 0.65 s.
TEST_F(RottenBeamTest, ACancelledCycleStraightensAndMayStartAgainNextTick) {
  for (int i = 0; i < 40; ++i) {
    load(1);
    scene.ticks(1);
  }
  EXPECT_FALSE(beam->inner_half()->basis().is_equal_approx(eng::Basis()));
  beam->net_apply(std::vector<float>{0.0f, 0.0f});
  EXPECT_EQ(beam->phase, RottenBeam::IDLE);
  EXPECT_TRUE(beam->inner_half()->basis().is_equal_approx(eng::Basis()));
  EXPECT_TRUE(beam->outer_half()->basis().is_equal_approx(eng::Basis()));
  load(1);
  scene.ticks(1);
  EXPECT_EQ(beam->phase, RottenBeam::CRACKING);
  EXPECT_FLOAT_EQ(beam->phase_time(), 0.0f);
}

// The state is two floats, the phase number and the time in that phase. After 20 ticks the time is
// 19 / 60, about 0.32 s, as the starting tick adds none.
TEST_F(RottenBeamTest, RoundTripsAndHostileArrays) {
  load(1);
  for (int i = 0; i < 20; ++i) scene.ticks(1);
  const std::vector<float> state = beam->net_state();
  ASSERT_EQ(state.size(), 2u);
  EXPECT_EQ(state[0], 1.0f);
  PhysicsScene other;
  auto* client = other.root()->add_child(std::make_unique<RottenBeam>());
  client->net_apply(state);
  EXPECT_EQ(client->phase, RottenBeam::CRACKING);
  EXPECT_FLOAT_EQ(client->phase_time(), beam->phase_time());
  EXPECT_EQ(client->net_state(), state);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each array must be refused as a whole. {2.0} and {2.0, inf} carry a valid BROKEN phase, so
  // applying the values one at a time would snap the beam before the missing or infinite time was
  // noticed.
  const std::vector<std::vector<float>> ignored = {{}, {2.0f}, {nan, 0.0f}, {2.0f, inf}, {2.0f, -inf}};
  for (const auto& a : ignored) {
    client->net_apply(a);
    EXPECT_EQ(client->phase, RottenBeam::CRACKING);
    EXPECT_FLOAT_EQ(client->phase_time(), beam->phase_time());
  }
  // Out-of-range values are clamped: a time below 0 becomes 0, a phase far above is REGROW
  // (which snaps a cracking beam), extra values are ignored.
  client->net_apply(std::vector<float>{1.0f, -50.0f, 9.0f});
  EXPECT_FLOAT_EQ(client->phase_time(), 0.0f);
  // The phase clamps to REGROW, which forces a snap on a cracking beam; the snap sets the time to
  // 0, so the huge time is not used.
  client->net_apply(std::vector<float>{1e9f, 1e9f});
  EXPECT_EQ(client->phase, RottenBeam::BROKEN);
  EXPECT_FLOAT_EQ(client->phase_time(), 0.0f);
  // BROKEN on BROKEN does copy the time, so here the clamp to MAX_TIME shows. That time is past
  // the broken phase's length, and a single tick moves the beam on to REGROW.
  client->net_apply(std::vector<float>{2.0f, 1e9f});
  EXPECT_FLOAT_EQ(client->phase_time(), NetStateReader::MAX_TIME);
  other.ticks(1);
  EXPECT_EQ(client->phase, RottenBeam::REGROW);
}

}  // namespace
}  // namespace tez::test

namespace tez::test {
namespace {

// Static meshes batch with the wall; a beam that moves must leave the batch first.
bool all_meshes_static(const eng::Node* n, bool want) {
  // Checks the descendants, not the node itself, and stops at the first mesh that differs. With
  // want false it demands that no mesh is static, which is stricter than finding one that moves. A
  // tree without meshes passes either way.
  for (const auto& c : n->children()) {
    if (const auto* m = dynamic_cast<const eng::MeshInstance3D*>(c.get()); m && m->is_static() != want) return false;
    if (!all_meshes_static(c.get(), want)) return false;
  }
  return true;
}

TEST_F(RottenBeamTest, AtRestItsMeshesAreStaticAndFromTheFirstLoadUntilItIsWholeAgainTheyAreNot) {
  scene.ticks(1);
  EXPECT_TRUE(all_meshes_static(beam, true));
  ASSERT_GT(seconds_to_snap(1), 0.0);
  EXPECT_TRUE(all_meshes_static(beam, false));
  // Broken, regrowing, then whole and idle: static again.
  int ticks = 0;
  // Capped at 20 s, well beyond the 7.6 s the beam needs, so a beam that fails to recover reaches
  // the assertion below instead of looping on.
  while (beam->phase != RottenBeam::IDLE && ticks < 20 * 60) {
    scene.ticks(1);
    ++ticks;
  }
  ASSERT_EQ(beam->phase, RottenBeam::IDLE);
  EXPECT_TRUE(all_meshes_static(beam, true));
  // A cancelled crack (the host says idle) is still again from the next tick.
  load(1);
  scene.ticks(1);
  ASSERT_EQ(beam->phase, RottenBeam::CRACKING);
  EXPECT_TRUE(all_meshes_static(beam, false));
  const float idle[] = {float(RottenBeam::IDLE), 0.0f};
  beam->net_apply(idle);
  // The cancel changes the phase at once, but the static flag is restored by the beam's update, so
  // one tick is needed before the check.
  scene.ticks(1);
  EXPECT_TRUE(all_meshes_static(beam, true));
}

}  // namespace
}  // namespace tez::test
