/*
 * Checks the building blocks that lay a climbing route round a tiered mountain, and then whole
 * routes made of them. A cursor (tier face, x along the face, floor height, segment number) passes
 * from call to call: starting a tier sets it, segments and corners move it, fill raises it and the
 * top-out ends the tier. On the way the calls add scene nodes under the current group and record
 * decks, waypoints, keep-outs and mechanisms, which the tests compare with sums worked out from
 * the face's geometry. Two random streams are checked as well, since a changed number of draws
 * would shift all detail laid later.
 */
#include "world/spiral_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/node_query.h"
#include "tests/support/built_level.h"
#include "world/level_builder.h"
#include "world/mech/wobbly_rock.h"

namespace tez {
namespace {

using test::children_of;
using test::descendants_of;
using eng::Vector3;
using Kind = Hold::Kind;
using Seg = SpiralRoute::Segment;

constexpr float kPi = std::numbers::pi_v<float>;
// Finer than a millimetre; checks that go through more trigonometry or through differences of
// large coordinates widen it where they stand.
constexpr float kEps = 1e-4f;

// Looks at direct children only, so holds that sit inside a mechanism's own node are not counted.
std::vector<Hold*> holds_of(const eng::Node* n, Kind kind) {
  std::vector<Hold*> out;
  for (Hold* h : children_of<Hold>(n))
    if (h->kind == kind) out.push_back(h);
  return out;
}

// Builds the complete level for each test, so routes get the real mountain and a test may change
// the level's own route freely. The builder belongs to the tree; the fixture holds a plain pointer
// to it.
class SpiralRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lb = test::build_level(*tree.root());
  }
  void TearDown() override { test::reset_after_built_level(); }

  // A route whose pieces go under a node of their own, cursor on tier t at azimuth phi.
  std::unique_ptr<SpiralRoute> route_on(int t, float phi) {
    // A second route besides the level's own. It keeps its own records, so the lists a test looks
    // at start empty and contain just what that test laid.
    auto r = std::make_unique<SpiralRoute>(*lb);
    r->root = tree.root()->make_child<eng::Node3D>("RouteTest");
    r->current = r->root;
    // Comes after root and current are set, so that a group is in place before a test lays its
    // first piece.
    r->start_tier(t, phi);
    return r;
  }
  // The middle azimuth of face k of tier t.
  float face_mid(int t, int k) const {
    // A face's frame is computed by a route object, so a throwaway one is made to ask for it. Its
    // alpha is the azimuth of the face's middle.
    SpiralRoute probe(*lb);
    return probe.frame(t, k).alpha;
  }

  eng::SceneTree tree;
  LevelBuilder* lb = nullptr;
};

// A tier's yaw is the azimuth of its corner 0, where face 0 begins and face n - 1 ends. Angles
// have to wrap there in both directions and over several turns without giving an index of n.
TEST_F(SpiralRouteTest, FaceAtAngleKeepsTheIndexInsideTheTierWhereTheWrapReachesAFullTurn) {
  SpiralRoute r(*lb);
  for (int t : {2, 5, 8}) {
    const int n = r.tiers[std::size_t(t)].sides;
    const float yaw = r.tier_yaw[std::size_t(t)];
    for (int k = 0; k < n; ++k) EXPECT_EQ(r.face_at_angle(t, r.frame(t, k).alpha).k, k);
    EXPECT_EQ(r.face_at_angle(t, yaw - 1e-4f).k, n - 1) << "right of corner 0, tier " << t;
    // So close to the corner that the wrap rounds to a full turn: still a face of the tier.
    const int k = r.face_at_angle(t, std::nextafter(yaw, -10.0f)).k;
    EXPECT_TRUE(k == 0 || k == n - 1) << k;
    // The extra 0.001 keeps the sum on face 0's side of the corner after three turns have been
    // added in single precision.
    EXPECT_EQ(r.face_at_angle(t, yaw + 2.0f * kPi * 3.0f + 1e-3f).k, 0);
    EXPECT_EQ(r.face_at_angle(t, yaw - 2.0f * kPi).k, 0);
  }
}

TEST_F(SpiralRouteTest, LedgeRadiiRunFromTheNextTiersFootToTheTopEdge) {
  SpiralRoute r(*lb);
  struct Case {
    int tier;
    bool corner;  // at a corner of this tier instead of a face centre
  };
  for (const Case c : {Case{2, false}, Case{2, true}, Case{5, false}, Case{5, true}, Case{7, false}}) {
    SCOPED_TRACE(::testing::Message() << "tier " << c.tier << (c.corner ? " corner" : " centre"));
    const FaceFrame f = r.frame(c.tier, 3);
    // The corner lies half a face, pi / n, below the middle azimuth. The nudge of 0.00001 keeps
    // the angle on this face rather than on its neighbour.
    const float phi = c.corner ? f.alpha - kPi / float(f.n) + 1e-5f : f.alpha;
    const float y = r.top_y(c.tier);
    const auto lr = r.ledge_radii(c.tier, phi);
    // The top edge: the apothem at the face centre, the corner radius at a corner.
    const float r_top = r.tiers[std::size_t(c.tier)].radius * FaceFrame::TAPER;
    EXPECT_NEAR(lr.outer, c.corner ? r_top : f.ap(y), 1e-3f);
    // The next tier's foot along the same azimuth.
    const FaceFrame g = r.face_at_angle(c.tier + 1, phi);
    // A straight face seen from the axis at an angle off its middle is farther away by 1 / cos of
    // that angle. The result therefore lies between the apothem and the corner radius of the next
    // tier, which the two bounds below check.
    EXPECT_NEAR(lr.inner, g.ap(y) / std::cos(eng::wrap_angle(phi - g.alpha)), 1e-3f);
    EXPECT_LT(lr.inner, lr.outer);
    EXPECT_GE(lr.inner, r.tiers[std::size_t(c.tier + 1)].radius * std::cos(kPi / float(g.n)) - 1e-3f);
    EXPECT_LE(lr.inner, r.tiers[std::size_t(c.tier + 1)].radius + 1e-3f);
  }
  // The top tier has nothing above it.
  const auto top = r.ledge_radii(8, r.frame(8, 2).alpha);
  // With no tier above, the ledge runs in to the axis itself, so the inner radius is exactly zero.
  EXPECT_EQ(top.inner, 0.0f);
  EXPECT_NEAR(top.outer, r.frame(8, 2).ap(r.top_y(8)), 1e-3f);
  EXPECT_NEAR(r.top_y(8), 162.0f, 1e-3f);
  // Azimuth 0 points along +z and grows towards +x, hence the sine on x and the cosine on z. The
  // height is that of tier 3's top, 60 m.
  EXPECT_VEC_NEAR(r.ledge_point(3, 0.4f, 10.0f), r.MC + Vector3(std::sin(0.4f), 0.0f, std::cos(0.4f)) * 10.0f +
                                                     Vector3(0.0f, 60.0f, 0.0f), kEps);
}

// The cursor starts 0.3 m left of where the azimuth crosses the face, but never nearer than 1 m to
// the right edge. At 0.95 of the half width the first rule would end too close to the edge, so the
// second one decides.
TEST_F(SpiralRouteTest, StartTierPutsTheCursorRightOfTheAzimuthAtTheTiersFoot) {
  struct Case {
    float along;  // where the azimuth crosses the face, as a fraction of the half width
    float expect_from_edge;  // expected hw - cx, or < 0 for "0.3 m left of the crossing"
  };
  for (const Case c : {Case{0.0f, -1.0f}, Case{0.5f, -1.0f}, Case{0.95f, 1.0f}}) {
    const FaceFrame f = SpiralRoute(*lb).frame(3, 4);
    const float base = f.base;
    // The azimuth is made from an x on the face at the foot's height, because the face tapers and
    // the same x lies at another angle higher up.
    const float phi = f.angle_of_x(c.along * f.hw(base), base);
    auto r = route_on(3, phi);
    EXPECT_EQ(r->fr.k, 4);
    EXPECT_EQ(r->seg, 0);
    EXPECT_FLOAT_EQ(r->cy, 42.0f);
    const float expected = c.expect_from_edge < 0.0f ? c.along * f.hw(base) - 0.3f : f.hw(base) - c.expect_from_edge;
    EXPECT_NEAR(r->cx, expected, 1e-3f);
  }
}

TEST_F(SpiralRouteTest, FitTurnsACornerOnlyWhenTheSegmentPassesTheLimit) {
  struct Case {
    const char* what;
    float past;  // how far the segment's end lies past the limit (negative: short of it)
    float width;
    bool corner;
    bool warns;
  };
  const Case cases[] = {
      {"ends on the limit", 0.0f, 3.3f, false, false},
      {"ends short of it", -0.4f, 3.3f, false, false},
      {"ends 2 cm past it", 0.02f, 3.3f, true, false},
      {"too wide for any face", 0.5f, 60.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = route_on(2, face_mid(2, 6));
    const float rise = 2.0f;
    // The face is narrower higher up, so the smaller of the half widths at the start and after the
    // rise counts, with 0.3 m kept free of the left edge.
    const float limit = -std::min(r->fr.hw(r->cy), r->fr.hw(r->cy + rise)) + 0.3f;
    // Solved backwards so that cx - width, the segment's end, comes to limit - past. With past =
    // 0.02 it ends 2 cm too far left and must turn the corner; with 0 it must stay.
    r->cx = limit + c.width - c.past;
    const int k = r->fr.k;
    eng::Log::Capture log;
    r->fit(c.width, rise);
    // The route turns to the face on the left, whose index is one lower. Adding n - 1 before the
    // modulo takes face 0 to face n - 1 without a negative value.
    EXPECT_EQ(r->fr.k, c.corner ? (k + r->fr.n - 1) % r->fr.n : k);
    EXPECT_EQ(r->seg, c.corner ? 1 : 0);
    // A 60 m segment does not fit on the next face either. One corner is turned, the warning is
    // given and fit returns, rather than turning corner after corner.
    EXPECT_EQ(log.contains(eng::Log::Level::Warning, "не помещается на грани яруса 2"), c.warns);
    if (c.warns) {
      EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "сегмент 60.0 м"));
    }
  }
}

// With the cursor 4 cm from the edge there is nothing worth planking on the old face, so that deck
// is left out while the corner floor, the new deck, the waypoint and the keep-outs still come.
TEST_F(SpiralRouteTest, CornerNearTheLeftEdgeLaysNoOldFaceDeckButEverythingElse) {
  struct Case {
    float from_edge;  // cursor distance right of the old face's left edge
    bool old_deck;
  };
  for (const Case c : {Case{0.04f, false}, Case{0.3f, true}, Case{3.0f, true}}) {
    SCOPED_TRACE(::testing::Message() << "cursor " << c.from_edge << " m from the edge");
    auto r = route_on(2, face_mid(2, 6));
    r->cy = 30.0f;
    const FaceFrame old = r->fr;
    const float hw = old.hw(r->cy);
    r->cx = -hw + c.from_edge;
    r->seg = 3;
    r->corner();

    const FaceFrame f2 = old.left();
    ASSERT_EQ(r->decks.size(), c.old_deck ? 2u : 1u);
    if (c.old_deck) {
      const auto& d = r->decks.front();
      EXPECT_EQ(d.face, old.k);
      EXPECT_NEAR(d.xl, -hw, kEps);
      // The deck reaches 0.2 m back past the cursor, under the floor the climber comes from. From
      // 3 m off the edge it is 3.2 m long.
      EXPECT_NEAR(d.xr, -hw + c.from_edge + 0.2f, kEps);
    }
    const auto& nd = r->decks.back();
    EXPECT_EQ(nd.face, f2.k);
    EXPECT_NEAR(nd.xr - nd.xl, 1.2f, kEps);
    EXPECT_NEAR(nd.xr, f2.hw(30.0f), kEps);
    EXPECT_FLOAT_EQ(nd.y, 30.0f);

    // The group carries the number the corner took; the next number is free.
    eng::Node3D* g = r->current;
    EXPECT_EQ(g->name(), "T2_corner_3");
    EXPECT_EQ(r->seg, 4);
    // The floor round the edge, its two lips and one lip per deck.
    EXPECT_EQ(children_of<eng::StaticBody>(g).size() - children_of<Hold>(g).size() -
                  r->decks.size(),  // deck floors
              1u);
    EXPECT_EQ(holds_of(g, Kind::LIP).size(), r->decks.size() + 2);
    // Waypoint between the edge and the deck fronts, looking at the axis; a keep-out there.
    const auto* w = r->find_waypoint("T2 угол");
    ASSERT_NE(w, nullptr);
    // The corner between the old face and its left neighbour lies half a face below the old face's
    // middle azimuth.
    const float phi_c = old.alpha - kPi / float(old.n);
    EXPECT_FLOAT_EQ(w->yaw, phi_c);
    const Vector3 mid = w->pos - Vector3(0.0f, 0.72f, 0.0f);
    EXPECT_NEAR(mid.y, 30.0f, kEps);
    // The height is dropped and the mountain's axis subtracted, so this is the pure compass
    // direction of the waypoint, which must point straight out through the corner.
    const Vector3 dir = glm::normalize(Vector3(mid.x - r->MC.x, 0.0f, mid.z - r->MC.z));
    EXPECT_VEC_NEAR(dir, SpiralRoute::radial(phi_c), 1e-4f);
    EXPECT_EQ(r->keepouts.size(), r->decks.size() + 1);
    // The cursor stands on the new face's deck.
    EXPECT_EQ(r->fr.k, f2.k);
    // The cursor ends at the left end of the new 1.2 m deck, from where the next segment goes on
    // leftwards.
    EXPECT_NEAR(r->cx, f2.hw(30.0f) - 1.2f, kEps);
    EXPECT_FLOAT_EQ(r->cy, 30.0f);
  }
}

// Corners draw from the same numbering as segments: after corner 1, the next label ends in 2. The
// label offset is added to the tier in section names, 2 + 7 = 9, but not in group names or in the
// corner's waypoint.
TEST_F(SpiralRouteTest, CornersTakeNumbersAndShareTheirWaypointName) {
  auto r = route_on(2, face_mid(2, 6));
  r->tier_label_offset = 7;
  r->seg = 1;
  r->corner();
  EXPECT_EQ(r->sec_name("верх колонны"), "9.2 верх колонны");
  const Vector3 first = r->waypoints.back().pos;
  r->cy += 3.0f;
  // The half width is taken again after the cursor has been raised, because the tapered face is
  // narrower 3 m higher.
  r->cx = -r->fr.hw(r->cy) + 0.5f;
  r->corner();
  EXPECT_EQ(r->current->name(), "T2_corner_2");
  EXPECT_EQ(r->sec_name("x"), "9.3 x");
  // The corner waypoint's tier is not offset; a lookup keeps the last of equal names.
  const auto named = r->waypoints_named("T2 угол");
  ASSERT_EQ(named.size(), 2u);
  EXPECT_VEC_NEAR(named[0]->pos, first, kEps);
  EXPECT_EQ(r->find_waypoint("T2 угол"), named[1]);
  EXPECT_EQ(r->find_waypoint("T9 угол"), nullptr);
}

// The column sizes fit min(4.5, left - 3.2). From 12 m the first column takes 4.5, leaving 7.5;
// the second takes 4.3, leaving 3.2. From 10 m one column leaves 5.5 m and the loop ends. Exactly
// 5.6 m is already low enough.
TEST_F(SpiralRouteTest, FillAddsColumnsUntilAtMostFivePointSixMetresAreLeft) {
  struct Case {
    float left;
    std::vector<float> columns;
  };
  const Case cases[] = {
      {6.8f, {3.6f}}, {5.6f, {}}, {5.0f, {}}, {10.0f, {4.5f}}, {12.0f, {4.5f, 4.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << " m left");
    auto r = route_on(7, face_mid(7, 2));
    r->cy = r->top_y(7) - c.left;
    std::vector<float> made;
    std::vector<std::string> styles;
    r->segment_builders[int(SpiralRoute::SegKind::CLIMB)] = [&](SpiralRoute& route, const Seg& s) {
      made.push_back(s.size);
      styles.emplace_back(s.style);
      route.cy += s.size;
    };
    r->fill("ice");
    ASSERT_EQ(made.size(), c.columns.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_NEAR(made[i], c.columns[i], 1e-3f);
      EXPECT_EQ(styles[i], "ice");
    }
  }
}

// Fill loops on the cursor's height, so a column that leaves the cursor where it was would keep it
// going for ever. One attempt without progress, with a builder or with an empty slot, must end it.
TEST_F(SpiralRouteTest, FillStopsWithAWarningWhenAColumnDoesNotRaiseTheCursor) {
  for (bool has_builder : {false, true}) {
    auto r = route_on(3, face_mid(3, 1));
    int calls = 0;
    auto& climb = r->segment_builders[int(SpiralRoute::SegKind::CLIMB)];
    if (has_builder) {
      climb = [&](SpiralRoute&, const Seg&) { ++calls; };
    } else {
      climb = nullptr;
    }
    eng::Log::Capture log;
    r->fill("mixed");
    EXPECT_EQ(calls, has_builder ? 1 : 0);
    EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "ярусе 3"));
  }
}

// At 1.72 m the lowest and highest rows would coincide (1.3 + 0.42), and no face holds are laid.
// At 1.8 m there is a span of 0.08 m, which already gets both its ends, hence the jump from 0 to
// 2.
TEST_F(SpiralRouteTest, TopOutLaysFaceHoldsOnlyAboveOnePointThreeMetres) {
  struct Case {
    float left;  // from the cursor's floor to the tier's top
    std::size_t holds;
  };
  // Holds from 1.3 m above the floor to 0.42 m under the top, one per 0.58 m, ends included.
  for (const Case c : {Case{1.5f, 0}, Case{1.72f, 0}, Case{1.8f, 2}, Case{5.0f, 7}}) {
    SCOPED_TRACE(::testing::Message() << c.left << " m to the top");
    auto r = route_on(4, face_mid(4, 5));
    const float yt = r->top_y(4);
    r->cy = yt - c.left;
    r->cx = 1.0f;
    r->seg = 6;
    const float phi = r->seg_topout();
    eng::Node3D* g = r->current;
    EXPECT_EQ(g->name(), "T4_6_topout");
    // The top-out puts the current number in its name but does not use it up, unlike a corner.
    EXPECT_EQ(r->seg, 6);
    const auto jugs = holds_of(g, Kind::JUG);
    const auto knobs = holds_of(g, Kind::KNOB);
    EXPECT_EQ(jugs.size() + knobs.size(), c.holds);
    // Every third hold is a knob, so the integer division gives 0 knobs out of 2 holds and 2 out
    // of 7.
    EXPECT_EQ(knobs.size(), c.holds / 3);
    // The exit lip on the top edge and the ring are always there.
    const auto lips = holds_of(g, Kind::LIP);
    ASSERT_EQ(lips.size(), 1u);
    EXPECT_NEAR(lips[0]->global_position().y, yt + 0.03f, kEps);
    const auto rings = children_of<BelayRing>(g);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->ring_name, "Кольцо под выходом 4");
    // The ring hangs 1.75 m right of the cursor at x = 1, beside the line of holds.
    EXPECT_VEC_NEAR(rings[0]->global_position(), r->fr.p(2.75f, r->cy + 1.6f, 0.0f), kEps);
    EXPECT_FLOAT_EQ(rings[0]->spawn_yaw, r->fr.facing_yaw());
    // The returned azimuth is that of the exit, 0.8 m right of the cursor, taken at the top edge's
    // height.
    EXPECT_NEAR(phi, r->fr.angle_of_x(1.8f, yt), 1e-5f);
    ASSERT_EQ(r->keepouts.size(), 2u);
    EXPECT_FLOAT_EQ(r->keepouts[0].radius, 3.0f);
    EXPECT_FLOAT_EQ(r->keepouts[1].radius, 2.5f);
  }
}

// Each plank takes one draw for its jitter, so the number of planks decides where the route's
// random stream stands afterwards. Changing the plank rule would change all cosmetic detail laid
// later.
TEST_F(SpiralRouteTest, DeckLaysOneJitteredPlankPerDrawAndStrutsOnlyHighUp) {
  struct Case {
    float xl, xr;
    float above_base;
    int planks;
    int struts;
  };
  const Case cases[] = {
      {-1.0f, 1.0f, 0.5f, 5, 0},
      {1.0f, -1.0f, 0.5f, 5, 0},  // swapped ends
      {-2.5f, 2.5f, 3.0f, 12, 4},
      {0.0f, 0.2f, 1.2f, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xl << ".." << c.xr << " at +" << c.above_base);
    auto r = route_on(2, face_mid(2, 6));
    const float y = r->fr.base + c.above_base;
    // A copy of the generator, stepped on by hand, says where the stream should stand without
    // disturbing the route's own.
    eng::Pcg32 expected = r->rng;
    for (int i = 0; i < c.planks; ++i) expected.randf();
    const std::size_t meshes_before = children_of<eng::MeshInstance3D>(r->current).size();
    r->deck(r->fr, c.xl, c.xr, y, 1.8f, "2.0 площадка");
    EXPECT_EQ(r->rng.state(), expected.state());

    const float w = std::abs(c.xr - c.xl);
    const auto meshes = children_of<eng::MeshInstance3D>(r->current);
    // Planks, then the bearer and struts when high enough.
    EXPECT_EQ(int(meshes.size() - meshes_before), c.planks + (c.struts > 0 ? 1 + c.struts : 0));
    // Planks are added before the bearer and the struts, so the first ones after the earlier
    // meshes are the planks.
    for (int i = 0; i < c.planks; ++i) {
      const Vector3 local = r->fr.local_of(meshes[meshes_before + std::size_t(i)]->global_position());
      // A plank's middle lies 0.08 m below the walking surface, and the jitter may move it by up
      // to 6 mm.
      EXPECT_NEAR(local.y, y - 0.08f, 0.0061f);
      EXPECT_TRUE(meshes[meshes_before + std::size_t(i)]->is_static());
    }
    const auto& d = r->decks.back();
    EXPECT_FLOAT_EQ(d.xl, std::min(c.xl, c.xr));
    EXPECT_FLOAT_EQ(d.xr, std::max(c.xl, c.xr));
    EXPECT_EQ(d.title, "2.0 площадка");
    EXPECT_NEAR(r->keepouts.back().radius, w / 2.0f + 0.8f, kEps);
    ASSERT_EQ(holds_of(r->current, Kind::LIP).size(), 1u);
    const auto* wp = r->find_waypoint("2.0 площадка");
    ASSERT_NE(wp, nullptr);
    EXPECT_VEC_NEAR(wp->pos, r->fr.p((c.xl + c.xr) / 2.0f, y + 0.72f, 0.99f), kEps);
    EXPECT_FLOAT_EQ(wp->yaw, r->fr.facing_yaw());
  }
  // No title, no waypoint.
  auto r = route_on(2, face_mid(2, 6));
  r->deck(r->fr, -1.0f, 1.0f, 27.0f, 2.0f);
  EXPECT_TRUE(r->waypoints.empty());
  EXPECT_EQ(r->decks.size(), 1u);
}

// The winding decides which side of a triangle is drawn and which way it is lit, so an outline
// given in either direction must end up the same way round.
TEST_F(SpiralRouteTest, PrismFacesUpWhicheverWayItsOutlineTurns) {
  // Counter-clockwise and clockwise seen from above, and one whose first three points lie on
  // a line (the first triangle says nothing about the winding).
  const std::vector<std::vector<Vector3>> outlines{
      {{0, 5, 0}, {2, 5, 0}, {2, 5, -2}, {0, 5, -2}},
      {{0, 5, 0}, {0, 5, -2}, {2, 5, -2}, {2, 5, 0}},
      {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {2, 5, 2}, {0, 5, 2}},
      {{0, 5, 0}, {0, 5, 2}, {2, 5, 2}, {2, 5, 0}, {1, 5, 0}},
  };
  for (const auto& outline : outlines) {
    auto r = route_on(2, face_mid(2, 6));
    eng::StaticBody* body = r->prism(outline, 0.16f, eng::Color(0.5f, 0.4f, 0.3f));
    ASSERT_NE(body, nullptr);
    const auto meshes = children_of<eng::MeshInstance3D>(body);
    ASSERT_EQ(meshes.size(), 1u);
    const eng::MeshArrays a = meshes[0]->mesh()->arrays();
    Vector3 centre(0.0f);
    for (const Vector3& p : outline) centre += p;
    centre /= float(outline.size());
    // The outline is the top surface at y = 5; half the 0.16 m thickness down is the slab's
    // middle, a point inside it from which outward can be judged.
    centre.y -= 0.08f;
    int up = 0, down = 0;
    // The mesh's positions are read as plain triples, one per triangle.
    for (std::size_t i = 0; i + 2 < a.positions.size(); i += 3) {
      const Vector3 n = glm::cross(a.positions[i + 1] - a.positions[i], a.positions[i + 2] - a.positions[i]);
      const Vector3 mid = (a.positions[i] + a.positions[i + 1] + a.positions[i + 2]) / 3.0f;
      // Every triangle is wound to face out of the slab.
      EXPECT_GT(glm::dot(n, mid - centre), 0.0f);
      if (std::abs(mid.y - 5.0f) < 1e-4f) {
        EXPECT_GT(n.y, 0.0f);
        ++up;
      }
      if (std::abs(mid.y - 4.84f) < 1e-4f) ++down;
    }
    EXPECT_GE(up, 3);
    EXPECT_EQ(up, down);
    const auto shapes = children_of<eng::CollisionShape>(body);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->shape().kind, eng::Shape::Kind::CONVEX);
    // The collision hull takes each outline point twice, once for the top and once for the
    // underside.
    EXPECT_EQ(shapes[0]->shape().points.size(), outline.size() * 2);
  }
}

// The stream moves on by one draw for the tint and four for each row of strata: 33 draws for eight
// rows, 5 for a single one.
TEST_F(SpiralRouteTest, ButtressStandsOutUprightAndDrawsItsTintAndStrata) {
  struct Case {
    float y0, y1, out;
    int rows;
  };
  for (const Case c : {Case{29.1f, 34.0f, 1.0f, 8}, Case{40.0f, 40.4f, 0.6f, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.y0 << ".." << c.y1);
    auto r = route_on(2, face_mid(2, 6));
    eng::Pcg32 expected = r->rng;
    for (int i = 0; i < 1 + 4 * c.rows; ++i) expected.randf();
    const float rf = r->buttress(r->fr, -3.0f, -0.6f, c.y0, c.y1, c.out);
    EXPECT_EQ(r->rng.state(), expected.state());
    // The front is upright while the face leans back, so its distance from the axis is fixed once,
    // from the face 0.8 m above the foot of the block.
    EXPECT_NEAR(rf, r->fr.ap(c.y0 + 0.8f) + c.out, kEps);
    // The back goes 0.45 m into the face at the block's top. The face is nearest to the axis
    // there, so lower down the block is buried deeper and no gap opens behind it.
    const float rb = r->fr.ap(c.y1) - 0.45f;

    // The solid block: 2.4 m wide, from y0 to y1, from rb to rf out from the axis.
    eng::StaticBody* block = nullptr;
    for (auto* b : children_of<eng::StaticBody>(r->current))
      if (!dynamic_cast<Hold*>(b)) block = b;
    ASSERT_NE(block, nullptr);
    const auto shapes = children_of<eng::CollisionShape>(block);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_VEC_NEAR(shapes[0]->shape().size, Vector3(2.4f, c.y1 - c.y0, rf - rb), kEps);
    EXPECT_VEC_NEAR(block->global_position(), r->fr.q(-1.8f, (c.y0 + c.y1) / 2.0f, (rf + rb) / 2.0f), kEps);
    EXPECT_VEC_NEAR(block->global_transform().basis.z(), r->fr.nh, kEps);
    // The top lip is yellow-hold and grabbable along the front edge.
    const auto lips = holds_of(r->current, Kind::LIP);
    ASSERT_EQ(lips.size(), 1u);
    const Vector3 lip_local = r->fr.local_of(lips[0]->global_position());
    EXPECT_NEAR(lip_local.y, c.y1 + 0.02f, kEps);
    // Local z is measured from the leaning face at that height; adding the apothem there turns it
    // into a distance from the axis, which can be compared with the front.
    EXPECT_NEAR(lip_local.z + r->fr.ap(lip_local.y), rf - 0.04f, kEps);
    EXPECT_NEAR(r->keepouts.back().radius, 2.2f, kEps);
  }
}

// The style and the row index together choose the hold. "mixed" repeats every five rows, so index
// 9 gives the same as index 4, and its sloper comes with a knob as a second hold. "wobbly" sets a
// loose rock on the odd rows.
TEST_F(SpiralRouteTest, FaceHoldsMakeTheirStylesKindsSurfacesAndRegistrations) {
  struct Made {
    Kind kind;
    Hold::Surface surface;
  };
  struct Case {
    const char* style;
    int i;
    std::vector<Made> holds;
    std::size_t wobbly;
  };
  const Case cases[] = {
      {"pegs", 0, {{Kind::BEAM, Hold::Surface::SOLID}}, 0},
      {"ice", 0, {{Kind::KNOB, Hold::Surface::SLIPPERY}}, 0},
      {"ice", 2, {{Kind::JUG, Hold::Surface::SOLID}}, 0},
      {"wobbly", 0, {{Kind::JUG, Hold::Surface::SOLID}}, 0},
      {"wobbly", 1, {{Kind::JUG, Hold::Surface::SOLID}}, 1},
      {"wobbly", 3, {{Kind::JUG, Hold::Surface::SOLID}}, 1},
      {"mixed", 0, {{Kind::JUG, Hold::Surface::SOLID}}, 0},
      {"mixed", 1, {{Kind::KNOB, Hold::Surface::SOLID}}, 0},
      {"mixed", 2, {{Kind::CRIMP, Hold::Surface::SOLID}}, 0},
      {"mixed", 3, {{Kind::JUG, Hold::Surface::SOLID}}, 0},
      {"mixed", 4, {{Kind::SLOPER, Hold::Surface::SLOPER}, {Kind::KNOB, Hold::Surface::SOLID}}, 0},
      {"mixed", 9, {{Kind::SLOPER, Hold::Surface::SLOPER}, {Kind::KNOB, Hold::Surface::SOLID}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.style << " " << c.i);
    auto r = route_on(5, face_mid(5, 3));
    const float rf = r->fr.ap(85.0f) + 1.0f;
    const Vector3 point = r->fr.q(0.5f, 85.0f, rf);
    Hold* main = r->face_hold(r->fr, c.style, 0.5f, 85.0f, rf, c.i);
    ASSERT_NE(main, nullptr);
    // The holds are compared in the order they were added, so the sloper has to come before its
    // helper knob.
    const auto holds = children_of<Hold>(r->current);
    ASSERT_EQ(holds.size(), c.holds.size());
    for (std::size_t k = 0; k < holds.size(); ++k) {
      EXPECT_EQ(holds[k]->kind, c.holds[k].kind) << k;
      EXPECT_EQ(holds[k]->surface, c.holds[k].surface) << k;
    }
    EXPECT_EQ(r->mechs_of("wobbly").size(), c.wobbly);
    EXPECT_EQ(children_of<WobblyRock>(r->current).size(), c.wobbly);
    const std::string style = c.style;
    if (style == "ice" && c.i == 0) {
      EXPECT_FLOAT_EQ(main->slide_speed, 0.04f);
      EXPECT_TRUE(main->has_meta("hint"));
    }
    if (style == "pegs") {
      // Along the face, 0.11 m out of the column's front, 0.52 m long, not solid.
      EXPECT_VEC_NEAR(main->global_position(), point + r->fr.nh * 0.11f, kEps);
      EXPECT_VEC_NEAR(main->global_transform().basis.y(), r->fr.t, kEps);
      EXPECT_FALSE(main->solid);
    }
    if (c.wobbly == 1) {
      // The rock sits upright on the point; the jug 0.62 m to the side and 0.12 m up.
      const auto* rock = children_of<WobblyRock>(r->current)[0];
      EXPECT_VEC_NEAR(rock->global_position(), point, kEps);
      EXPECT_VEC_NEAR(rock->global_transform().basis.z(), r->fr.nh, kEps);
      const Vector3 local = r->fr.local_of(main->global_position()) - r->fr.local_of(point);
      // The jug changes sides from one rock to the next: to the right for index 1 and to the left
      // for index 3. The 0.05 m leaves room for its jitter.
      EXPECT_NEAR(local.x, c.i % 4 == 1 ? 0.62f : -0.62f, 0.05f);
      EXPECT_NEAR(local.y, 0.12f, 0.05f);
    }
  }
}

// Rolls of the holds a route lays, hold by hold.
std::vector<eng::Basis> hold_rolls(const eng::Node* n) {
  std::vector<eng::Basis> out;
  for (const Hold* h : descendants_of<Hold>(n)) out.push_back(h->global_transform().basis);
  return out;
}

TEST_F(SpiralRouteTest, ASloperDrawnBeforeTheRouteChangesOnlyTheRoutesSloperRolls) {
  // The second stream's state after the level was built. Both runs go back to it, so that the one
  // extra draw is their only difference.
  const eng::Pcg32 second = lb->_rng2;
  auto lay = [&](bool extra_draw) {
    lb->_rng2 = second;
    if (extra_draw) lb->_rng2.randf();
    auto r = route_on(3, face_mid(3, 2));
    for (int i = 0; i < 10; ++i) r->face_hold(r->fr, "mixed", 0.3f * float(i % 2), 45.0f + 0.6f * float(i), 36.0f, i);
    // The pointers stay valid although the route object ends here, because the holds belong to the
    // scene tree.
    return std::pair(hold_rolls(r->root), descendants_of<Hold>(r->root));
  };
  const auto [plain, holds] = lay(false);
  const auto [moved, unused] = lay(true);
  ASSERT_EQ(plain.size(), moved.size());
  int slopers = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // A roll turns the hold's x axis, so comparing that axis is enough to see whether the roll
    // changed.
    const bool same = glm::length(plain[i].x() - moved[i].x()) < 1e-6f;
    if (holds[i]->kind == Kind::SLOPER) {
      ++slopers;
      EXPECT_FALSE(same) << "sloper " << i;
    } else {
      EXPECT_TRUE(same) << "hold " << i;
    }
  }
  // Rows 0 to 9 of the mixed style have slopers at indices 4 and 9.
  EXPECT_EQ(slopers, 2);
}

// Everything the layout records, to compare two builds.
struct Records {
  std::vector<std::string> names;
  std::vector<Vector3> points;
  std::vector<float> values;
  bool operator==(const Records&) const = default;
};

// Collects everything that play depends on and leaves out what may vary: planks, strata and the
// rolls of holds are not in it. The comparison is exact, so two builds must do the same sums in
// the same order.
Records layout_of(const SpiralRoute& r) {
  Records out;
  for (const auto& w : r.waypoints) {
    out.names.push_back(w.name);
    out.points.push_back(w.pos);
    out.values.push_back(w.yaw);
  }
  for (const auto& k : r.keepouts) {
    out.points.push_back(k.point);
    out.values.push_back(k.radius);
  }
  for (const auto& d : r.decks) {
    out.names.push_back(d.title);
    out.values.insert(out.values.end(), {float(d.tier), float(d.face), d.xl, d.xr, d.y, d.depth});
  }
  // Samples all nine tiers at 17 azimuths each, which lands on face middles and near corners
  // alike.
  for (int t = 0; t < 9; ++t)
    for (float phi = 0.0f; phi < 6.28f; phi += 0.37f) {
      const auto lr = r.ledge_radii(t, phi);
      out.values.insert(out.values.end(), {lr.inner, lr.outer});
    }
  return out;
}

// Heights of the route's own meshes (planks, strata, stones; not the mechanisms' insides).
std::vector<float> plank_heights(const SpiralRoute& r) {
  std::vector<float> out;
  for (const auto& g : r.root->children())
    for (const auto* m : children_of<eng::MeshInstance3D>(g.get())) out.push_back(m->global_position().y);
  return out;
}

// The seed may alter looks but not where anything stands. A draw from the seeded stream that found
// its way into a deck's size or a waypoint would show up as a difference between seeds here.
TEST_F(SpiralRouteTest, TheSeedMovesOnlyCosmeticDetailAndTwoBuildsAgree) {
  auto built = [&](std::uint64_t seed) {
    auto r = std::make_unique<SpiralRoute>(*lb);
    // Has to be set before build, which is where the route's random detail is drawn.
    r->seed = seed;
    eng::Log::Capture quiet;
    r->build();
    return r;
  };
  const auto a = built(SpiralRoute::SEED);
  const auto b = built(SpiralRoute::SEED);
  const auto c = built(77);
  EXPECT_GT(a->decks.size(), 20u);
  EXPECT_GT(a->waypoints.size(), 20u);
  EXPECT_EQ(layout_of(*a), layout_of(*b));
  EXPECT_EQ(plank_heights(*a), plank_heights(*b));
  EXPECT_EQ(layout_of(*a), layout_of(*c));
  EXPECT_NE(plank_heights(*a), plank_heights(*c));
  // Columns climb every tier up to its top-out; corners fall where the faces end.
  EXPECT_NE(a->find_waypoint("2.0 площадка у колонны"), nullptr);
  EXPECT_FALSE(a->waypoints_named("T5 угол").empty());
}

TEST_F(SpiralRouteTest, ABuildWithoutSegmentBuildersStillEndsOnEveryTier) {
  SpiralRoute r(*lb);
  int climbs = 0;
  for (auto& builder : r.segment_builders) builder = nullptr;
  r.segment_builders[int(SpiralRoute::SegKind::CLIMB)] = [&](SpiralRoute&, const Seg&) { ++climbs; };
  eng::Log::Capture log;
  r.build();
  // Recipe columns plus one fill column per tier, none of which climbed.
  EXPECT_EQ(climbs, 9 + 7);
  for (int t = 2; t <= 8; ++t)
    EXPECT_TRUE(log.contains(eng::Log::Level::Warning, eng::fmt("не подняла маршрут на ярусе %d", t))) << t;
  // Each tier topped out from its foot.
  int topouts = 0;
  for (const auto& c : r.root->children()) topouts += c->name().ends_with("_topout") ? 1 : 0;
  EXPECT_EQ(topouts, 7);
}

TEST_F(SpiralRouteTest, TheLevelBuilderLaysTheRouteUnderItsRouteGroupAndKeepsIt) {
  ASSERT_NE(lb->spiral, nullptr);
  const SpiralRoute& r = *lb->spiral;
  EXPECT_EQ(r.root, lb->get_node("Route_FirstAscent/Route_Spiral"));
  EXPECT_EQ(r.lb, lb);
  int topouts = 0;
  for (const auto& c : r.root->children()) topouts += c->name().ends_with("_topout") ? 1 : 0;
  EXPECT_EQ(topouts, 7);
  // Every tier's exit keeps decoration off: the level builder asks the route's keep-outs.
  ASSERT_FALSE(r.keepouts.empty());
  const SpiralRoute::Keepout& k = r.keepouts.front();
  EXPECT_TRUE(lb->_blocked(k.point, 0.0f, 0.5f));
  // The same spot 400 m higher is free, which shows that a keep-out is limited in height and does
  // not block the whole column of air.
  EXPECT_FALSE(lb->_blocked(k.point + Vector3(0.0f, 400.0f, 0.0f), 0.0f, 0.5f));
}

TEST_F(SpiralRouteTest, BlockedSeesKeepOutsWithinTheirRadiusPlusExtentAndTheHeightBand) {
  ASSERT_NE(lb->spiral, nullptr);
  // The level's own keep-outs are removed so that a single known one decides each answer.
  lb->spiral->keepouts.clear();
  lb->spiral->keepout(Vector3(10.0f, 50.0f, -20.0f), 2.0f);
  struct Case {
    const char* what;
    Vector3 p;
    float extent, dy;
    bool blocked;
  };
  // Distance is measured on the ground plan and height apart from it: 4 m above a keep-out of
  // radius 2 is still blocked when dy is 4. The ground limit itself is free (2.0 + 0.6 at 2.6 m),
  // while the height limit itself is blocked.
  const Case cases[] = {
      {"inside the radius", {11.0f, 50.0f, -20.0f}, 0.0f, 1.0f, true},
      {"inside radius plus extent", {12.5f, 50.0f, -20.0f}, 0.6f, 1.0f, true},
      {"on radius plus extent", {12.6f, 50.0f, -20.0f}, 0.6f, 1.0f, false},
      {"beyond radius plus extent", {10.0f, 50.0f, -22.7f}, 0.6f, 1.0f, false},
      {"dy above, at the band's edge", {10.0f, 54.0f, -20.0f}, 0.0f, 4.0f, true},
      {"beyond dy above", {10.0f, 54.1f, -20.0f}, 0.0f, 4.0f, false},
      {"beyond dy below", {10.0f, 45.9f, -20.0f}, 0.0f, 4.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(lb->_blocked(c.p, c.extent, c.dy), c.blocked) << c.what;
  lb->spiral->keepouts.clear();
  EXPECT_FALSE(lb->_blocked(Vector3(10.0f, 50.0f, -20.0f), 1.0f, 1.0f));
}

TEST_F(SpiralRouteTest, RecipesCampIdsAndTheMechanismRegistry) {
  EXPECT_EQ(SpiralRoute::recipe(2).size(), 5u);
  EXPECT_EQ(SpiralRoute::recipe(7).size(), 6u);
  EXPECT_TRUE(SpiralRoute::recipe(1).empty());
  // The fourth entry of tier 5's recipe. Indices here do not count corners, so they differ from
  // the numbers in the group names.
  const auto& hooks = SpiralRoute::recipe(5)[3];
  EXPECT_EQ(hooks.kind, SpiralRoute::SegKind::HOOKS);
  EXPECT_FLOAT_EQ(hooks.size, 7.5f);
  EXPECT_FLOAT_EQ(hooks.rise, 3.5f);
  EXPECT_TRUE(hooks.logs);
  EXPECT_EQ(SpiralRoute::kind_name(SpiralRoute::SegKind::ICE_BRIDGE), "ice_bridge");

  SpiralRoute r(*lb);
  EXPECT_EQ(r.camp_id(4), "t4");
  r.camp_ids[4] = "v2a";
  EXPECT_EQ(r.camp_id(4), "v2a");
  auto* a = tree.root()->make_child<eng::Node3D>("A");
  auto* b = tree.root()->make_child<eng::Node3D>("B");
  // Registration keeps its order within a key, and one node may stand under several keys. A key
  // that was never used gives an empty list rather than an error.
  r.add_mech("swing", a);
  r.add_mech("swing", b);
  r.add_mech("board", a);
  EXPECT_EQ(r.mechs_of("swing"), (std::vector<eng::Node*>{a, b}));
  EXPECT_EQ(r.mechs_of("board").size(), 1u);
  EXPECT_TRUE(r.mechs_of("wind").empty());
}

}  // namespace
}  // namespace tez
