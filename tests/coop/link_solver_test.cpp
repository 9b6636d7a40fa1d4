// The team's link solver with real climbers in a real physics world: climbers holding each
// other's hands and packs on the ground, on a pillar and on a wall, a fast fall caught by a
// hand, links that break, and standing climbers dragged along by a strong pull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "coop/link_solver.h"
#include "tests/coop/team_fixture.h"
#include "tests/support/expect_vec_near.h"

namespace tez::test {
namespace {

using eng::Vector3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kMass = 55.0f;
constexpr float kWeight = kMass * 9.8f;

// A pillar 2 m high and 0.4 m wide, its top centred over the origin; the holder stands on it
// facing -z and its right hand holds the left hand of a climber beside the pillar, the hand
// put at an offset from the holder's right shoulder.
struct Pillar {
  TeamScene s;
  Climber* holder = nullptr;
  Climber* hanging = nullptr;

  explicit Pillar(const Vector3& from_shoulder, float gravity_scale = 1.0f) {
    s.ground();
    HoldWall::rock(s.scene.root(), Vector3(0, 1, 0), Vector3(0.4f, 2, 0.4f));
    holder = s.climber(Vector3(0, 2.6f, 0));
    s.tick(20);  // the holder settles on the top
    hanging = s.climber(Vector3(0.6f, 1.4f, 0), 0.0f, gravity_scale);
    s.team->add_member(holder, 0);
    s.team->add_member(hanging, 1);
    const Vector3 shoulder = holder->get_shoulder_world(Climber::RIGHT);
    TeamScene::place_part(*hanging, TeamHandle::HAND_L, shoulder + from_shoulder);
    TeamScene::grip(*holder, Climber::RIGHT, *hanging, TeamHandle::HAND_L);
  }

  // From the holder's shoulder to its grip on the hanging climber, where both are now.
  float distance() const {
    dynamic_cast<TeamHandles*>(hanging->handles.get())->place();
    const Vector3 grip =
        TeamScene::handle(*hanging, TeamHandle::HAND_L)->global_transform().xform(holder->hands[1].local_anchor);
    return glm::distance(holder->get_shoulder_world(Climber::RIGHT), grip);
  }
};

TEST(LinkSolverTest, TwoGroundedClimbersHandInHandStayPutAndCarryNothing) {
  TeamScene s;
  s.ground();
  Climber* a = s.climber(Vector3(0, 0.6f, 0));
  Climber* b = s.climber(Vector3(0.99f, 0.6f, 0));
  s.tick(20);
  s.team->add_member(a, 0);
  s.team->add_member(b, 1);
  TeamScene::grip(*a, Climber::RIGHT, *b, TeamHandle::HAND_L);
  const float stretched = glm::distance(a->get_shoulder_world(Climber::RIGHT), a->hands[1].anchor_world);
  ASSERT_GT(stretched, TeamScene::kArm + 0.02f) << "the link is taut";
  const Vector3 pa = a->global_position(), pb = b->global_position();
  float most = 0.0f;
  for (int i = 0; i < 60; ++i) {
    s.tick();
    most = std::max({most, a->hands[1].team_load, a->team_tension, b->team_tension, a->team_drag, b->team_drag});
  }
  EXPECT_TRUE(a->hands[1].is_gripped());
  EXPECT_TRUE(a->grounded && b->grounded);
  EXPECT_VEC_NEAR(a->global_position(), pa, 0.01f);
  EXPECT_VEC_NEAR(b->global_position(), pb, 0.01f);
  EXPECT_EQ(most, 0.0f);
}

TEST(LinkSolverTest, AHangingTeammateLoadsTheHolderLessItsOwnShare) {
  struct Case {
    const char* what;
    int holder;  // 0 on a pillar, 1 feet on a wall with a rock hand, 2 hanging from a rock hand
    float load;  // team_load of the holding hand, body weights
    float tolerance;
  };
  const Case cases[] = {
      {"holder standing: no own share", 0, 1.0f, 0.02f},
      {"holder with its feet on the wall: (1 - 0.62) / 2 of its own", 1, 1.0f - 0.38f / 2.0f, 0.02f},
      {"holder hanging free by one hand: half of its own", 2, 0.5f, 0.05f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TeamScene s;
    s.ground();
    Climber* a = nullptr;
    if (k.holder == 0) {
      HoldWall::rock(s.scene.root(), Vector3(0, 1, 0), Vector3(0.4f, 2, 0.4f));
      a = s.climber(Vector3(0, 2.6f, 0));
      s.tick(20);
    } else {
      if (k.holder == 1) HoldWall::rock(s.scene.root(), Vector3(0, 3, -1.0f), Vector3(4, 6, 1));
      a = s.climber(Vector3(0, 3, 0));
      Hold* hold = HoldWall::hold(s.scene.root(), Vector3(-0.19f, 3.5f, -0.44f));
      a->hands[0].attach(hold, hold->global_position(), Vector3(0, 0, 1), TeamScene::kArm);
    }
    Climber* b = s.climber(a->global_position() + Vector3(0.6f, -1.2f, 0));
    s.team->add_member(a, 0);
    s.team->add_member(b, 1);
    TeamScene::place_part(*b, TeamHandle::HAND_L, a->get_shoulder_world(Climber::RIGHT) + Vector3(0.03f, -0.7f, 0));
    TeamScene::grip(*a, Climber::RIGHT, *b, TeamHandle::HAND_L);

    s.tick(60);
    float load = 0.0f, tension = 0.0f;
    const int n = 60;
    for (int i = 0; i < n; ++i) {
      s.tick();
      load += a->hands[1].team_load / n;
      tension += a->team_tension / n;
      EXPECT_EQ(b->team_tension, 0.0f) << "the hanging climber anchors nothing";
    }
    ASSERT_TRUE(a->hands[1].is_gripped());
    if (k.holder == 1) {
      EXPECT_TRUE(a->feet_planted);
    }
    EXPECT_NEAR(load, k.load, k.tolerance);
    // The anchoring holder carries the whole link force: its load plus its own share.
    EXPECT_NEAR(tension / kWeight, 1.0f, k.tolerance);
    EXPECT_LT(b->global_position().y, a->global_position().y - 0.5f) << "hangs below";
  }
}

TEST(LinkSolverTest, AFastFallOntoAHandIsCaughtWithAtMostTheHandPeak) {
  for (const float speed : {6.0f, 15.0f}) {
    SCOPED_TRACE(speed);
    Pillar p(Vector3(0.03f, -0.45f, 0));  // slack: the fall goes 0.23 m before the arm is straight
    bool first = true;
    p.s.before_team([&] {
      if (first) p.hanging->set_linear_velocity(Vector3(0, -speed, 0));
      first = false;
    });
    std::vector<float> loads;
    float farthest = 0.0f;
    p.s.after_team([&] {
      loads.push_back(p.holder->hands[1].team_load);
      farthest = std::max(farthest, p.distance());
    });
    p.s.tick(90);
    ASSERT_TRUE(p.holder->hands[1].is_gripped());
    const float peak = *std::max_element(loads.begin(), loads.end());
    EXPECT_LE(peak, LinkSolver::HAND_PEAK + 1e-4f);
    EXPECT_GE(peak, LinkSolver::HAND_PEAK - 1e-3f) << "so fast a fall meets the cap";
    EXPECT_LT(farthest, TeamScene::kArm + 1e-3f) << "the position is corrected in full";
    EXPECT_NEAR(loads.back(), 1.0f, 0.05f) << "and then it just hangs";
    // A capped tick takes at most 4.5 g * dt of the speed, so the catch spreads over ticks.
    const auto capped = std::count_if(loads.begin(), loads.end(), [](float l) { return l > 4.49f; });
    EXPECT_GE(capped, static_cast<long>(speed / (LinkSolver::HAND_PEAK * 9.8f * kDt)) - 1);
  }
}

TEST(LinkSolverTest, ALinkStretchedBeyondTheBreakDistanceLetsGo) {
  struct Case {
    float beyond;  // m past the arm rope
    bool breaks;
  };
  for (const Case& k : {Case{1.4f, false}, Case{1.7f, true}}) {
    SCOPED_TRACE(k.beyond);
    Pillar p(Vector3(TeamScene::kArm + k.beyond, 0, 0), 0.0f);
    float after = 0.0f;
    p.s.after_team([&] { after = p.distance(); });
    p.s.tick(1);
    EXPECT_EQ(!p.holder->hands[1].is_gripped(), k.breaks);
    if (k.breaks) {
      EXPECT_GT(p.holder->hands[1].cooldown, 0.0f) << "with the regrab delay";
      EXPECT_EQ(p.holder->hands[1].team_load, 0.0f);
    } else {
      EXPECT_NEAR(after, TeamScene::kArm, 1e-3f) << "pulled in to the arm's length";
    }
  }
}

TEST(LinkSolverTest, TensionIsSharedByTwoAnchoredClimbers) {
  // The hanging climber holds rock with its other hand: both anchor, each takes half.
  TeamScene s;
  s.ground();
  HoldWall::rock(s.scene.root(), Vector3(0, 1, 0), Vector3(0.4f, 2, 0.4f));
  Climber* a = s.climber(Vector3(0, 2.6f, 0));
  s.tick(20);
  Climber* b = s.climber(Vector3(0.6f, 1.4f, 0));
  s.team->add_member(a, 0);
  s.team->add_member(b, 1);
  TeamScene::place_part(*b, TeamHandle::HAND_L, a->get_shoulder_world(Climber::RIGHT) + Vector3(0.03f, -0.7f, 0));
  Hold* hold = HoldWall::hold(s.scene.root(), b->get_shoulder_world(Climber::RIGHT) + Vector3(0.1f, 0.75f, 0));
  b->hands[1].attach(hold, hold->global_position(), Vector3(0, 0, 1), TeamScene::kArm);
  TeamScene::grip(*a, Climber::RIGHT, *b, TeamHandle::HAND_L);
  float total = 0.0f;
  for (int i = 0; i < 60; ++i) {
    s.tick();
    // The standing holder has no own share, so its hand's load is the whole link force.
    const float force = a->hands[1].team_load * kWeight;
    EXPECT_NEAR(a->team_tension, 0.5f * force, 0.01f);
    EXPECT_NEAR(b->team_tension, 0.5f * force, 0.01f);
    total += force;
    EXPECT_NEAR(glm::length(a->team_tension_dir + b->team_tension_dir), 0.0f, 1e-2f)
        << "equal and opposite pulls";
  }
  EXPECT_GT(total, 0.0f) << "the link carried something";
}

// A standing climber whose pack is held by a teammate floating behind it; a hook sets the
// teammate's velocity along the link just before the team's tick, so that the link pulls with
// a chosen force on the standing climber.
struct Drag {
  TeamScene s;
  Climber* standing = nullptr;
  Climber* puller = nullptr;

  explicit Drag(bool ice, bool holds_rock) {
    s.ground(ice);
    standing = s.climber(Vector3(0, 0.6f, 0));
    puller = s.climber(Vector3(0, 1.5f, 1.0f), 0.0f, 0.0f);
    s.tick(20);
    s.team->add_member(standing, 0);
    s.team->add_member(puller, 1);
    const Vector3 pack = standing->get_part_world(TeamHandle::PACK);
    const float up = 0.38f;
    const Vector3 shoulder = pack + Vector3(0, up, std::sqrt(TeamScene::kArm * TeamScene::kArm - up * up));
    puller->set_global_position(shoulder - (puller->get_shoulder_world(Climber::LEFT) - puller->global_position()));
    TeamScene::grip(*puller, Climber::LEFT, *standing, TeamHandle::PACK);
    if (holds_rock) {
      Hold* hold = HoldWall::hold(s.scene.root(), standing->get_shoulder_world(Climber::LEFT) + Vector3(0, 0.3f, -0.3f));
      standing->hands[0].attach(hold, hold->global_position(), Vector3(0, 0, 1), TeamScene::kArm);
    }
  }

  // The link's direction from the pack to the puller's shoulder.
  Vector3 along() const {
    const Vector3 q = TeamScene::handle(*standing, TeamHandle::PACK)->global_transform().xform(puller->hands[0].local_anchor);
    return glm::normalize(puller->get_shoulder_world(Climber::LEFT) - q);
  }
};

TEST(LinkSolverTest, AStrongPullDragsAStandingClimberThatHoldsNoRock) {
  struct Case {
    const char* what;
    float pull;  // horizontal pull, the standing climber's body weights
    bool ice;
    bool stick;
    bool rock;
    bool slides;
  };
  const Case cases[] = {
      {"standing still, over 1.15", 1.25f, false, false, false, true},
      {"standing still, under 1.15", 1.05f, false, false, false, false},
      {"walking, over 0.6", 0.7f, false, true, false, true},
      {"walking, under 0.6", 0.5f, false, true, false, false},
      {"on ice, over 0.22", 0.3f, true, false, false, true},
      {"on ice, under 0.22", 0.15f, true, false, false, false},
      {"holding rock", 2.0f, false, false, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Drag d(k.ice, k.rock);
    if (k.stick) d.s.stick = eng::Vector2(0.0f, 0.5f);  // a pushed stick that moves nothing
    int tick = 0;
    float before = 0.0f, after = 0.0f;
    d.s.before_team([&] {
      if (tick == 0) {
        const Vector3 n = d.along();
        const float horizontal = std::sqrt(n.x * n.x + n.z * n.z);
        d.puller->set_linear_velocity(n * (k.pull * 9.8f * kDt / horizontal));
      } else {
        // Then no pull; the standing climber moves sideways, across the link.
        d.puller->set_linear_velocity(Vector3(0.0f));
        d.standing->set_linear_velocity(Vector3(2.0f, d.standing->linear_velocity().y, 0.0f));
        before = glm::length(Vector3(2.0f, 0.0f, 0.0f));
      }
    });
    d.s.after_team([&] {
      const Vector3 v = d.standing->linear_velocity();
      after = std::sqrt(v.x * v.x + v.z * v.z);
      ++tick;
    });
    d.s.tick(1);
    ASSERT_TRUE(d.puller->hands[0].is_gripped());
    ASSERT_TRUE(d.standing->grounded);
    EXPECT_EQ(d.standing->on_ice, k.ice);
    EXPECT_FLOAT_EQ(d.standing->team_drag, k.slides ? LinkSolver::DRAG_TIME : 0.0f);
    d.s.tick(1);
    const float brake = k.slides ? LinkSolver::FRICTION_SLIDE * (k.ice ? 0.3f : 1.0f) * 9.8f * kDt : 0.0f;
    EXPECT_NEAR(before - after, brake, 1e-4f) << "braked at 0.75 g, or 0.225 g on ice";
  }
}

TEST(LinkSolverTest, ASlideLastsWhileThePullDoesAndEndsAfterThreeTenths) {
  Drag d(false, false);
  bool pulling = true;
  // The puller keeps moving away from the sliding climber, at 0.6 m/s more along the link.
  d.s.before_team([&] {
    const Vector3 n = d.along();
    d.puller->set_linear_velocity(pulling ? d.standing->linear_velocity() + n * 0.6f : Vector3(0.0f));
  });
  std::vector<float> drag;
  d.s.after_team([&] { drag.push_back(d.standing->team_drag); });
  d.s.tick(30);
  for (float t : drag) EXPECT_FLOAT_EQ(t, LinkSolver::DRAG_TIME);
  EXPECT_GT(glm::distance(d.standing->global_position(), Vector3(0, 0.6f, 0)), 0.05f) << "dragged along";
  pulling = false;
  drag.clear();
  d.s.tick(20);
  EXPECT_GT(drag[15], 0.0f);
  EXPECT_EQ(drag.back(), 0.0f);
}

TEST(LinkSolverTest, DegenerateLinksAndBrokenValuesAreSkipped) {
  {
    SCOPED_TRACE("a grip right at the holder's shoulder");
    Pillar p(Vector3(0.0f), 0.0f);
    p.holder->hands[1].rope_length = 0.0f;
    p.s.tick(3);
    for (const Climber* c : {p.holder, p.hanging}) {
      const Vector3 x = c->global_position(), v = c->linear_velocity();
      EXPECT_TRUE(std::isfinite(x.x + x.y + x.z + v.x + v.y + v.z));
      const Vector3 pull = c->team_tension_dir;
      EXPECT_TRUE(std::isfinite(c->team_tension + pull.x + pull.y + pull.z));
    }
    EXPECT_TRUE(std::isfinite(p.holder->hands[1].team_load));
  }
  {
    SCOPED_TRACE("a member whose velocity is not finite");
    Pillar p(Vector3(0.03f, -1.2f, 0), 0.0f);  // stretched: the solver would pull it in
    Vector3 before(0.0f), after(0.0f);
    p.s.before_team([&] {
      p.hanging->set_linear_velocity(Vector3(std::nanf(""), 0.0f, 0.0f));
      before = p.hanging->global_position();
    });
    p.s.after_team([&] {
      after = p.hanging->global_position();
      p.hanging->set_linear_velocity(Vector3(0.0f));  // keep the physics world sound
    });
    p.s.tick(1);
    EXPECT_VEC_NEAR(after, before, 0.0f);  // not written back
  }
}

}  // namespace
}  // namespace tez::test
