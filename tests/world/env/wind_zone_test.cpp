// The wind zone: ring volumes and directions, the seeded gust cycle against time, holding calm
// while paused, warnings and gust counts for the local climber, and the host's state.
#include "world/env/wind_zone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "tests/player/climber_fixture.h"
#include "tests/world/mech/mech_fakes.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kDt = 1.0 / 60.0;
const std::string kWarning = eng::fmt("%s|1.8", WindZone::WARNING);

// A box zone placed before it enters the tree, as the world's builders do.
WindZone* add_zone(eng::Node* parent, const Vector3& at, const Vector3& half = Vector3(3.0f)) {
  auto z = std::make_unique<WindZone>();
  z->set_position(at);
  z->half = half;
  return parent->add_child(std::move(z));
}

// Resets the class-wide state the zones share.
class WindZoneTest : public ::testing::Test {
 protected:
  void SetUp() override { WindZone::paused = false; }
  void TearDown() override { WindZone::paused = false; }
};

// A phase change seen while stepping: the phase entered, the zone's time then, and the duration
// it was given.
struct Change {
  WindZone::Phase phase;
  double at;
  float duration;
};

std::vector<Change> run(eng::SceneTree& tree, WindZone* z, double seconds, std::vector<float>* levels = nullptr) {
  std::vector<Change> out;
  WindZone::Phase last = z->phase;
  const int n = static_cast<int>(std::lround(seconds / kDt));
  for (int i = 0; i < n; ++i) {
    tree.tick(kDt);
    if (levels) levels->push_back(z->level);
    if (z->phase != last) out.push_back({z->phase, z->clock, z->duration});
    last = z->phase;
  }
  return out;
}

TEST_F(WindZoneTest, RingVolumeAndDirections) {
  eng::SceneTree tree;
  auto z = std::make_unique<WindZone>();
  z->shape = WindZone::RING;
  z->center = Vector3(5.0f, 100.0f, -3.0f);  // its height plays no part
  z->y_min = 10.0f;
  z->y_max = 20.0f;
  z->r_max = 10.0f;
  WindZone* ring = tree.root()->add_child(std::move(z));
  struct Case {
    const char* what;
    Vector3 p;
    bool inside;
  };
  const Case cases[] = {
      {"at the radius, on the floor of the band", Vector3(11.0f, 10.0f, 5.0f), true},  // 6, 8 from the axis
      {"at the top of the band", Vector3(5.0f, 20.0f, 7.0f), true},
      {"on the axis", Vector3(5.0f, 15.0f, -3.0f), true},
      {"just beyond the radius", Vector3(15.01f, 15.0f, -3.0f), false},
      {"just below the band", Vector3(5.0f, 9.99f, -3.0f), false},
      {"just above the band", Vector3(5.0f, 20.01f, -3.0f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ring->contains(c.p), c.inside) << c.what;

  // Within 0.1 m of the axis the wind blows along +x.
  EXPECT_EQ(ring->dir_at(Vector3(5.09f, 15.0f, -3.0f)), Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(ring->dir_at(Vector3(5.0f, 15.0f, -3.0f)), Vector3(1.0f, 0.0f, 0.0f));
  // Elsewhere it swirls (up × outward) and drifts outward by 0.35 of that.
  const Vector3 east = ring->dir_at(Vector3(9.0f, 12.0f, -3.0f));
  EXPECT_VEC_NEAR(east, glm::normalize(Vector3(0.35f, 0.0f, -1.0f)), 1e-5f);
  const Vector3 north = ring->dir_at(Vector3(5.0f, 12.0f, -9.0f));  // outward is -z
  EXPECT_VEC_NEAR(north, glm::normalize(Vector3(-1.0f, 0.0f, -0.35f)), 1e-5f);
  // With no weights at all it still gives a unit direction.
  ring->spin = ring->outward = 0.0f;
  EXPECT_EQ(ring->dir_at(Vector3(9.0f, 12.0f, -3.0f)), Vector3(1.0f, 0.0f, 0.0f));

  // The wind: none at or below level 0.001, else the direction times strength, level and a
  // flutter of 0.86..1.
  ring->spin = 1.0f;
  ring->outward = 0.35f;
  ring->level = 0.001f;
  EXPECT_EQ(ring->wind_at(Vector3(9.0f, 12.0f, -3.0f)), Vector3(0.0f));
  ring->level = 0.5f;
  float lo = 1e9f, hi = 0.0f;
  for (int i = 0; i < 200; ++i) {
    ring->clock = i * 0.013;
    const Vector3 w = ring->wind_at(Vector3(9.0f, 12.0f, -3.0f));
    EXPECT_NEAR(glm::dot(glm::normalize(w), east), 1.0f, 1e-5f);
    lo = std::min(lo, glm::length(w));
    hi = std::max(hi, glm::length(w));
  }
  EXPECT_NEAR(lo, 15.0f * 0.5f * 0.72f, 0.05f);
  EXPECT_NEAR(hi, 15.0f * 0.5f, 0.05f);
  // Neighbouring points do not pulse together.
  ring->clock = 0.0;
  EXPECT_GT(std::abs(glm::length(ring->wind_at(Vector3(9.0f, 12.0f, -3.0f))) -
                     glm::length(ring->wind_at(Vector3(5.0f, 12.0f, 5.0f)))),
            0.3f);
}

TEST_F(WindZoneTest, TheGustCycleAgainstTime) {
  eng::SceneTree tree;
  const Vector3 at(10.0f, 5.0f, -3.0f);  // seed 1310 + 51 + 35
  ASSERT_EQ(WindZone::seed_for(at), 1396u);
  WindZone* z = add_zone(tree.root(), at);
  // The generator is drawn at ready, then at every start of a gust and of a calm.
  eng::Pcg32 ref(1396);
  const float first_calm = ref.randf_range(1.5f, 3.0f);
  const float gust1 = ref.randf_range(2.6f, 3.4f);
  const float calm1 = ref.randf_range(4.0f, 6.5f);
  const float gust2 = ref.randf_range(2.6f, 3.4f);
  const float calm2 = ref.randf_range(4.0f, 6.5f);
  EXPECT_EQ(z->phase, WindZone::CALM);
  EXPECT_EQ(z->duration, first_calm);
  EXPECT_EQ(z->level, z->breeze);
  EXPECT_EQ(z->timer, 0.0f);

  std::vector<float> levels;
  const std::vector<Change> got = run(tree, z, 2 * 15.0, &levels);
  ASSERT_GE(got.size(), 8u);
  const WindZone::Phase order[] = {WindZone::WARN, WindZone::GUST, WindZone::FADE, WindZone::CALM};
  const float durations[] = {1.3f, gust1, 0.8f, calm1, 1.3f, gust2, 0.8f, calm2};
  double expected = first_calm;
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(got[i].phase, order[i % 4]) << i;
    EXPECT_EQ(got[i].duration, durations[i]) << i;
    // A phase ends on the first tick its timer reaches its duration.
    EXPECT_NEAR(got[i].at, expected, kDt + 1e-4) << i;
    expected = got[i].at + durations[i];
  }

  // The level against those times: the breeze in a calm, a ramp to 0.25 through the warning,
  // full within a third of a second of a gust, back to the breeze through the fade.
  auto level_at = [&](double t) { return levels[static_cast<std::size_t>(std::lround(t / kDt)) - 1]; };
  const double warn = got[0].at, gust = got[1].at, fade = got[2].at, calm = got[3].at;
  EXPECT_FLOAT_EQ(level_at(warn - 0.1), 0.06f);
  EXPECT_NEAR(level_at(warn + 0.65), 0.06f + 0.19f * 0.5f, 0.02f);
  EXPECT_NEAR(level_at(gust - kDt), 0.25f, 0.01f);
  EXPECT_LT(level_at(gust + 0.1), 0.65f);
  EXPECT_FLOAT_EQ(level_at(gust + 0.34), 1.0f);
  EXPECT_FLOAT_EQ(level_at(fade - kDt), 1.0f);
  // The fade eases down at 1.4 per second.
  EXPECT_NEAR(level_at(fade + 0.5), 1.0f - 1.4f * 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(level_at(calm + 0.5), 0.06f);
  for (float l : levels) {
    EXPECT_GE(l, 0.06f - 1e-6f);
    EXPECT_LE(l, 1.0f);
  }
}

TEST_F(WindZoneTest, ZonesAtOnePositionGustAlikeAndANegativeSumSeedsFromItsWholeValue) {
  eng::SceneTree tree;
  WindZone* a = add_zone(tree.root(), Vector3(-7.5f, 42.0f, 3.25f));
  WindZone* b = add_zone(tree.root(), Vector3(-7.5f, 42.0f, 3.25f));
  WindZone* other = add_zone(tree.root(), Vector3(7.5f, 42.0f, 13.25f));
  bool differ = false;
  for (int i = 0; i < 60 * 40; ++i) {
    tree.tick(kDt);
    ASSERT_EQ(a->net_state(), b->net_state()) << "tick " << i;
    differ = differ || a->net_state() != other->net_state();
  }
  EXPECT_TRUE(differ);

  // Below the ground the sum is negative: -70 seeds as the 64-bit two's complement of -70,
  // and a sum whose whole part is 0 seeds 0.
  struct Case {
    Vector3 at;
    std::uint64_t seed;
  };
  const Case cases[] = {
      {Vector3(0.0f, -10.0f, 0.0f), static_cast<std::uint64_t>(std::int64_t{-70})},
      {Vector3(1.0f, -20.0f, 0.0f), static_cast<std::uint64_t>(std::int64_t{-9})},
      {Vector3(0.0f, -0.1f, 0.0f), 0u},
      {Vector3(-2.0f, 1.0f, -3.0f), 262u + 51u + 7u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindZone::seed_for(c.at), c.seed) << c.at.y;
    WindZone* z = add_zone(tree.root(), c.at);
    eng::Pcg32 ref(c.seed);
    EXPECT_EQ(z->duration, ref.randf_range(1.5f, 3.0f)) << c.at.y;
  }
}

// Zones with a real local climber in a physics world.
class WindZoneClimberTest : public ClimberFixture {
 protected:
  void SetUp() override { WindZone::paused = false; }
  void TearDown() override { WindZone::paused = false; }
  FakeHud* hud = scene.root()->make_child<FakeHud>();
};

TEST_F(WindZoneClimberTest, PausedHoldsAGustCalmAndTheNextWarningComesAFullCalmLater) {
  add_climber(scene.root(), Vector3(0.0f, 1.0f, 0.0f));  // floating, not standing
  // Wide enough that the climber the gust blows along stays inside.
  WindZone* z = add_zone(scene.root(), Vector3(0.0f), Vector3(200.0f));
  // Into the middle of a gust.
  int guard = 0;
  while (!(z->phase == WindZone::GUST && z->level == 1.0f) && guard++ < 60 * 20) scene.ticks(1);
  ASSERT_EQ(z->phase, WindZone::GUST);
  EXPECT_THAT(hud->take(), ElementsAre(kWarning));

  WindZone::paused = true;
  scene.ticks(30);
  EXPECT_NEAR(z->level, 0.0f, 1e-5f) << "down from full within half a second";
  scene.ticks(1);
  for (int i = 0; i < 60 * 12; ++i) {
    scene.ticks(1);
    ASSERT_EQ(z->phase, WindZone::CALM);
    ASSERT_EQ(z->level, 0.0f);
  }
  EXPECT_THAT(hud->take(), IsEmpty());

  WindZone::paused = false;
  const double cleared = z->clock;
  while (hud->toasts.empty() && guard++ < 60 * 40) scene.ticks(1);
  ASSERT_THAT(hud->take(), ElementsAre(kWarning));
  EXPECT_NEAR(z->clock - cleared, z->calm_min, kDt + 1e-4);
}

TEST_F(WindZoneClimberTest, WarningsAndGustsForTheLocalClimber) {
  struct Case {
    const char* what;
    bool primary;
    bool inside;
    bool standing;
    bool ground_push;
    bool from_host;
    bool counted;
  };
  const Case cases[] = {
      {"in the air inside", true, true, false, true, false, true},
      {"in the air inside, no ground push", true, true, false, false, false, true},
      {"standing inside", true, true, true, true, false, true},
      {"standing inside, no ground push", true, true, true, false, false, false},
      {"outside", true, false, false, true, false, false},
      {"not this machine's climber", false, true, false, true, false, false},
      {"from the host, in the air inside", true, true, false, true, true, true},
      {"from the host, standing, no ground push", true, true, true, false, true, false},
      {"from the host, outside", true, false, false, true, true, false},
  };
  for (const Case& k : cases) {
    PhysicsScene s;
    auto* fake = s.root()->make_child<FakeHud>();
    const Vector3 body(0.0f, 0.62f, 0.0f);
    if (k.standing) HoldWall::rock(s.root(), Vector3(0.0f, -0.5f, 0.0f), Vector3(8.0f, 1.0f, 8.0f));
    Climber* c = add_climber(s.root(), body + Vector3(0.0f, 0.05f, 0.0f), k.standing ? 1.0f : 0.0f,
                                             k.primary);
    auto z = std::make_unique<WindZone>();
    z->set_position(k.inside ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(20.0f, 1.0f, 0.0f));
    z->half = Vector3(3.0f);
    z->ground_push = k.ground_push;
    z->calm_min = z->calm_max = 100.0f;
    WindZone* zone = s.root()->add_child(std::move(z));
    zone->duration = 100.0f;
    s.ticks(30);
    ASSERT_EQ(c->grounded, k.standing) << k.what;
    ASSERT_THAT(fake->take(), IsEmpty()) << k.what;

    const int before = WindZone::gusts;
    if (k.from_host) {
      zone->net_apply(std::vector<float>{1.0f, 0.2f, 0.1f, 1.3f});
      EXPECT_EQ(zone->phase, WindZone::WARN) << k.what;
      EXPECT_EQ(zone->timer, 0.1f) << k.what;
      zone->net_apply(std::vector<float>{2.0f, 0.9f, 0.0f, 3.0f});
    } else {
      zone->timer = zone->duration;
      s.ticks(1);
      EXPECT_EQ(zone->phase, WindZone::WARN) << k.what;
      zone->timer = zone->duration;
      s.ticks(1);
    }
    EXPECT_EQ(zone->phase, WindZone::GUST) << k.what;
    EXPECT_EQ(zone->player_inside(), k.inside && k.primary) << k.what;
    if (k.counted) {
      EXPECT_THAT(fake->take(), ElementsAre(kWarning)) << k.what;
      EXPECT_EQ(WindZone::gusts, before + 1) << k.what;
    } else {
      EXPECT_THAT(fake->take(), IsEmpty()) << k.what;
      EXPECT_EQ(WindZone::gusts, before) << k.what;
    }
    // The host's state in the phase the zone is already in changes the numbers only.
    zone->net_apply(std::vector<float>{2.0f, 0.5f, 1.0f, 3.0f});
    EXPECT_THAT(fake->take(), IsEmpty()) << k.what;
    EXPECT_EQ(WindZone::gusts, k.counted ? before + 1 : before) << k.what;
    EXPECT_EQ(zone->net_state(), (std::vector<float>{2.0f, 0.5f, 1.0f, 3.0f})) << k.what;
  }
}

TEST_F(WindZoneTest, TheHostsStateIsCheckedAndClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<float> sent;
    std::vector<float> kept;  // net_state afterwards
  };
  // The zone starts from [GUST, 0.7, 0.5, 3].
  const Case cases[] = {
      {"taken whole", {3.0f, 0.2f, 0.4f, 0.8f}, {3.0f, 0.2f, 0.4f, 0.8f}},
      {"extra values are left over", {1.0f, 0.2f, 0.4f, 1.3f, 9.0f}, {1.0f, 0.2f, 0.4f, 1.3f}},
      {"too short", {1.0f, 0.2f, 0.4f}, {2.0f, 0.7f, 0.5f, 3.0f}},
      {"empty", {}, {2.0f, 0.7f, 0.5f, 3.0f}},
      {"a NaN level", {1.0f, nan, 0.4f, 1.3f}, {2.0f, 0.7f, 0.5f, 3.0f}},
      {"an infinite duration", {1.0f, 0.2f, 0.4f, inf}, {2.0f, 0.7f, 0.5f, 3.0f}},
      {"a NaN phase", {nan, 0.2f, 0.4f, 1.3f}, {2.0f, 0.7f, 0.5f, 3.0f}},
      {"a phase past the last", {7.0f, 0.2f, 0.4f, 1.3f}, {3.0f, 0.2f, 0.4f, 1.3f}},
      {"a negative phase", {-2.0f, 0.2f, 0.4f, 1.3f}, {0.0f, 0.2f, 0.4f, 1.3f}},
      {"a fractional phase is truncated", {1.7f, 0.2f, 0.4f, 1.3f}, {1.0f, 0.2f, 0.4f, 1.3f}},
      {"levels beyond 0..1", {2.0f, 3.0f, 0.4f, 1.3f}, {2.0f, 1.0f, 0.4f, 1.3f}},
      {"a negative level", {2.0f, -1.0f, 0.4f, 1.3f}, {2.0f, 0.0f, 0.4f, 1.3f}},
      {"negative times", {2.0f, 0.5f, -5.0f, -1.0f}, {2.0f, 0.5f, 0.0f, 0.0f}},
      {"huge times", {2.0f, 0.5f, 1e9f, 1e9f}, {2.0f, 0.5f, 3600.0f, 3600.0f}},
  };
  for (const Case& c : cases) {
    eng::SceneTree tree;
    WindZone* z = add_zone(tree.root(), Vector3(0.0f));
    z->net_apply(std::vector<float>{2.0f, 0.7f, 0.5f, 3.0f});
    z->net_apply(c.sent);
    EXPECT_EQ(z->net_state(), c.kept) << c.what;
  }
}

}  // namespace
}  // namespace tez::test
