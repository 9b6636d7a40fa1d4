// Team ropes with real climbers in a real physics world: the chain as it is laid out and as
// it lies on open ground, a rope over a ledge that catches the climber below and spares the one
// above by the friction of the edge, a warp that throws the rope loose, climbing, hauling and
// paying out, the pull of a rope between two anchored climbers, jerks that creak, the colours
// of rope items, the ropes a team makes, and a rope whose climber is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "coop/team_rope.h"
#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "player/i_harness_source.h"
#include "player/outfit_kit.h"
#include "tests/coop/team_fixture.h"
#include "tests/coop/team_receivers.h"
#include "tests/support/expect_vec_near.h"

namespace tez::test {
namespace {

using eng::Vector3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kWeight = 55.0f * 9.8f;

// A block 6 m high whose top ends at the edge z = 0 (its face looks along +z): one climber
// stands on the top `back` metres from the edge, the other is let go beside the face below,
// tied to it by a rope of the given length.
struct Ledge {
  static constexpr float kTop = 6.0f;
  TeamScene s;
  Climber* top = nullptr;
  Climber* below = nullptr;
  TeamRope* rope = nullptr;

  explicit Ledge(float rope_length = 3.0f, float back = 2.0f, float drop_height = 5.2f) {
    s.ground();
    HoldWall::rock(s.scene.root(), Vector3(0, kTop / 2, -3), Vector3(6, kTop, 6));
    top = s.climber(Vector3(0, kTop + 0.6f, -back));
    s.tick(20);
    below = s.climber(Vector3(0, drop_height, 0.45f));
    s.team->add_member(top, 0);
    s.team->add_member(below, 1);
    s.team->set_rope_mode(true, rope_length);
    rope = s.team->ropes.empty() ? nullptr : s.team->ropes[0].get();
  }

  // Ticks until the climber below hangs still.
  void settle(int ticks = 150) { s.tick(ticks); }
};

// Two climbers standing on open ground, span metres apart, tied by a 6.5 m rope.
struct Ground {
  TeamScene s;
  Climber* a = nullptr;
  Climber* b = nullptr;
  TeamRope* rope = nullptr;

  explicit Ground(float span) {
    s.ground();
    a = s.climber(Vector3(0, 0.6f, 0));
    b = s.climber(Vector3(span, 0.6f, 0));
    s.tick(20);
    s.team->add_member(a, 0);
    s.team->add_member(b, 1);
    s.team->set_rope_mode(true);
    rope = s.team->ropes.empty() ? nullptr : s.team->ropes[0].get();
  }
};

Vector3 harness(const Climber& c) { return c.global_position() + TeamRope::HARNESS; }

TEST(TeamRopeTest, LaidOutItSagsByItsSlackAndOnOpenGroundItRunsStraight) {
  struct Case {
    float span;  // m between the two harness points
    float sag;   // m below the straight line at the middle when laid out
  };
  // The slack is 6.5 m less the span; the middle sinks by 0.35 of it, at most 1.2 m.
  const Case cases[] = {{3.0f, 1.2f}, {5.0f, 0.525f}, {6.2f, 0.105f}, {7.0f, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.span);
    // Two climbers floating high above the ground.
    TeamScene s;
    s.ground();
    Climber* a = s.climber(Vector3(0, 4, 0), 0.0f, 0.0f);
    Climber* b = s.climber(Vector3(k.span, 4, 0), 0.0f, 0.0f);
    s.team->add_member(a, 0);
    s.team->add_member(b, 1);
    s.team->set_rope_mode(true);
    const TeamRope& rope = *s.team->ropes[0].get();
    ASSERT_TRUE(rope.is_laid_out());
    EXPECT_FLOAT_EQ(rope.length_now(), Team::ROPE_LENGTH);
    const auto& p = rope.points();
    const Vector3 ha = harness(*a), hb = harness(*b);
    EXPECT_VEC_NEAR(p[0], ha, 1e-5f);
    EXPECT_VEC_NEAR(p[TeamRope::SEGMENTS], hb, 1e-5f);
    EXPECT_NEAR(p[TeamRope::SEGMENTS / 2].y, ha.y - k.sag, 1e-4f);
    EXPECT_NEAR(p[TeamRope::SEGMENTS / 2].x, k.span / 2, 1e-4f);
    EXPECT_NEAR(p[6].y, ha.y - k.sag * std::sin(static_cast<float>(eng::kPi) * 6 / TeamRope::SEGMENTS), 1e-4f);
  }

  // Standing on a floor 1 m thick, the sag of a chain laid out rests on the floor, never
  // below it, and the rope lies there running straight from harness to harness.
  Ground g(3.0f);
  for (const Vector3& q : g.rope->points()) EXPECT_GE(q.y, TeamRope::PARTICLE_RADIUS - 1e-4f);
  EXPECT_NEAR(g.rope->points()[TeamRope::SEGMENTS / 2].y, TeamRope::PARTICLE_RADIUS, 1e-3f);
  g.s.tick(60);
  EXPECT_TRUE(g.rope->corners().empty()) << "nothing stands between the two";
  EXPECT_FLOAT_EQ(g.rope->bend_angle(), 0.0f);
  EXPECT_FLOAT_EQ(g.rope->capstan(), 1.0f);
  for (const Vector3& q : g.rope->points()) EXPECT_GE(q.y, TeamRope::PARTICLE_RADIUS - 0.01f) << "on the ground";
  EXPECT_NEAR(g.rope->path_length(), glm::distance(harness(*g.a), harness(*g.b)), 1e-4f);
}

TEST(TeamRopeTest, OverALedgeItBendsAtTheEdgeCatchesTheClimberBelowAndSparesTheOneAbove) {
  Ledge l;
  ASSERT_NE(l.rope, nullptr);
  const Vector3 top_at = l.top->global_position();
  l.settle();

  // The path bends around the edge.
  const std::vector<Vector3> corners = l.rope->corners();
  ASSERT_FALSE(corners.empty());
  EXPECT_NEAR(corners[0].z, 0.0f, 0.2f) << "at the edge";
  EXPECT_NEAR(corners[0].y, Ledge::kTop, 0.2f);
  EXPECT_GT(l.rope->bend_angle(), 1.0f);
  EXPECT_LT(l.rope->bend_angle(), 1.65f);
  EXPECT_NEAR(l.rope->capstan(), std::exp(-TeamRope::CAPSTAN_MU * l.rope->bend_angle()), 1e-5f);

  // The climber below hangs on it, the rope stretched within its give.
  const TeamRope::Measure m = l.rope->measure(l.top->global_position(), l.below->global_position());
  EXPECT_GT(m.length, l.rope->length_now());
  EXPECT_LE(m.length, l.rope->length_now() + l.rope->max_stretch() + 0.01f);
  EXPECT_LT(l.below->global_position().y, Ledge::kTop);
  EXPECT_NEAR(l.below->linear_velocity().y, 0.0f, 0.3f);
  EXPECT_TRUE(l.below->team_taut);
  EXPECT_EQ(l.below->state, Climber::ROPE);
  EXPECT_VEC_NEAR(l.below->team_rope_dir, m.dir_b, 1e-4f);
  EXPECT_GT(l.below->team_rope_dir.y, 0.9f) << "the rope runs up to the edge";
  EXPECT_NEAR(l.rope->tension, kWeight, 0.15f * kWeight) << "it carries the climber's weight";

  // The one above carries only the share that the edge lets through, and stays put.
  EXPECT_EQ(l.top->team_taut, false);
  EXPECT_NEAR(l.top->team_tension, l.rope->capstan() * l.rope->tension, 1.0f);
  EXPECT_EQ(l.below->team_tension, 0.0f);
  EXPECT_VEC_NEAR(l.top->global_position(), top_at, 0.05f);
  EXPECT_TRUE(l.top->grounded);
}

TEST(TeamRopeTest, AWarpFarAwayThrowsItLooseUntilThePairIsBackWithinItsLength) {
  Ground g(3.0f);
  g.s.tick(10);
  struct Step {
    float span;  // m along x to where b is put
    bool loose;
  };
  // Loose beyond max(1.6 · 6.5, 6.5 + 4) = 10.5 m; taut again only below 6.5 m.
  const Step steps[] = {{9.0f, false}, {30.0f, true}, {9.0f, true}, {6.8f, true}, {5.0f, false}};
  for (const Step& k : steps) {
    SCOPED_TRACE(k.span);
    const Vector3 a_at = g.a->global_position();
    g.b->set_global_position(Vector3(k.span, g.b->global_position().y, 0));
    g.s.tick();
    EXPECT_EQ(g.rope->loose, k.loose);
    if (k.loose) {
      EXPECT_FLOAT_EQ(g.rope->tension, 0.0f);
      SCOPED_TRACE("a loose rope pulls nobody");
      EXPECT_VEC_NEAR(g.a->global_position(), a_at, 1e-3f);
      // Its chain still reaches from one to the other.
      EXPECT_VEC_NEAR(g.rope->points()[TeamRope::SEGMENTS], harness(*g.b), 0.01f);
    }
  }
  // Back within its length it hangs afresh with its sag, not where the loose chain lay.
  const auto& p = g.rope->points();
  const Vector3 ha = harness(*g.a), hb = harness(*g.b);
  EXPECT_LT(p[TeamRope::SEGMENTS / 2].y, (ha.y + hb.y) / 2 - 0.2f);
  EXPECT_NEAR(p[TeamRope::SEGMENTS / 2].x, (ha.x + hb.x) / 2, 0.1f);
}

TEST(TeamRopeTest, AHangingClimberClimbsItAndASecurePartnerHaulsItIn) {
  struct Case {
    const char* what;
    bool below_pulls;
    bool top_pulls;
    float rate;  // m/s of shortening
  };
  const Case cases[] = {
      {"nobody pulls: the length holds", false, false, 0.0f},
      {"the hanging climber climbs", true, false, TeamRope::CLIMB_SPEED},
      {"the partner on the ledge hauls", false, true, TeamRope::HAUL_SPEED},
      {"both together", true, true, TeamRope::CLIMB_SPEED + TeamRope::HAUL_SPEED},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ledge l(4.0f);
    l.settle();
    ASSERT_TRUE(l.below->team_taut);
    l.s.pulls = [&](const Climber& c) { return &c == l.below ? k.below_pulls : k.top_pulls; };
    l.s.tick();  // any slack is taken in on the first tick
    const float before = l.rope->length_now();
    const int n = 30;
    l.s.tick(n);
    EXPECT_NEAR((before - l.rope->length_now()) / (n * kDt), k.rate, 0.01f);
    EXPECT_TRUE(l.below->team_taut) << "still hanging";
    const float y = l.below->global_position().y;

    // Climbing on, the rope never gets shorter than 1.3 m, and the climber has come up.
    l.s.tick(360);
    EXPECT_FLOAT_EQ(l.rope->length_now(), k.rate > 0.0f ? TeamRope::MIN_LENGTH : before);
    if (k.rate > 0.0f) {
      EXPECT_GT(l.below->global_position().y, y + 1.0f);
    }
  }
}

TEST(TeamRopeTest, NobodyHangingItPaysItselfBackOutToItsRestLength) {
  struct Case {
    const char* what;
    bool b_floats;  // b floats free in the air, not secure, the rope slack
    bool client;    // a network client, whose lengths come from the host
    float rate;     // m/s
  };
  const Case cases[] = {
      {"both standing", false, false, TeamRope::PAY_OUT_SECURE},
      {"one floating, nobody held", true, false, TeamRope::PAY_OUT_SLACK},
      {"on a client the length waits for the host", false, true, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TeamScene s;
    s.ground();
    Climber* a = s.climber(Vector3(0, 0.6f, 0));
    Climber* b = s.climber(Vector3(1.5f, k.b_floats ? 1.5f : 0.6f, 0), 0.0f, k.b_floats ? 0.0f : 1.0f);
    s.tick(20);
    s.team->add_member(a, 0);
    s.team->add_member(b, 1);
    s.team->set_rope_mode(true);
    s.team->authority = !k.client;
    TeamRope* rope = s.team->ropes[0].get();
    rope->length = 3.0f;
    s.tick(30);
    EXPECT_NEAR(rope->length_now(), 3.0f + 0.5f * k.rate, 0.01f);
    EXPECT_EQ(b->is_secure(), !k.b_floats);
    s.tick(600);
    EXPECT_FLOAT_EQ(rope->length_now(), k.client ? 3.0f : Team::ROPE_LENGTH) << "never past its rest length";
  }
}

TEST(TeamRopeTest, BetweenTwoAnchoredClimbersItReportsItsStretchAsWeight) {
  struct Case {
    float stretch;  // share of the rope's full stretch
    float weights;  // mean body weights of tension
  };
  const Case cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.6f, 1.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stretch);
    TeamScene s;
    s.ground();
    HoldWall::rock(s.scene.root(), Vector3(0, 3, -1.0f), Vector3(8, 6, 1));
    std::array<Climber*, 2> c{};
    for (int i = 0; i < 2; ++i) {
      const float x = i == 0 ? -2.0f : 2.0f;
      c[static_cast<std::size_t>(i)] = s.climber(Vector3(x, 3, 0));
      Hold* hold = HoldWall::hold(s.scene.root(), Vector3(x - 0.19f, 3.5f, -0.44f));
      c[static_cast<std::size_t>(i)]->hands[0].attach(hold, hold->global_position(), Vector3(0, 0, 1), TeamScene::kArm);
    }
    s.tick(30);
    ASSERT_TRUE(c[0]->feet_planted && c[1]->feet_planted);
    s.team->add_member(c[0], 0);
    s.team->add_member(c[1], 1);
    s.team->set_rope_mode(true);
    TeamRope* rope = s.team->ropes[0].get();
    const float span = glm::distance(harness(*c[0]), harness(*c[1]));
    // length · (1 + 0.12 · stretch) = span, with 0.12 · length the full stretch.
    rope->length = rope->rest = span / (1.0f + 0.12f * k.stretch);
    ASSERT_GT(0.12f * rope->length, 0.35f);
    const Vector3 at0 = c[0]->global_position(), at1 = c[1]->global_position();
    s.tick(5);
    EXPECT_NEAR(rope->tension, k.weights * kWeight, 0.02f * kWeight);
    EXPECT_NEAR(c[0]->team_tension, rope->tension, 0.5f);
    EXPECT_NEAR(c[1]->team_tension, rope->tension, 0.5f);
    EXPECT_GT(c[0]->team_tension_dir.x, 0.95f * rope->tension) << "a is pulled toward b";
    EXPECT_LT(c[1]->team_tension_dir.x, -0.95f * rope->tension);
    // Nobody is moved along the rope (the bodies settle against the wall on their own).
    EXPECT_NEAR(c[0]->global_position().x, at0.x, 0.005f);
    EXPECT_NEAR(c[1]->global_position().x, at1.x, 0.005f);
  }
}

TEST(TeamRopeTest, AJerkAboveOnePointEightWeightsCreaksOnceInPointNineSeconds) {
  // A tension below the threshold is quiet.
  {
    Ground g(3.0f);
    auto* net = g.s.scene.root()->make_child<NetRecorder>();
    g.rope->note_tension(1.79f * kWeight);
    EXPECT_TRUE(net->fx.empty());
    EXPECT_FLOAT_EQ(g.rope->tension, 1.79f * kWeight);
  }
  // The climber below falls 1.5 m into the rope: one creak at the middle of the rope, then
  // none for 0.9 s however hard it pulls.
  Ledge l(3.0f, 2.0f, 6.4f);
  auto* net = l.s.scene.root()->make_child<NetRecorder>();
  float peak = 0.0f;
  int first = -1;
  std::vector<int> jerks;
  for (int i = 0; i < 120; ++i) {
    const std::size_t had = net->fx.size();
    l.s.tick();
    peak = std::max(peak, l.rope->tension);
    if (net->fx.size() > had) jerks.push_back(i);
    if (first < 0 && l.rope->tension > 1.8f * kWeight) first = i;
  }
  ASSERT_GT(peak, 1.8f * kWeight) << "the catch jerks the rope";
  ASSERT_FALSE(jerks.empty());
  EXPECT_EQ(jerks[0], first);
  for (std::size_t i = 1; i < jerks.size(); ++i) EXPECT_GE((jerks[i] - jerks[i - 1]) * kDt, TeamRope::JERK_COOLDOWN - 1e-4f);
  ASSERT_FALSE(net->fx.empty());
  EXPECT_EQ(net->fx[0].rfind("jerk ", 0), 0u) << net->fx[0];
}

TEST(TeamRopeTest, RareRopeItemsColourItAndOtherwiseTheSlotsDo) {
  const eng::Color white(1, 1, 1, 1);
  struct Case {
    const char* rope_a;
    const char* rope_b;
    std::vector<eng::Color> want;  // color_a, color_b, then the palette
    bool palette;
  };
  const std::vector<eng::Color> rainbow = OutfitKit::rope_colors("rope_rainbow");
  const std::vector<eng::Color> neon = OutfitKit::rope_colors("rope_neon");
  ASSERT_EQ(rainbow.size(), 6u);
  ASSERT_EQ(neon.size(), 2u);
  const Case cases[] = {
      {"rope_gold", "rope_gold", {Team::color_of(0), Team::color_of(1).lerp(white, 0.55f)}, false},
      {"rope_rainbow", "rope_gold", rainbow, true},
      {"rope_gold", "rope_neon", neon, false},
      {"rope_neon", "rope_rainbow", neon, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.rope_a) + " " + k.rope_b);
    TeamScene s;
    s.ground();
    Climber* a = s.climber(Vector3(0, 0.6f, 0));
    Climber* b = s.climber(Vector3(2, 0.6f, 0));
    a->set_outfit_override(eng::Dictionary{{"rope", k.rope_a}});
    b->set_outfit_override(eng::Dictionary{{"rope", k.rope_b}});
    s.team->add_member(a, 0);
    s.team->add_member(b, 1);
    s.team->set_rope_mode(true);
    const TeamRope& rope = *s.team->ropes[0].get();
    EXPECT_VEC_NEAR(Vector3(rope.color_a.r, rope.color_a.g, rope.color_a.b), Vector3(k.want[0].r, k.want[0].g, k.want[0].b), 1e-5f);
    EXPECT_VEC_NEAR(Vector3(rope.color_b.r, rope.color_b.g, rope.color_b.b), Vector3(k.want[1].r, k.want[1].g, k.want[1].b), 1e-5f);
    EXPECT_EQ(rope.palette.size(), k.palette ? k.want.size() : 0u);

    // The drawn stripes follow: every colour of the palette, or the two.
    const eng::MeshArrays tube = rope.build_tube(rope.draw_path());
    std::vector<eng::Color> seen;
    for (const eng::Color& col : tube.colors)
      if (std::none_of(seen.begin(), seen.end(), [&](const eng::Color& c) { return c == col; })) seen.push_back(col);
    EXPECT_EQ(seen.size(), k.palette ? k.want.size() : 2u);
  }
}

TEST(TeamRopeTest, TheTeamTiesConsecutiveLiveMembersAndReties) {
  TeamScene s;
  s.ground();
  std::array<Climber*, 3> c{};
  for (int i = 0; i < 3; ++i) c[static_cast<std::size_t>(i)] = s.climber(Vector3(1.2f * i, 0.6f, 0));
  s.team->add_member(c[0], 0);
  s.team->add_member(c[1], 2);
  s.team->add_member(c[2], 3);
  EXPECT_TRUE(s.team->ropes.empty()) << "rope mode is off";
  s.team->set_rope_mode(true, 5.0f);

  const auto ties = [&] {
    std::vector<std::string> out;
    for (const auto& h : s.team->ropes) {
      const TeamRope* r = h.get();
      if (!r) continue;
      out.push_back(r->name() + " " + std::to_string(r->a->team_slot) + "-" + std::to_string(r->b->team_slot) + " " +
                    std::to_string(static_cast<int>(r->rest)));
      EXPECT_EQ(r->parent(), s.team);
      EXPECT_FLOAT_EQ(r->length, r->rest) << "a new rope starts at its rest length";
      EXPECT_FALSE(r->loose);
    }
    return out;
  };
  EXPECT_EQ(ties(), (std::vector<std::string>{"TeamRope0 0-2 5", "TeamRope1 2-3 5"}));

  const eng::Handle<TeamRope> old(s.team->ropes[0].get());
  s.team->remove_member(c[1]);
  EXPECT_EQ(ties(), (std::vector<std::string>{"TeamRope0 0-3 5"}));
  s.tick();
  EXPECT_FALSE(old.is_valid()) << "the old ropes are freed";

  s.team->set_rope_mode(false);
  EXPECT_TRUE(s.team->ropes.empty());
  s.tick();
  EXPECT_EQ(s.team->find_child("TeamRope0"), nullptr);
}

// A drawn body that puts its harness somewhere else than the simulated one.
class FakeVisual : public eng::Node3D, public IHarnessSource {
 public:
  explicit FakeVisual(const Vector3& at) : eng::Node3D("Visual"), _at(at) {}
  Vector3 get_harness_world() const override { return _at; }

 private:
  Vector3 _at;
};

TEST(TeamRopeTest, TheTubeEndsOnTheDrawnHarnessesAndWhitensUnderTension) {
  Ground g(3.0f);
  g.a->add_child(std::make_unique<FakeVisual>(Vector3(0.1f, 0.7f, 0.2f)));
  g.b->add_child(std::make_unique<FakeVisual>(Vector3(2.9f, 0.8f, -0.2f)));
  g.s.tick(5);
  const std::vector<Vector3> path = g.rope->draw_path();
  ASSERT_EQ(path.size(), 2u * TeamRope::POINTS - 1);
  EXPECT_VEC_NEAR(path.front(), Vector3(0.1f, 0.7f, 0.2f), 1e-6f);
  EXPECT_VEC_NEAR(path.back(), Vector3(2.9f, 0.8f, -0.2f), 1e-6f);
  EXPECT_VEC_NEAR(path[2], g.rope->points()[1], 1e-6f);  // the simulated chain in between

  g.s.scene.tree.frame(0.0);
  const eng::MeshArrays& drawn = g.rope->tube()->mesh()->arrays();
  EXPECT_EQ(drawn.positions.size(), path.size() * 6);
  EXPECT_EQ(drawn.indices.size(), (path.size() - 1) * 6 * 6);
  for (std::size_t j = 0; j < 6; ++j)
    EXPECT_NEAR(glm::distance(drawn.positions[j], path.front()), TeamRope::ROPE_RADIUS, 1e-5f);

  struct Case {
    float weights;  // tension in body weights of a
    float white;    // share mixed toward white
  };
  const Case cases[] = {{0.0f, 0.0f}, {1.0f, 0.175f}, {2.0f, 0.35f}, {5.0f, 0.35f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.weights);
    g.rope->tension = k.weights * kWeight;
    const eng::Color first = g.rope->build_tube(path).colors[0];
    const eng::Color want = g.rope->color_a.lerp(eng::Color(1, 1, 1, 1), k.white);
    EXPECT_VEC_NEAR(Vector3(first.r, first.g, first.b), Vector3(want.r, want.g, want.b), 1e-5f);
  }
}

TEST(TeamRopeTest, WithAClimberGoneItNeitherPullsNorDraws) {
  Ledge l;
  l.settle(60);
  ASSERT_TRUE(l.below->team_taut);
  l.s.tick();
  l.below->queue_free();
  l.s.tick();
  const Vector3 top_at = l.top->global_position();
  EXPECT_TRUE(l.rope->is_broken());
  EXPECT_TRUE(l.rope->update_loose());
  EXPECT_FLOAT_EQ(l.rope->path_length(), 0.0f);
  l.s.tick(10);
  l.s.scene.tree.frame(0.0);
  EXPECT_TRUE(l.rope->tube()->mesh()->is_empty());
  EXPECT_TRUE(l.rope->draw_path().empty());
  EXPECT_EQ(l.top->team_tension, 0.0f);
  EXPECT_VEC_NEAR(l.top->global_position(), top_at, 0.01f);
}

TEST(TeamRopeTest, DegenerateSpansNeverDivide) {
  Ground g(3.0f);
  // Both harness points at one spot: straight up from a, down from b, no length.
  const Vector3 p(1, 0.6f, 0);
  const TeamRope::Measure m = g.rope->measure(p, p);
  EXPECT_VEC_NEAR(m.dir_a, Vector3(0, 1, 0), 0.0f);
  EXPECT_VEC_NEAR(m.dir_b, Vector3(0, -1, 0), 0.0f);
  EXPECT_EQ(m.length, 0.0f);
  // And the climbers put there keep every value finite through ticks and drawing.
  g.b->set_global_position(g.a->global_position());
  g.s.tick(5);
  g.s.scene.tree.frame(0.0);
  for (const Vector3& q : g.rope->points()) EXPECT_TRUE(std::isfinite(q.x + q.y + q.z));
  for (const Vector3& q : g.rope->tube()->mesh()->arrays().positions) EXPECT_TRUE(std::isfinite(q.x + q.y + q.z));
  EXPECT_TRUE(std::isfinite(g.rope->tension));
}

}  // namespace
}  // namespace tez::test
