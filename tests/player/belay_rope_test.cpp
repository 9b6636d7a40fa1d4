// The belay rope with a real climber and rings: the fall arrest as a state machine (pay-out
// while secure, one catch above the speed threshold, the stretch cap, climbing the rope, the
// rope running out), clipping, ring cycling and the six passed rings, teleports, the chain
// draping over a box edge in a real physics world, and the drawn striped tube.
#include "player/belay_rope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/rig_fixture.h"
#include "engine/core/math_funcs.h"
#include "player/outfit_kit.h"
#include "world/belay_ring.h"

namespace tez::test {
namespace {

using eng::Vector3;

constexpr float DT = 1.0f / 60.0f;

class BelayRopeTest : public RigFixture {
 protected:
  // A ring on a wall whose face looks along +z, clip point at about `at`.
  BelayRing* add_ring(const Vector3& at, const std::string& name = "Кольцо") {
    auto* ring = scene.root()->make_child<BelayRing>(name);
    ring->ring_name = name;
    ring->set_position(at - BelayRing::CLIP_POINT);
    ring->spawn_point = at + Vector3(0.0f, -1.0f, 0.5f);
    return ring;
  }
  void listen() {
    rope->clipped_to.connect([this](std::string n) { events.push_back("clipped_to " + n); });
    rope->unclipped.connect([this](std::string r) { events.push_back("unclipped " + r); });
    rope->caught.connect([this](float d) {
      events.push_back("caught");
      catches.push_back(d);
    });
  }
  std::vector<std::string> events;
  std::vector<float> catches;
};

TEST_F(BelayRopeTest, ClippingSetsTheRingTheLengthTheCheckpointAndAStraightChain) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  listen();
  BelayRing* ring = add_ring(Vector3(0.0f, 2.5f, 0.0f), "Первое");
  EXPECT_EQ(rope->nearest_ring_in_reach(), ring);
  rope->toggle_clip();
  ASSERT_TRUE(rope->is_clipped());
  EXPECT_TRUE(ring->is_clipped());
  const Vector3 harness = rope->get_harness();
  EXPECT_NEAR(rope->length, glm::distance(ring->get_clip_point(), harness) + 0.7f, 1e-5f);
  EXPECT_FALSE(rope->is_taut());
  EXPECT_EQ(climber->checkpoint_name, "Первое");
  EXPECT_VEC_NEAR(climber->respawn_position, ring->spawn_point, 1e-6f);
  EXPECT_EQ(events, std::vector<std::string>({"clipped_to Первое"}));
  EXPECT_VEC_NEAR(rope->_pts[0], ring->get_clip_point() + ring->get_wall_normal() * 0.06f, 1e-5f);
  EXPECT_VEC_NEAR(rope->_pts[30], harness + ring->get_wall_normal() * 0.06f, 1e-5f);
  EXPECT_VEC_NEAR(rope->_pts[15],
                  (ring->get_clip_point() + harness) * 0.5f + ring->get_wall_normal() * 0.06f - Vector3(0, 0.1f, 0),
                  1e-5f);
  EXPECT_EQ(rope->get_anchor_point(), ring->get_clip_point());
  EXPECT_NEAR(rope->get_paid_out_ratio(), rope->length / 45.0f, 1e-6f);
}

TEST_F(BelayRopeTest, SecureTheRopePaysOutAtOnceAndReelsInSlowlyToHalfAMetreOfExtraSlack) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  BelayRing* ring = add_ring(Vector3(0.0f, 2.0f, 0.0f));
  rope->clip(ring);
  const Vector3 a = ring->get_clip_point();
  const ClimbInputFrame f;
  auto required = [&](const Vector3& pos) { return glm::distance(a, pos - Vector3(0, 0.1f, 0)); };
  Vector3 pos(0.0f, 1.0f, 6.0f);  // walked away
  RopeMotion m = rope->constrain(pos, Vector3(0.0f, 0.0f, 2.0f), DT, true, f);
  EXPECT_EQ(m.position, pos);
  EXPECT_EQ(m.velocity, Vector3(0.0f, 0.0f, 2.0f));
  EXPECT_NEAR(rope->length, required(pos) + 0.7f, 1e-5f);
  pos = Vector3(0.0f, 1.0f, 1.0f);  // walked back
  const float want = required(pos) + 0.7f;
  const float before = rope->length;
  rope->constrain(pos, Vector3(0.0f), DT, true, f);
  EXPECT_NEAR(rope->length, before - 1.5f * DT, 1e-5f);
  for (int i = 0; i < 600; ++i) rope->constrain(pos, Vector3(0.0f), DT, true, f);
  EXPECT_NEAR(rope->length, want + 0.5f, 1e-5f) << "reeled in to 0.5 m above the wanted length";
  rope->length = want + 0.3f;
  rope->constrain(pos, Vector3(0.0f), DT, true, f);
  EXPECT_NEAR(rope->length, want + 0.3f, 1e-6f) << "in between it stays";
  EXPECT_FALSE(rope->is_taut());
}

TEST_F(BelayRopeTest, AFastFallIsCaughtOnceWithTheHeightLostAndASlowTighteningIsNot) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  listen();
  BelayRing* ring = add_ring(Vector3(0.0f, 5.0f, 0.0f));
  rope->clip(ring);
  const Vector3 a = ring->get_clip_point();
  const ClimbInputFrame f;
  // Standing under the ring: secure; then the climber leaves the wall at y = 4.
  rope->constrain(Vector3(0.0f, 4.0f, 0.0f), Vector3(0.0f), DT, true, f);
  rope->length = 3.0f;
  Vector3 pos(0.0f, 4.0f, 0.0f);
  Vector3 v(0.0f);
  int ticks = 0;
  float worst_stretch = 0.0f;
  while (ticks++ < 600) {
    v.y -= 9.8f * DT;
    pos += v * DT;
    const RopeMotion m = rope->constrain(pos, v, DT, false, f);
    pos = m.position;
    v = m.velocity;
    worst_stretch = std::max(worst_stretch, glm::distance(a, pos - Vector3(0, 0.1f, 0)) - 3.0f);
  }
  ASSERT_EQ(catches.size(), 1u) << "one catch for one fall";
  // Taut once the harness is 3 m below the ring, the body 2.9 m: a fall of 1.9 m and a tick.
  EXPECT_GT(catches[0], 4.0f - (a.y - 2.9f) - 0.01f);
  EXPECT_LT(catches[0], 4.0f - (a.y - 2.9f) + 0.2f);
  EXPECT_TRUE(rope->is_taut());
  EXPECT_LE(worst_stretch, 0.45f + 1e-4f) << "the hard cap holds";
  EXPECT_LT(glm::length(v), 0.5f) << "the climber comes to rest on the rope";

  // A climber lowered slowly onto the rope: taut, no catch.
  catches.clear();
  rope->constrain(Vector3(0.0f, 2.5f, 0.3f), Vector3(0.0f), DT, true, f);  // secure again
  rope->length = 3.0f;
  pos = Vector3(0.0f, a.y - 2.85f, 0.3f);
  for (int i = 0; i < 60; ++i) {
    pos.y -= 0.5f * DT;
    const RopeMotion m = rope->constrain(pos, Vector3(0.0f, -0.5f, 0.0f), DT, false, f);
    pos = m.position;
  }
  EXPECT_TRUE(catches.empty());
  EXPECT_TRUE(rope->is_taut());
  // Slack again only beyond 8 cm inside the allowed length (the body is 0.1 m above the
  // harness).
  rope->constrain(Vector3(0.0f, a.y - (3.0f - 0.07f) + 0.1f, 0.0f), Vector3(0.0f), DT, false, f);
  EXPECT_TRUE(rope->is_taut());
  rope->constrain(Vector3(0.0f, a.y - (3.0f - 0.09f) + 0.1f, 0.0f), Vector3(0.0f), DT, false, f);
  EXPECT_FALSE(rope->is_taut());
}

TEST_F(BelayRopeTest, TheStretchCapIsFourteenPercentOfTheAllowedLengthAndRemovesOutwardSpeed) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  BelayRing* ring = add_ring(Vector3(0.0f, 20.0f, 0.0f));
  rope->clip(ring);
  const Vector3 a = ring->get_clip_point();
  const ClimbInputFrame f;
  rope->length = 10.0f;
  const Vector3 harness = a - Vector3(0.0f, 13.0f, 0.0f);  // 3 m past the allowed 10 m
  const RopeMotion m = rope->constrain(harness + Vector3(0, 0.1f, 0), Vector3(1.0f, -30.0f, 0.0f), DT, false, f);
  EXPECT_NEAR(glm::distance(a, m.position - Vector3(0, 0.1f, 0)), 11.4f, 1e-4f);
  EXPECT_NEAR(m.velocity.y, 0.0f, 1e-5f) << "no speed left away from the anchor";
  EXPECT_NEAR(m.velocity.x, 1.0f, 1e-5f) << "sideways speed stays";
  // The rope never pushes: a climber moving in fast inside the allowed length is untouched.
  const RopeMotion in = rope->constrain(a - Vector3(0, 5.0f, 0), Vector3(0.0f, 20.0f, 0.0f), DT, false, f);
  EXPECT_EQ(in.velocity, Vector3(0.0f, 20.0f, 0.0f));
}

TEST_F(BelayRopeTest, PullingOnATautRopeClimbsItButNeverBelowHalfAMetre) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  BelayRing* ring = add_ring(Vector3(0.0f, 3.0f, 0.0f));
  rope->clip(ring);
  const Vector3 a = ring->get_clip_point();
  ClimbInputFrame pull;
  pull.pull = true;
  rope->length = 2.0f;
  Vector3 pos = a - Vector3(0.0f, 2.0f, 0.0f);  // harness 2.1 m below: taut
  rope->constrain(pos, Vector3(0.0f), DT, false, pull);
  ASSERT_TRUE(rope->is_taut());
  const float l0 = rope->length;
  rope->constrain(pos, Vector3(0.0f), DT, false, pull);
  EXPECT_NEAR(rope->length, l0 - 0.9f * DT, 1e-5f);
  for (int i = 0; i < 600; ++i) {
    const RopeMotion m = rope->constrain(pos, Vector3(0.0f), DT, false, pull);
    pos = m.position;
  }
  EXPECT_NEAR(rope->length, 0.5f, 1e-5f);
}

TEST_F(BelayRopeTest, TheRopeRunsOutBeyondItsMaximumLengthAndNotAtIt) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  listen();
  BelayRing* ring = add_ring(Vector3(0.0f, 50.0f, 0.0f));
  rope->clip(ring);
  const Vector3 a = ring->get_clip_point();
  const ClimbInputFrame f;
  const Vector3 at45 = a - Vector3(0.0f, 45.0f - 0.1f, 0.0f);
  rope->constrain(at45, Vector3(0.0f), DT, true, f);
  EXPECT_TRUE(rope->is_clipped());
  const Vector3 beyond = a - Vector3(0.0f, 45.01f - 0.1f, 0.0f);
  const RopeMotion m = rope->constrain(beyond, Vector3(0.0f, -9.0f, 0.0f), DT, false, f);
  EXPECT_FALSE(rope->is_clipped());
  EXPECT_EQ(m.position, beyond);
  EXPECT_EQ(m.velocity, Vector3(0.0f, -9.0f, 0.0f));
  EXPECT_EQ(rope->length, 0.0f);
  EXPECT_FALSE(ring->is_clipped());
  EXPECT_EQ(events.back(), "unclipped Верёвка кончилась — отстегнулся");
  EXPECT_EQ(rope->get_paid_out_ratio(), 0.0f);
}

TEST_F(BelayRopeTest, TheFallArrestMeasuresFromTheLatestPivotAlongTheRope) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  listen();
  BelayRing* ring = add_ring(Vector3(0.0f, 5.0f, 0.0f));
  rope->clip(ring);
  const ClimbInputFrame f;
  // An edge 2 m to the side with 3 m of rope before it (as the chain found it last tick).
  const Vector3 pivot(2.0f, 3.0f, 0.5f);
  rope->_pivot = pivot;
  rope->_pivot_path = 3.0f;
  rope->length = 4.0f;  // 1 m allowed past the edge
  // The harness 1.5 m straight below the edge: 0.5 m of stretch, pulled back toward the edge
  // (straight up), though the ring lies up and to the side.
  const Vector3 pos = pivot + Vector3(0.0f, -1.5f + 0.1f, 0.0f);
  const RopeMotion m = rope->constrain(pos, Vector3(0.0f, -4.0f, 0.0f), DT, false, f);
  EXPECT_TRUE(rope->is_taut());
  ASSERT_EQ(catches.size(), 1u);
  EXPECT_NEAR(m.velocity.x, 0.0f, 1e-5f) << "the pull runs along the rope from the edge";
  EXPECT_NEAR(m.position.x, pos.x, 1e-5f);
  EXPECT_NEAR(m.position.y, pos.y + (0.5f - 0.45f), 1e-4f) << "capped at 0.45 m past the edge";
  // The required length counts the path to the edge: 43.6 m + 1.5 m runs out, though the ring
  // itself is only a few metres away.
  rope->_pivot_path = 43.6f;
  rope->constrain(pos, Vector3(0.0f), DT, false, f);
  EXPECT_FALSE(rope->is_clipped());
  EXPECT_EQ(events.back(), "unclipped Верёвка кончилась — отстегнулся");
}

TEST_F(BelayRopeTest, TheStripesTakeTheRopeColoursOfTheOutfit) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  struct Case {
    const char* rope_id;
  };
  for (const Case& k : {Case{"rope_rainbow"}, Case{"rope_gold"}, Case{"rope_std"}, Case{"rope_neon"}}) {
    SCOPED_TRACE(k.rope_id);
    climber->set_outfit_override(eng::Dictionary{{"rope", k.rope_id}});
    const std::vector<eng::Color> want = OutfitKit::rope_colors(k.rope_id);
    ASSERT_GE(want.size(), 2u);
    EXPECT_EQ(rope->color_a, want[0]);
    EXPECT_EQ(rope->color_b, want[1]);
    if (want.size() > 2)
      EXPECT_EQ(rope->palette, want);
    else
      EXPECT_TRUE(rope->palette.empty()) << "a two-colour rope has no palette";
  }
  // The drawn tube starts in the first colour.
  BelayRing* ring = add_ring(Vector3(0.0f, 5.0f, 0.0f));
  rope->clip(ring);
  rope->redraw();
  ASSERT_FALSE(rope->tube()->mesh()->is_empty());
  climber->set_outfit_override(eng::Dictionary{{"rope", "rope_rainbow"}});
  const eng::MeshArrays m = rope->build_tube(rope->draw_path());
  EXPECT_EQ(m.colors.front(), OutfitKit::rope_colors("rope_rainbow").front());
}

TEST_F(BelayRopeTest, ClipPressesCycleForwardAndUnclipOnlyOnTheGround) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  listen();
  BelayRing* r1 = add_ring(Vector3(-0.4f, 1.8f, 0.0f), "A");
  BelayRing* r2 = add_ring(Vector3(0.6f, 1.8f, 0.0f), "B");
  rope->toggle_clip();
  EXPECT_EQ(rope->ring.get(), r1);
  rope->toggle_clip();
  EXPECT_EQ(rope->ring.get(), r2) << "the current ring is never offered again";
  EXPECT_EQ(rope->passed_rings.size(), 1u);
  rope->toggle_clip();
  EXPECT_EQ(rope->ring.get(), r1);
  // Far from every other ring: in the air nothing changes; on the ground it unclips.
  climber->set_global_position(Vector3(-0.4f, 0.0f, 2.8f));
  climber->grounded = false;
  ASSERT_EQ(rope->nearest_ring_in_reach(), nullptr);
  rope->toggle_clip();
  EXPECT_TRUE(rope->is_clipped());
  climber->grounded = true;
  rope->toggle_clip();
  EXPECT_FALSE(rope->is_clipped());
  EXPECT_FALSE(r1->is_clipped());
  EXPECT_FALSE(r2->is_clipped());
  EXPECT_TRUE(rope->passed_rings.empty());
  EXPECT_EQ(events, std::vector<std::string>({"clipped_to A", "clipped_to B", "clipped_to A", "unclipped Отстегнулся"}));
  rope->unclip("again");
  EXPECT_EQ(events.size(), 4u) << "unclipping an unclipped rope fires nothing";
}

TEST_F(BelayRopeTest, ARingExactlyAtTheClipRadiusIsNotInReach) {
  spawn(Vector3(0.0f, 1.0f, 5.0f));
  const Vector3 harness = rope->get_harness();
  // 1.5 m straight down from the harness: the shoulders are farther.
  BelayRing* ring = add_ring(harness - Vector3(0.0f, 1.5f, 0.0f));
  EXPECT_NEAR(glm::distance(ring->get_clip_point(), harness), 1.5f, 1e-5f);
  climber->config.clip_radius = 1.5f;
  EXPECT_EQ(rope->nearest_ring_in_reach(), nullptr);
  climber->config.clip_radius = 1.5001f;
  EXPECT_EQ(rope->nearest_ring_in_reach(), ring);
}

TEST_F(BelayRopeTest, ASeventhRingDropsTheOldestPassedRingAndUnclipReleasesOnlyTheListed) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  std::vector<BelayRing*> rings;
  for (int i = 0; i < 8; ++i) rings.push_back(add_ring(Vector3(0.5f * i, 2.0f + 1.0f * i, 0.0f), "R" + std::to_string(i)));
  for (BelayRing* r : rings) rope->clip(r);
  ASSERT_EQ(rope->passed_rings.size(), 6u);
  EXPECT_EQ(rope->passed_rings.front().get(), rings[1]);
  EXPECT_EQ(rope->passed_rings.back().get(), rings[6]);
  EXPECT_EQ(rope->ring.get(), rings[7]);
  // The drawn path: 12 points per span between consecutive rings, then 61 of the chain.
  EXPECT_EQ(rope->draw_path().size(), 6u * 12u + 61u);
  rope->unclip("");
  EXPECT_TRUE(rings[0]->is_clipped()) << "a ring dropped from the list keeps its look";
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(rings[i]->is_clipped()) << i;
}

TEST_F(BelayRopeTest, AShortTeleportRebuildsTheRopeAndAFarOneUnclips) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  listen();
  BelayRing* ring = add_ring(Vector3(0.0f, 2.0f, 0.0f));
  rope->clip(ring);
  rope->_taut = true;
  const Vector3 to(0.0f, 2.0f, 11.9f);
  rope->on_climber_teleported(to);
  EXPECT_TRUE(rope->is_clipped());
  EXPECT_FALSE(rope->_taut);
  EXPECT_NEAR(rope->length, glm::distance(ring->get_clip_point(), to - Vector3(0, 0.1f, 0)) + 0.7f, 1e-5f);
  EXPECT_VEC_NEAR(rope->_pts[30], to - Vector3(0, 0.1f, 0) + ring->get_wall_normal() * 0.06f, 1e-5f);
  rope->on_climber_teleported(Vector3(0.0f, 2.0f, 12.2f));
  EXPECT_FALSE(rope->is_clipped());
  EXPECT_EQ(events.back(), "unclipped Верёвка отстёгнута");
}

TEST_F(BelayRopeTest, TheChainDrapesOverABoxEdgeAndTheAnchorMovesToTheEdge) {
  // A ring on top of a block, near its front edge at z = 0; the climber hangs in front of it,
  // lower down, so the rope runs over the edge.
  HoldWall::rock(scene.root(), Vector3(0.0f, 1.0f, -1.0f), Vector3(3.0f, 2.0f, 2.0f));  // top y = 2, front z = 0
  spawn(Vector3(0.0f, 0.2f, 1.2f));
  auto* ring = scene.root()->make_child<BelayRing>();
  // A floor ring: its z axis (the wall normal) points up.
  ring->set_transform(eng::Transform3D(eng::Basis(Vector3(1, 0, 0), -static_cast<float>(eng::kPi) / 2.0f),
                                       Vector3(0.0f, 2.0f, -1.2f)));
  EXPECT_VEC_NEAR(ring->get_wall_normal(), Vector3(0.0f, 1.0f, 0.0f), 1e-5f);
  rope->clip(ring);
  const Vector3 a = ring->get_clip_point();
  const Vector3 harness = rope->get_harness();
  // Pay out just the rope that runs over the edge.
  const Vector3 edge(0.0f, 2.0f, 0.0f);
  rope->length = glm::distance(a, edge) + glm::distance(edge, harness) + 0.05f;
  for (int i = 0; i < 240; ++i) scene.ticks(1);
  int touching = 0;
  for (int i = 1; i < 30; ++i) {
    touching += rope->_contact[i];
    const Vector3& p = rope->_pts[i];
    const bool inside = p.x > -1.5f && p.x < 1.5f && p.y > 0.0f && p.y < 2.0f - 0.01f && p.z > -2.0f && p.z < -0.01f;
    EXPECT_FALSE(inside) << "point " << i << " at " << p.x << "," << p.y << "," << p.z;
  }
  EXPECT_GT(touching, 2);
  ASSERT_GT(rope->_pivot_path, 0.0f) << "the rope bends over the edge";
  // The pivot is the touching chain point at the bend: within a segment of the rounded edge.
  EXPECT_LT(glm::distance(rope->_pivot, edge + Vector3(0.0f, 1.0f, 1.0f) * BelayRope::PARTICLE_RADIUS),
            rope->length / BelayRope::SEGMENTS + 0.05f);
  EXPECT_VEC_NEAR(rope->get_anchor_point(), rope->_pivot, 1e-6f);
  EXPECT_GT(rope->_pivot_path, glm::distance(a, edge) - 0.1f);
  // The tube was drawn: a ring's sag fallback keeps every vertex finite.
  rope->redraw();
  const eng::MeshArrays& tube = rope->tube()->mesh()->arrays();
  EXPECT_EQ(tube.positions.size(), 61u * 6u);
  for (const Vector3& p : tube.positions) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(BelayRopeTest, SpansLeavingAFloorRingSagStraightDown) {
  EXPECT_VEC_NEAR(BelayRope::sag_direction(Vector3(0, 1, 0)), Vector3(0, -1, 0), 1e-6f);
  EXPECT_VEC_NEAR(BelayRope::sag_direction(Vector3(0, -1, 0)), Vector3(0, -1, 0), 1e-6f);
  EXPECT_VEC_NEAR(BelayRope::sag_direction(Vector3(0, 0, 1)), Vector3(0, -1, 0), 1e-6f);
  const Vector3 tilted = BelayRope::sag_direction(glm::normalize(Vector3(0, 1, 1)));
  EXPECT_VEC_NEAR(tilted, glm::normalize(Vector3(0, -1, 1)), 1e-5f);
  // Two floor rings: the span between them is finite.
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  std::vector<BelayRing*> rings;
  for (int i = 0; i < 2; ++i) {
    auto* r = scene.root()->make_child<BelayRing>();
    r->set_transform(eng::Transform3D(eng::Basis(Vector3(1, 0, 0), -static_cast<float>(eng::kPi) / 2.0f),
                                      Vector3(1.0f * i, 0.0f, 0.0f)));
    rope->clip(r);
  }
  for (const Vector3& p : rope->draw_path()) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
}

TEST_F(BelayRopeTest, SmoothingDoublesThePointsThroughEveryInputPoint) {
  const std::vector<Vector3> pts = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 2)};
  const std::vector<Vector3> s = BelayRope::_smooth(pts);
  ASSERT_EQ(s.size(), 7u);
  for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(s[2 * i], pts[i]);
  // The mid point of the inner span: 0.5 (2 K1 + (K2 - K0) t + ...) at t = 0.5.
  EXPECT_VEC_NEAR(s[3], Vector3(0.9375f, 0.5f, -0.125f), 1e-5f);
  EXPECT_EQ(BelayRope::_smooth({Vector3(2, 2, 2)}).size(), 1u);
}

TEST_F(BelayRopeTest, ARainbowRopeCyclesItsSixColoursEveryStripe) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  rope->palette = {eng::Color(1, 0, 0), eng::Color(1, 0.5f, 0), eng::Color(1, 1, 0),
                   eng::Color(0, 1, 0), eng::Color(0, 0, 1),    eng::Color(0.5f, 0, 1)};
  std::vector<Vector3> path;
  for (int i = 0; i <= 100; ++i) path.push_back(Vector3(0.0f, 0.0f, -0.02f * i));  // 2 m along -z
  const eng::MeshArrays m = rope->build_tube(path);
  ASSERT_EQ(m.positions.size(), 101u * 6u);
  EXPECT_EQ(m.indices.size(), 100u * 6u * 6u);
  for (int i = 0; i <= 100; ++i) {
    const float dist = 0.02f * i;
    const int stripe = static_cast<int>(dist / BelayRope::STRIPE);
    const eng::Color& c = m.colors[i * 6];
    const eng::Color& want = rope->palette[stripe % 6];
    EXPECT_NEAR(c.r, want.r, 1e-6f) << i;
    EXPECT_NEAR(c.b, want.b, 1e-6f) << i;
  }
  // Each ring of vertices lies on the tube's radius around its path point.
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(glm::distance(m.positions[50 * 6 + s], path[50]), 0.024f, 1e-5f);
  rope->palette.clear();
  const eng::MeshArrays two = rope->build_tube(path);
  EXPECT_EQ(two.colors[0], rope->color_a);
  EXPECT_EQ(two.colors[12 * 6], rope->color_b);  // 0.24 m: the second stripe
  EXPECT_TRUE(rope->build_tube({Vector3(0.0f)}).positions.empty());
}

TEST_F(BelayRopeTest, UnclippedOrUnboundTheRopeNeitherSimulatesNorDraws) {
  spawn(Vector3(0.0f, 1.0f, 0.5f));
  const auto before = rope->_pts;
  scene.ticks(5);
  EXPECT_EQ(rope->_pts, before);
  rope->redraw();
  EXPECT_TRUE(rope->tube()->mesh()->is_empty());
  EXPECT_VEC_NEAR(rope->get_anchor_point(), climber->global_position() + Vector3(0, 1, 0), 1e-6f);
}

}  // namespace
}  // namespace tez::test
