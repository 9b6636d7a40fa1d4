// The ice bridge: slab crack and regrowth times by difficulty and crowd, the crack marks and
// their seeded draw, shattering into two halves, the cracking message, and the per-slab
// reconciliation with the host's state.
#include "world/mech/ice_bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/debris_body.h"
#include "mech_fakes.h"
#include "sound_count.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tree owns the hud, juice and bridge, so the fixture keeps plain pointers to them. The four
// climbers belong to the fixture itself and are not in the tree: a test puts their weight on a
// slab by reporting a load, not by moving them.
class IceBridgeTest : public ::testing::Test {
 protected:
  // The sound counter needs scene.tree, so the scene must stay declared before sounds: members are
  // built in the order of declaration, not in the order of this list.
  IceBridgeTest() : sounds(scene.tree) {
    hud = scene.root()->add_child(std::make_unique<FakeHud>());
    fx = scene.root()->add_child(std::make_unique<FakeJuice>());
    bridge = add_bridge(scene, home);
    for (int i = 0; i < 4; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
  }

  // Static, so that a test can also build a bridge in a scene of its own. The position is set
  // before the bridge enters the tree, because the marks it draws depend on where it stands.
  static IceBridge* add_bridge(PhysicsScene& s, const Vector3& at) {
    auto b = std::make_unique<IceBridge>();
    b->set_position(at);
    return s.root()->add_child(std::move(b));
  }
  // Climbers first..first+n-1 stand on slab i (their weight for the next update).
  void stand(int i, int n = 1, int first = 0, IceBridge* on = nullptr) {
    // Without an explicit bridge the load goes to the fixture's own one.
    IceBridge* b = on ? on : bridge;
    // The load holds for one tick only, so a test that wants a climber to stay must call this
    // again before each tick. There are four climbers, so first + n must not exceed 4.
    for (int k = first; k < first + n; ++k)
      b->body(i)->add_load(b->to_global(b->slab_top(i)), weight(1.0f), climbers[static_cast<std::size_t>(k)].get());
  }
  int debris_count() const {
    int n = 0;
    // Each comparison adds 0 or 1. Only direct children of the root are looked at, which is where
    // the halves of a slab are put.
    for (const auto& c : scene.root()->children()) n += dynamic_cast<eng::DebrisBody*>(c.get()) != nullptr;
    return n;
  }

  const Vector3 home{4.0f, 10.0f, -2.0f};
  PhysicsScene scene;
  SoundCount sounds;
  FakeHud* hud = nullptr;
  FakeJuice* fx = nullptr;
  IceBridge* bridge = nullptr;
  std::vector<std::unique_ptr<Climber>> climbers;
};

// Slab i is centred at x = -(i + 0.5) * 1.3, so slab 0 lies at -0.65 and six pitches give the
// length of 7.8.
TEST_F(IceBridgeTest, SlabsAreIcyMovingFloorsInARowAlongMinusX) {
  EXPECT_FLOAT_EQ(bridge->length(), 7.8f);
  ASSERT_EQ(bridge->slab_count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    MechBody* b = bridge->body(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), eng::fmt("IceSlab%d", i));
    EXPECT_EQ(b->mech.get(), bridge);
    EXPECT_EQ(b->mech_tag, i);
    EXPECT_EQ(b->collision_layer(), PhysLayers::MECHANISMS);
    EXPECT_TRUE(b->get_meta("ice").as_bool());
    EXPECT_EQ(b->get_meta("hint").as_string(), "Ледяной мост трещит — беги, не останавливайся!");
    // The centre lies 0.12 down, half the thickness of 0.24, which brings the top face to y = 0.
    EXPECT_NEAR(glm::distance(b->global_position(), home + Vector3(-(i + 0.5f) * 1.3f, -0.12f, 0.0f)), 0.0f, 1e-5f);
    ASSERT_NE(b->first_shape(), nullptr);
    // 1.27 long on a pitch of 1.3 leaves a gap of 0.03 between neighbours.
    EXPECT_NEAR(glm::distance(b->first_shape()->shape().size, Vector3(1.27f, 0.24f, 1.25f)), 0.0f, 1e-6f);
    for (int j = 0; j < IceBridge::MARKS; ++j) {
      ASSERT_NE(bridge->mark(i, j), nullptr);
      EXPECT_FALSE(bridge->mark(i, j)->is_visible());
    }
    EXPECT_NE(bridge->icicle(i, 1), nullptr);
    EXPECT_EQ(bridge->phase(i), IceBridge::IDLE);
  }
  // The walking surface is at the bridge's own y = 0.
  const auto hit = scene.world->intersect_ray(home + Vector3(-2.0f, 2.0f, 0.3f), home + Vector3(-2.0f, -2.0f, 0.3f),
                                              eng::QueryParams{.mask = PhysLayers::MECHANISMS});
  // The ray goes down at x = -2.0 from the bridge, inside slab 1, which reaches from -1.315 to
  // -2.585.
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.y, home.y, 1e-4f);
  EXPECT_EQ(hit->body, bridge->body(1));
}

// One row of the crack time table. With stay false the load is reported for the first tick only,
// which shows that a crack once begun runs to its end without anyone on the slab.
struct CrackCase {
  const char* what;
  std::vector<int> modes;  // per climber standing: 0 normal, 1 assisted, 2 hard
  bool stay;               // the climbers stay on the slab every tick
  double seconds;
};

// The base time is 0.85 s. Easy divides it by 0.6 (about 1.42 s), hard brings it to 0.68, two or
// three climbers halve it and four bring it to 0.34. The mixed rows pin two more rules: the
// climber reported last sets the difficulty, and a crowd counts only while it stands there, since
// "normal then hard" for one tick takes 0.68 and not half of that.
TEST_F(IceBridgeTest, CrackTimesByDifficultyAndCrowd) {
  const std::vector<CrackCase> cases = {
      {"normal, one", {0}, true, 0.85},
      {"normal, one tick then gone", {0}, false, 0.85},
      {"easy", {1}, true, 0.85 / 0.6},
      {"hard", {2}, true, 0.68},
      {"two", {0, 0}, true, 0.425},
      {"three", {0, 0, 0}, true, 0.425},
      {"four", {0, 0, 0, 0}, true, 0.34},
      {"easy then hard: hard decides", {1, 2}, false, 0.68},
      {"hard then easy: easy decides", {2, 1}, false, 0.85 / 0.6},
      {"normal then hard", {0, 2}, false, 0.68},
  };
  for (const CrackCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each row, so that slabs broken by one row cannot affect the next.
    PhysicsScene s;
    IceBridge* b = add_bridge(s, home);
    const int n = static_cast<int>(c.modes.size());
    for (int k = 0; k < n; ++k) {
      // The climbers are shared by all rows, so both flags are written each time to clear what an
      // earlier row left.
      climbers[static_cast<std::size_t>(k)]->assist_active = c.modes[static_cast<std::size_t>(k)] == 1;
      climbers[static_cast<std::size_t>(k)]->hard_active = c.modes[static_cast<std::size_t>(k)] == 2;
    }
    stand(2, n, 0, b);
    // This tick only starts the crack and adds nothing to its timer, so the count below begins
    // after it: 0.85 s is 51 ticks.
    s.ticks(1);
    ASSERT_EQ(b->phase(2), IceBridge::CRACKING);
    int ticks = 0;
    // The cap ends the loop if the slab never breaks; the phase check after it then fails.
    while (b->phase(2) == IceBridge::CRACKING && ticks < 600) {
      if (c.stay) stand(2, n, 0, b);
      s.ticks(1);
      ++ticks;
    }
    EXPECT_EQ(b->phase(2), IceBridge::BROKEN);
    EXPECT_NEAR(ticks * s.dt(), c.seconds, 1.5 / 60.0);
    for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(b->phase(i), IceBridge::IDLE);
  }
}

// Nobody stays on the slab after the first tick, so the crack runs at the normal rate of one
// climber.
TEST_F(IceBridgeTest, MarksShowOneByOneAndTheMeshShiversWhileTheBodyStays) {
  stand(0);
  scene.ticks(1);  // begins cracking
  EXPECT_EQ(bridge->marks_shown(0), 0);
  const Vector3 body_at = bridge->body(0)->global_position();
  std::vector<int> shown;
  float most = 0.0f;
  while (bridge->phase(0) == IceBridge::CRACKING) {
    scene.ticks(1);
    // Only changes are recorded, so the list holds the steps of the count and not one entry per
    // tick.
    if (shown.empty() || shown.back() != bridge->marks_shown(0)) shown.push_back(bridge->marks_shown(0));
    // The phase is asked again after the tick, because the tick that breaks the slab also puts the
    // mesh back to zero.
    if (bridge->phase(0) == IceBridge::CRACKING) most = std::max(most, glm::length(bridge->mesh(0)->position()));
    // Compared exactly: the shiver is for the eye only, and the body that climbers stand on must
    // not move at all.
    EXPECT_EQ(bridge->body(0)->global_position(), body_at);
  }
  // Shown in the first cracking tick, then at a quarter, half and three quarters.
  EXPECT_THAT(shown, ElementsAre(1, 2, 3, 4));
  EXPECT_GT(most, 0.005f);
  // The limit is an offset of 0.012 on two axes at once, about 0.017 along the diagonal.
  EXPECT_LE(most, 0.012f * std::sqrt(2.0f) + 1e-6f);
  EXPECT_EQ(bridge->mesh(0)->position(), Vector3(0.0f));  // cleared when it shatters
}

TEST_F(IceBridgeTest, AShatteredSlabFallsAsTwoHalvesAndRegrowsVisibleHalfASecondEarly) {
  // Counts every child of the root. The check further down asks for more than two new ones, as two
  // of them are the halves.
  const int puffs_before = static_cast<int>(scene.root()->child_count());
  stand(1);
  scene.ticks(1);
  EXPECT_EQ(sounds.count("ice_crack"), 1);
  // Called directly, so the test need not wait out the crack time.
  bridge->shatter(1);
  EXPECT_EQ(bridge->phase(1), IceBridge::BROKEN);
  EXPECT_EQ(sounds.count("ice_shatter"), 1);
  EXPECT_EQ(debris_count(), 2);
  EXPECT_THAT(fx->chips, ElementsAre(14));
  EXPECT_THAT(fx->shakes, ElementsAre("0.22/30"));  // the climber's report of this tick is current
  EXPECT_GT(static_cast<int>(scene.root()->child_count()), puffs_before + 2);  // the puffs too
  MechBody* b = bridge->body(1);
  EXPECT_FALSE(b->is_visible());
  // With layer 0 nothing can hit or stand on the slab, though the body itself stays and is used
  // again after the regrowth.
  EXPECT_EQ(b->collision_layer(), 0u);
  for (const auto& c : scene.root()->children())
    if (auto* d = dynamic_cast<eng::DebrisBody*>(c.get())) {
      // The halves have no layer, so they cannot block a climber, but their mask lets them land on
      // the environment.
      EXPECT_EQ(d->collision_layer(), 0u);
      EXPECT_EQ(d->collision_mask(), PhysLayers::ENVIRONMENT);
      EXPECT_NEAR(d->linear_velocity().y, -0.6f, 1e-4f);
      EXPECT_NEAR(std::fabs(d->linear_velocity().x), 0.5f, 1e-4f);
      // Each half is centred a quarter of the slab's length from the middle, 1.27 / 4 = 0.3175,
      // one to each side, hence the absolute value.
      EXPECT_NEAR(std::fabs(d->global_position().x - b->global_position().x), 1.27f / 4.0f, 1e-4f);
      EXPECT_NE(d->find_child("Mesh"), nullptr);
    }

  // Stays away for regrow_time, standing on the gap does nothing.
  int ticks = 0;
  // The load is reported on every tick to show that it neither delays the regrowth nor starts a
  // new crack.
  while (bridge->phase(1) == IceBridge::BROKEN && ticks < 1000) {
    stand(1);
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_NEAR(ticks * scene.dt(), 5.5, 1.5 / 60.0);
  ASSERT_EQ(bridge->phase(1), IceBridge::REGROW);
  EXPECT_TRUE(b->is_visible());
  EXPECT_EQ(b->collision_layer(), 0u);
  // The slab comes back at a twentieth of its size and grows to full scale during the last half
  // second, so the whole absence is 5.5 + 0.5 = 6 s.
  EXPECT_NEAR(bridge->visual(1)->scale().x, 0.05f, 1e-6f);
  EXPECT_EQ(bridge->marks_shown(1), 0);
  for (int j = 0; j < IceBridge::MARKS; ++j) EXPECT_FALSE(bridge->mark(1, j)->is_visible());
  ticks = 0;
  while (bridge->phase(1) == IceBridge::REGROW && ticks < 1000) {
    stand(1);  // visible but not yet solid: nobody can stand on it
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_NEAR(ticks * scene.dt(), 0.5, 1.5 / 60.0);
  EXPECT_EQ(bridge->phase(1), IceBridge::IDLE);
  EXPECT_EQ(b->collision_layer(), PhysLayers::MECHANISMS);
  EXPECT_NEAR(bridge->visual(1)->scale().x, 1.0f, 1e-6f);
}

TEST_F(IceBridgeTest, AClimberStillOnTheShatteringSlabFeelsTheShake) {
  stand(3);
  scene.ticks(1);
  while (bridge->phase(3) == IceBridge::CRACKING) {
    // Reported before every tick, so a load is also present in the tick that breaks the slab. That
    // is what brings the shake.
    stand(3);
    scene.ticks(1);
  }
  EXPECT_THAT(fx->shakes, ElementsAre("0.22/30"));
  // Not for a puppet.
  climbers[1]->puppet = true;
  stand(4, 1, 1);
  scene.ticks(1);
  while (bridge->phase(4) == IceBridge::CRACKING) {
    stand(4, 1, 1);
    scene.ticks(1);
  }
  // The list is not cleared in between, so its one entry is still the shake from slab 3.
  EXPECT_EQ(fx->shakes.size(), 1u);
}

TEST_F(IceBridgeTest, TheCrackingMessageShowsOnceWhileAnySlabCracksAndOnlyForALocalClimber) {
  climbers[1]->puppet = true;
  stand(0, 1, 1);  // a puppet first: no message from it
  scene.ticks(1);
  EXPECT_THAT(hud->take(), IsEmpty());
  // Slab 0 is cracking here, yet the message stays unused and is free for the first local climber.
  EXPECT_FALSE(bridge->message_shown());
  stand(1);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), ElementsAre("Лёд трещит — беги, не останавливайся!|1.6"));
  // Slab 2 starts last, and all three slabs crack at the same rate, so no slab is cracking any
  // more once the loop below ends.
  stand(2);  // slab 1 still cracking: not again
  scene.ticks(1);
  EXPECT_THAT(hud->take(), IsEmpty());
  EXPECT_TRUE(bridge->message_shown());
  while (bridge->phase(2) == IceBridge::CRACKING) scene.ticks(1);
  EXPECT_FALSE(bridge->message_shown());  // a tick without cracking clears it
  stand(3);
  scene.ticks(1);
  EXPECT_THAT(hud->take(), ElementsAre("Лёд трещит — беги, не останавливайся!|1.6"));
}

// The terms are summed, the fraction is cut off toward zero, and the result goes through a signed
// 64-bit number. The first sum is 159.5 and gives 159.
TEST(IceBridgeSeed, SeedGoesThroughASignedWholeNumber) {
  EXPECT_EQ(IceBridge::seed_for(Vector3(1.5f, 2.0f, -2.0f)), 159u);  // 79.5 + 58 + 22
  // A negative sum wraps: -33 becomes 2^64 - 33. Converting a negative float straight to an
  // unsigned type is undefined in C++, so the signed step matters.
  EXPECT_EQ(IceBridge::seed_for(Vector3(0.0f, -3.0f, 0.0f)), static_cast<std::uint64_t>(std::int64_t{-33}));
  EXPECT_EQ(IceBridge::seed_for(Vector3(0.0f, -0.05f, 0.0f)), 0u);  // -0.55 has whole part 0
  EXPECT_EQ(IceBridge::seed_for(Vector3(0.0f, std::numeric_limits<float>::infinity(), 0.0f)), 0u);
  // Finite input, but the sum is far outside the signed 64-bit range, so it falls back to 0 just
  // as infinity does.
  EXPECT_EQ(IceBridge::seed_for(Vector3(3e37f, 0.0f, 0.0f)), 0u);
}

TEST(IceBridgeSeed, TwoBuildsAtOnePositionDrawTheSameMarks) {
  // Returns copies of the transforms, because the scene and its bridge are gone when the lambda
  // returns.
  auto marks_of = [](const Vector3& at) {
    PhysicsScene s;
    auto b = std::make_unique<IceBridge>();
    b->set_position(at);
    IceBridge* bridge = s.root()->add_child(std::move(b));
    std::vector<eng::Transform3D> out;
    for (int i = 0; i < bridge->slab_count(); ++i) {
      for (int j = 0; j < IceBridge::MARKS; ++j) out.push_back(bridge->mark(i, j)->transform());
      for (int j = 0; j < IceBridge::ICICLES; ++j) out.push_back(bridge->icicle(i, j)->transform());
    }
    return out;
  };
  // Exact comparison on purpose: the same seed must give the very same numbers, not merely close
  // ones.
  auto same = [](const std::vector<eng::Transform3D>& a, const std::vector<eng::Transform3D>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].origin != b[i].origin || a[i].basis.m != b[i].basis.m) return false;
    return true;
  };
  for (const Vector3& at : {Vector3(12.5f, 40.0f, -7.25f), Vector3(-3.0f, -55.5f, 9.0f)}) {
    const auto a = marks_of(at), b = marks_of(at);
    // Six slabs with six transforms each, the crack marks before the icicles. A step of 6 below
    // therefore lands on the first mark of each slab.
    ASSERT_EQ(a.size(), 36u);
    EXPECT_TRUE(same(a, b));
    // Marks stay within their ranges: 0.35..0.8 m long, within ±0.3 along and ±0.35 across.
    for (std::size_t i = 0; i < a.size(); i += 6) {
      EXPECT_LE(std::fabs(a[i].origin.x), 0.3f);
      EXPECT_LE(std::fabs(a[i].origin.z), 0.35f);
      // 0.12 is the slab's top face as seen from its centre; the mark lies 0.004 above it.
      EXPECT_NEAR(a[i].origin.y, 0.124f, 1e-6f);
    }
  }
  EXPECT_FALSE(same(marks_of(Vector3(12.5f, 40.0f, -7.25f)), marks_of(Vector3(14.0f, 40.0f, -7.25f))));
}

// Slab i takes two floats, its phase at 2i and its timer at 2i + 1, which makes 12 for the bridge.
TEST_F(IceBridgeTest, NetworkStateRoundTripsSlabBySlab) {
  stand(0);
  scene.ticks(1);
  stand(0);
  scene.ticks(10);
  bridge->shatter(2);
  const std::vector<float> a = bridge->net_state();
  ASSERT_EQ(a.size(), 12u);
  EXPECT_EQ(a[0], 1.0f);
  // The starting tick does not count, so only the ten ticks after it show in the timer.
  EXPECT_NEAR(a[1], 10.0f / 60.0f, 1e-4f);
  EXPECT_EQ(a[4], 2.0f);
  EXPECT_EQ(a[5], 0.0f);
  EXPECT_EQ(a[2], 0.0f);
}

struct ApplyCase {
  const char* what;
  IceBridge::Phase local;  // brought about on slab 0 before the host's array arrives
  // Kept as floats because that is how they travel, which also lets a row hold a phase out of
  // range.
  float host_phase, host_timer;
  IceBridge::Phase after;
  float timer_after;  // < 0: the local timer is kept
  int new_debris;
};

// The host can start, break or cancel a crack here, but a slab that is already broken or regrowing
// finishes its own cycle when the host says idle. In the row with phase 9 the timer of 0 shows
// that it is clamped to REGROW: as BROKEN it would have taken the host's 0.5.
TEST_F(IceBridgeTest, HostArraysReconcileEachSlab) {
  const std::vector<ApplyCase> cases = {
      {"host broken, local idle: shatter here", IceBridge::IDLE, 2, 1.0f, IceBridge::BROKEN, 1.0f, 2},
      {"host regrow, local cracking: shatter here, own full regrow", IceBridge::CRACKING, 3, 0.2f, IceBridge::BROKEN,
       0.0f, 2},
      {"host cracking, local idle: cracks at rate 1 from the host's timer", IceBridge::IDLE, 1, 0.3f,
       IceBridge::CRACKING, 0.3f, 0},
      {"host idle, local cracking: cancelled", IceBridge::CRACKING, 0, 0.0f, IceBridge::IDLE, 0.0f, 0},
      {"host idle, local broken: kept", IceBridge::BROKEN, 0, 0.0f, IceBridge::BROKEN, -1.0f, 0},
      {"host idle, local regrow: kept", IceBridge::REGROW, 0, 0.0f, IceBridge::REGROW, -1.0f, 0},
      {"host broken, local broken: timer copied", IceBridge::BROKEN, 2, 4.0f, IceBridge::BROKEN, 4.0f, 0},
      {"host cracking, local cracking: timer copied", IceBridge::CRACKING, 1, 0.6f, IceBridge::CRACKING, 0.6f, 0},
      {"a phase out of range is clamped", IceBridge::IDLE, 9, 0.5f, IceBridge::BROKEN, 0.0f, 2},
      {"a negative timer is clamped", IceBridge::CRACKING, 1, -5.0f, IceBridge::CRACKING, 0.0f, 0},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene s;
    FakeHud* h = s.root()->add_child(std::make_unique<FakeHud>());
    SoundCount snd(s.tree);
    IceBridge* b = add_bridge(s, home);
    if (c.local == IceBridge::CRACKING) {
      stand(0, 1, 0, b);
      // The first tick starts the crack and the second moves the timer off zero, so a cancelled
      // crack can be seen to reset it.
      s.ticks(2);
      // Drops the message that the local crack has just shown, so the check below sees only what
      // the host's array causes.
      h->take();
    } else if (c.local == IceBridge::BROKEN || c.local == IceBridge::REGROW) {
      b->shatter(0);
      // 331 ticks go just past the 5.5 s of absence and end well inside the 30 ticks of regrowth.
      if (c.local == IceBridge::REGROW) s.ticks(static_cast<int>(std::ceil(5.5 * 60)) + 1);
    }
    ASSERT_EQ(b->phase(0), c.local);
    const float before = b->timer(0);
    const int cracks = snd.count("ice_crack");
    // Breaking the slab as preparation already makes two halves, so only the difference after the
    // array counts.
    int debris = 0;
    for (const auto& n : s.root()->children()) debris += dynamic_cast<eng::DebrisBody*>(n.get()) != nullptr;

    // The zeros for the other five slabs mean idle, which is why they must be unchanged at the
    // end.
    std::vector<float> a(12, 0.0f);
    a[0] = c.host_phase;
    a[1] = c.host_timer;
    b->net_apply(a);
    EXPECT_EQ(b->phase(0), c.after);
    EXPECT_NEAR(b->timer(0), c.timer_after < 0.0f ? before : c.timer_after, 1e-6f);
    int now = 0;
    for (const auto& n : s.root()->children()) now += dynamic_cast<eng::DebrisBody*>(n.get()) != nullptr;
    EXPECT_EQ(now - debris, c.new_debris);
    EXPECT_EQ(snd.count("ice_crack"), cracks);  // never the crack sound from the host
    EXPECT_THAT(h->take(), IsEmpty());          // nor the message
    if (c.after == IceBridge::CRACKING) {
      EXPECT_FLOAT_EQ(b->crack_rate(0), 1.0f);
    }
    if (c.after == IceBridge::IDLE) {
      EXPECT_EQ(b->marks_shown(0), 0);
    }
    for (int i = 1; i < 6; ++i) EXPECT_EQ(b->phase(i), IceBridge::IDLE);
  }
}

TEST_F(IceBridgeTest, AHostsCrackingSlabBreaksHereAtItsPace) {
  climbers[0]->assist_active = true;  // would be slow here, but the host's slab cracks at rate 1
  std::vector<float> a(12, 0.0f);
  // Slab 3 starts at index 6. With 0.5 s already done, 0.35 s of the 0.85 remain at rate 1; at the
  // assisted rate it would take about 0.58 s.
  a[6] = 1.0f;
  a[7] = 0.5f;
  bridge->net_apply(a);
  ASSERT_EQ(bridge->phase(3), IceBridge::CRACKING);
  EXPECT_FLOAT_EQ(bridge->crack_rate(3), 1.0f);
  int ticks = 0;
  while (bridge->phase(3) == IceBridge::CRACKING && ticks < 120) {
    scene.ticks(1);
    ++ticks;
  }
  EXPECT_NEAR(ticks * scene.dt(), 0.35, 1.5 / 60.0);
}

TEST_F(IceBridgeTest, ShortOrHostileArraysChangeNothing) {
  stand(0);
  scene.ticks(3);
  const std::vector<float> before = bridge->net_state();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> with_nan(12, 2.0f);
  // The bad value is in the very last place. An array applied slab by slab without checking it
  // whole first would already have broken slab 0.
  with_nan[11] = nan;
  std::vector<float> with_inf(12, 2.0f);
  with_inf[3] = -std::numeric_limits<float>::infinity();
  for (const std::vector<float>& h : std::vector<std::vector<float>>{{}, std::vector<float>(11, 2.0f), with_nan, with_inf}) {
    bridge->net_apply(h);
    EXPECT_EQ(bridge->net_state(), before);
  }
  EXPECT_EQ(debris_count(), 0);
}

}  // namespace
}  // namespace tez::test
