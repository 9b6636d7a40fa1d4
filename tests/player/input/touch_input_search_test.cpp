// The touch assistant's target search and dyno aim on hand-built headless walls: the scored
// choice between two holds and everything that takes the better one out of the running
// (exclusions, released holds, progress, line of sight, held and hot penalties, switched-off
// holds, bodies that are no holds, the view), the distance and alignment limits, and the dyno
// aim against an independent ballistic solution.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body.h"
#include "player/orbit_camera.h"
#include "tests/player/input/touch_fixture.h"
#include "world/mech/i_hot_owner.h"

namespace tez::test {
namespace {

using eng::Vector3;

const Vector3 UP(0.0f, 1.0f, 0.0f);

// A mechanism stand-in that owns holds and can be hot.
class HotOwner : public eng::Node, public IHotOwner {
 public:
  explicit HotOwner(bool hot) : eng::Node("Pipe"), hot(hot) {}
  bool is_hot() const override { return hot; }
  bool hot;
};

using TouchSearchTest = TouchFixture;

// Two holds above the shoulders for a search straight up over 1.08 m (desired point 0.6 m
// up): A nearly at the desired point, B 0.35 m to the side and a little lower. A wins by about
// 0.5 without penalties.
struct TwoHolds : TouchWorld {
  TwoHolds() {
    c0 = center();
    a = hold(c0 + Vector3(0.1f, 0.6f, 0.0f));
    b = hold(c0 + Vector3(-0.35f, 0.55f, 0.0f));
    step();
  }
  // 'A', 'B' or '-' for no target.
  char winner(const TouchInput::Target& t) const {
    if (t.empty()) return '-';
    if (t.collider.get() == a) return 'A';
    if (t.collider.get() == b) return 'B';
    return '?';
  }
  char search(bool strict, const TouchInput::FindOptions& o) { return winner(touch._find(UP, 1.08f, strict, o)); }

  Vector3 c0{0.0f};
  Hold* a = nullptr;
  Hold* b = nullptr;
};

TEST_F(TouchSearchTest, TheBestScoredHoldWinsWithItsPointDistanceAndReach) {
  TwoHolds w;
  const TouchInput::Target t = w.touch._find(UP, 1.08f, true);
  ASSERT_EQ(w.winner(t), 'A');
  // The closest point of A's box to the desired point, 0.6 m above the shoulders (where the
  // first tick left them).
  const Vector3 c = w.center();
  EXPECT_NEAR(t.point.x, w.c0.x + 0.04f, 1e-4f);
  EXPECT_NEAR(t.point.y, c.y + 0.6f, 1e-4f);
  EXPECT_NEAR(t.dist, glm::distance(t.point, c), 1e-5f);
  EXPECT_TRUE(t.in_reach);
  const float align = glm::dot(glm::normalize(t.point - c), UP);
  EXPECT_NEAR(t.score, 1.6f * align - 1.3f * 0.04f, 1e-4f);
}

struct SearchCase {
  const char* name;
  bool strict;
  char expected;
  // Changes the scene or the options before the search.
  std::function<void(TwoHolds&, TouchInput::FindOptions&)> change;
};

void hold_a(TwoHolds& w, Hold* body, const Vector3& anchor) {
  w.climber->hands[Climber::LEFT].attach(body, anchor, Vector3(0.0f, -1.0f, 0.0f), 0.68f);
}

TEST_F(TouchSearchTest, ExclusionsAndPenaltiesTakeTheBetterHoldOutOfTheRunning) {
  const SearchCase cases[] = {
      {"nothing changed", true, 'A', [](TwoHolds&, TouchInput::FindOptions&) {}},
      {"A's point excluded", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions& o) { o.exclude = {w.a->global_position()}; }},
      {"exclusion radius too small for A", true, 'A',
       [](TwoHolds& w, TouchInput::FindOptions& o) {
         o.exclude = {w.a->global_position() + Vector3(0.2f, 0.0f, 0.0f)};
         o.exclude_r = 0.1f;
       }},
      {"A just released", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions&) {
         w.touch._released.push_back({w.a->global_position() + Vector3(0.25f, 0.0f, 0.0f), 0.5f});
       }},
      {"a release farther than 0.35 m from A", true, 'A',
       [](TwoHolds& w, TouchInput::FindOptions&) {
         w.touch._released.push_back({w.a->global_position() + Vector3(0.45f, 0.0f, 0.0f), 0.5f});
       }},
      {"A 2 cm behind the lead, 5 cm allowed", true, 'A',
       [](TwoHolds& w, TouchInput::FindOptions& o) {
         o.progress_from = w.c0 + Vector3(0.0f, 0.62f, 0.0f);
         o.min_progress = -0.05f;
       }},
      {"both holds more than 5 cm behind the lead", true, '-',
       [](TwoHolds& w, TouchInput::FindOptions& o) {
         o.progress_from = w.c0 + Vector3(0.0f, 0.66f, 0.0f);
         o.min_progress = -0.05f;
       }},
      {"A tagged hot", true, 'B', [](TwoHolds& w, TouchInput::FindOptions&) { w.a->set_meta("hot", true); }},
      {"A's tag hot switched off", true, 'A',
       [](TwoHolds& w, TouchInput::FindOptions&) { w.a->set_meta("hot", false); }},
      {"A's mechanism is hot", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions&) { w.a->mech = w.scene.root()->add_child(std::make_unique<HotOwner>(true)); }},
      {"A's mechanism is cold", true, 'A',
       [](TwoHolds& w, TouchInput::FindOptions&) { w.a->mech = w.scene.root()->add_child(std::make_unique<HotOwner>(false)); }},
      {"A switched off by its mechanism", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions&) { w.a->set_hold_enabled(false); }},
      {"A held by a hand, strict", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions&) { hold_a(w, w.a, w.a->global_position()); }},
      {"A held by a hand, not strict: the small penalty keeps it", false, 'A',
       [](TwoHolds& w, TouchInput::FindOptions&) { hold_a(w, w.a, w.a->global_position()); }},
      {"A held 0.31 m from its point on the same body", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions&) { hold_a(w, w.a, w.a->global_position() + Vector3(0.25f, 0.0f, 0.0f)); }},
      {"a hand 0.31 m off A on another body does not count", true, 'A',
       [](TwoHolds& w, TouchInput::FindOptions&) { hold_a(w, w.b, w.a->global_position() + Vector3(0.25f, 0.0f, 0.0f)); }},
      {"rock between the shoulders and A", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions&) {
         HoldWall::rock(w.scene.root(), w.c0 + Vector3(0.05f, 0.3f, 0.0f), Vector3(0.3f, 0.05f, 0.3f));
       }},
      {"rock right under A (within 0.15 m of its point)", true, 'A',
       [](TwoHolds& w, TouchInput::FindOptions&) {
         HoldWall::rock(w.scene.root(), w.c0 + Vector3(0.05f, 0.52f, 0.0f), Vector3(0.3f, 0.05f, 0.3f));
       }},
      {"a mechanism body between the shoulders and A", true, 'B',
       [](TwoHolds& w, TouchInput::FindOptions&) {
         HoldWall::mech_body(w.scene.root(), w.c0 + Vector3(0.05f, 0.3f, 0.0f), Vector3(0.3f, 0.05f, 0.3f));
       }},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwoHolds w;
    TouchInput::FindOptions o;
    c.change(w, o);
    EXPECT_EQ(w.search(c.strict, o), c.expected);
  }
}

TEST_F(TouchSearchTest, ABodyOnTheHoldsLayerThatIsNoHoldIsNeverATarget) {
  TouchWorld w;
  const Vector3 c = w.center();
  auto body = std::make_unique<eng::StaticBody>("Fake");
  body->set_position(c + Vector3(0.0f, 0.6f, 0.0f));
  body->set_collision_layer(PhysLayers::HOLDS);
  eng::StaticBody* fake = w.scene.root()->add_child(std::move(body));
  fake->make_child<eng::CollisionShape>("Shape", eng::Shape::box(Vector3(0.12f)));
  w.step();
  EXPECT_TRUE(w.touch._find(UP, 1.08f, true).empty());
  Hold* real = w.hold(c + Vector3(0.3f, 0.5f, 0.0f));
  EXPECT_EQ(w.touch._find(UP, 1.08f, true).collider.get(), real);
}

TEST_F(TouchSearchTest, DistanceLimitsAreCheckedOnTheChosenPoint) {
  struct Case {
    float bottom;  // height of the box's lower face above the shoulders
    float height;  // box height
    bool found;
  };
  // Search straight up over 1.08 m: the desired point is 0.6 m up, so a box wholly above it
  // offers its lower face and a box wholly below it its upper face.
  const Case cases[] = {
      {1.07f, 0.1f, true},      // 1.07 m away
      {1.09f, 0.1f, false},     // 1.09 m: beyond max_d
      {0.0f, 0.06f, true},      // upper face 6 cm away
      {-0.02f, 0.06f, false},   // upper face 4 cm away: too near
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "bottom " << k.bottom << " height " << k.height);
    TouchWorld w;
    w.hold(w.center() + Vector3(0.0f, k.bottom + 0.5f * k.height, 0.0f), Vector3(0.12f, k.height, 0.12f));
    w.step();
    EXPECT_EQ(!w.touch._find(UP, 1.08f, true).empty(), k.found);
  }
}

TEST_F(TouchSearchTest, StrictSearchesNeedTheHoldAheadLooseOnesTakeItSlightlyBehind) {
  struct Case {
    Vector3 offset;
    bool strict_found;
    bool loose_found;
  };
  // Preferred direction straight up; small holds out to the side at different heights.
  const Case cases[] = {
      {Vector3(0.6f, 0.3f, 0.0f), true, true},      // align about 0.45
      {Vector3(0.6f, 0.05f, 0.0f), false, true},    // align about 0.1
      {Vector3(0.6f, -0.12f, 0.0f), false, true},   // align about -0.2
      {Vector3(0.5f, -0.35f, 0.0f), false, false},  // align about -0.6
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "offset y " << k.offset.y);
    TouchWorld w;
    w.hold(w.center() + k.offset, Vector3(0.04f));
    w.step();
    EXPECT_EQ(!w.touch._find(UP, 1.08f, true).empty(), k.strict_found);
    EXPECT_EQ(!w.touch._find(UP, 1.08f, false).empty(), k.loose_found);
  }
}

TEST_F(TouchSearchTest, AHoldBehindTheCameraLosesToOneInView) {
  TouchWorld w;
  auto* rig = w.scene.root()->add_child(std::make_unique<OrbitCamera>());
  rig->set_target(w.climber);
  // Move the camera right above the shoulders, looking the way the rig looks (-z, a bit down).
  const Vector3 c = w.center();
  const Vector3 offset = rig->get_look_origin() - rig->follow_point();
  rig->snap_to(c + Vector3(0.0f, 0.6f, 0.0f) - offset - Vector3(0.0f, rig->target_height, 0.0f));
  ASSERT_NEAR(glm::distance(rig->get_look_origin(), c + Vector3(0.0f, 0.6f, 0.0f)), 0.0f, 0.05f);
  ASSERT_LT(rig->get_look_direction().z, -0.9f);
  w.touch.camera_rig = rig;

  // One hold just behind the camera (better placed for the search), one ahead of it.
  Hold* behind = w.hold(c + Vector3(0.1f, 0.6f, 0.12f));
  Hold* ahead = w.hold(c + Vector3(0.0f, 0.5f, -0.45f));
  TouchInput::FindOptions no_view;
  no_view.view = false;
  EXPECT_EQ(w.touch._find(UP, 1.08f, true, no_view).collider.get(), behind);
  EXPECT_EQ(w.touch._find(UP, 1.08f, true).collider.get(), ahead);
}

TEST_F(TouchSearchTest, ValidityFollowsTheHoldsLayerAndTheHoldsLife) {
  TwoHolds w;
  const TouchInput::Target t = w.touch._find(UP, 1.08f, true);
  ASSERT_EQ(w.winner(t), 'A');
  EXPECT_TRUE(w.touch._valid(t));
  w.a->set_hold_enabled(false);
  EXPECT_FALSE(w.touch._valid(t));
  w.a->set_hold_enabled(true);
  EXPECT_TRUE(w.touch._valid(t));
  w.a->queue_free();
  w.scene.tree.flush_frees();
  EXPECT_FALSE(w.touch._valid(t));
  EXPECT_FALSE(w.touch._valid(TouchInput::Target{}));
}

// --- dyno aim ------------------------------------------------------------------------------

// The launch direction of a look in the climber's dyno: normalise(look + up * bias).
Vector3 launch_of(const Vector3& look, float bias) { return glm::normalize(glm::normalize(look) + UP * bias); }

// Best ballistic direction over the flight times 0.25..0.95 s, computed here on its own.
Vector3 ballistic(const Vector3& from, const Vector3& goal, const Vector3& v, float g, float mag) {
  Vector3 best_dir = glm::normalize(goal - from);
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 15; ++k) {
    const double tau = 0.25 + 0.05 * k;
    const glm::dvec3 need = glm::dvec3(goal - from) / tau + glm::dvec3(0.0, 0.5 * g * tau, 0.0) - glm::dvec3(v);
    const double err = std::abs(glm::length(need) - mag);
    if (err < best) {
      best = err;
      best_dir = Vector3(glm::normalize(need));
    }
  }
  return best_dir;
}

TEST_F(TouchSearchTest, DynoAimTurnsTheLaunchOntoTheBestBallisticDirection) {
  struct Case {
    const char* name;
    Vector3 hold;   // relative to the centre
    float world_g;  // the world's default gravity
    float scale;    // the climber's gravity scale
  };
  const Case cases[] = {
      {"straight above at 1.5 m", Vector3(0.0f, 1.5f, 0.0f), 9.8f, 1.0f},
      {"up and ahead", Vector3(0.4f, 1.6f, -1.2f), 9.8f, 1.0f},
      {"low gravity world, heavy climber", Vector3(0.3f, 1.4f, -0.8f), 5.0f, 2.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TouchWorld w(Vector3(0.0f, 1.0f, 0.0f), k.scale);
    w.scene.world->set_gravity(Vector3(0.0f, -k.world_g, 0.0f));
    const Vector3 p0 = w.climber->global_position();
    const ClimberConfig& cfg = w.climber->config;
    const Vector3 h = p0 + k.hold;
    const Vector3 look = w.touch._dyno_aim(h);
    EXPECT_NEAR(glm::length(look), 1.0f, 1e-4f);
    const Vector3 goal = h - UP * (cfg.shoulder_height + 0.45f);
    const Vector3 want = ballistic(p0, goal, Vector3(0.0f), k.world_g * k.scale, cfg.dyno_base);
    const Vector3 got = launch_of(look, cfg.dyno_up_bias);
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
  }
}

TEST_F(TouchSearchTest, DynoAimReachesTheHoldInARealFlight) {
  TouchWorld w(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
  // Within the reach of a dyno from rest (3.6 m/s).
  const Vector3 h = w.climber->global_position() + Vector3(0.0f, 1.2f, -0.3f);
  const Vector3 goal = h - UP * (w.climber->config.shoulder_height + 0.45f);
  // Launch the body the way the climber's dyno does, from rest, and fly ballistically.
  const Vector3 e = launch_of(w.touch._dyno_aim(h), w.climber->config.dyno_up_bias);
  const Vector3 v0 = e * w.climber->config.dyno_base;
  float nearest = 1e9f;
  for (int i = 1; i <= 120; ++i) {
    const float t = static_cast<float>(i) / 120.0f;
    const Vector3 p = w.climber->global_position() + v0 * t - UP * (0.5f * 9.8f * t * t);
    nearest = std::min(nearest, glm::distance(p, goal));
  }
  EXPECT_LT(nearest, 0.08f);
}

}  // namespace
}  // namespace tez::test
