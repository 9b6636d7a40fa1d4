/*
 * Checks a climbing hold: what its kind and surface mean for drain and rest, where a grip slides
 * under a pull and when it is lost, the nearest point on its shape, who receives a load, and which
 * physics rays find it. The slide and nearest-point tables build one hold per row in the fixture's
 * tree, ask one question and free it before the next row. There the shape is a child added after
 * the hold is ready, so the hold looks it up on first use and keeps the result. Only the layer
 * test needs a physics world.
 */
#include "world/hold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/phys_layers.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"
#include "world/i_load_owner.h"

namespace tez {
namespace {

using eng::Basis;
using eng::Shape;
using eng::Transform3D;
using eng::Vector3;
using Kind = Hold::Kind;
using Surface = Hold::Surface;

constexpr float kDeg = static_cast<float>(eng::kPi / 180.0);
constexpr float kEps = 1e-4f;

class HoldTest : public ::testing::Test {
 protected:
  // A hold in the tree at `xf`, then its shape at `shape_xf` (the builders' order).
  Hold* make(const Shape& shape, const Transform3D& xf = Transform3D(), const Transform3D& shape_xf = Transform3D(),
             Surface surface = Surface::SOLID) {
    // The hold is ready before its shape exists, so it cannot find the shape on entering the tree;
    // the slide and nearest-point tests depend on the later lookup.
    auto* hold = tree.root()->make_child<Hold>();
    hold->set_transform(xf);
    hold->surface = surface;
    auto* cs = hold->make_child<eng::CollisionShape>("Shape", shape);
    cs->set_transform(shape_xf);
    return hold;
  }
  // A bar of radius 0.05 and length 1 lying along the hold's x axis.
  Hold* bar(const Transform3D& xf = Transform3D(), Surface surface = Surface::SLIPPERY) {
    // A cylinder's own axis is y. The quarter turn about z lays it along the hold's x and takes
    // the shape's +x to the hold's +y, which decides where a grip on the axis is expected to go.
    return make(Shape::cylinder(0.05f, 1.0f), xf, Transform3D(Basis(Vector3(0, 0, 1), 90 * kDeg), Vector3(0.0f)),
                surface);
  }

  eng::SceneTree tree;
};

TEST_F(HoldTest, SurfaceInfoFromKindSurfaceAndMultiplier) {
  const struct {
    Kind kind;
    Surface surface;
    float multiplier;
    // Below zero the surface's own slide applies; zero and above replaces it, so 0.0 stops even a
    // slippery hold from sliding.
    float slide_speed;
    // The multiplier times a factor of the surface: 1 on solid, 1.25 on slippery, 2.7 on sloper. A
    // slippery jug gives 0.75 * 1.25 = 0.9375.
    float drain;
    float slide;
    // Takes both a solid surface and a jug, beam or lip; a slide speed set by hand does not take
    // the rest away.
    bool rest;
  } rows[] = {
      {Kind::JUG, Surface::SLIPPERY, 0.75f, -1.0f, 0.9375f, 0.075f, false},
      {Kind::JUG, Surface::SOLID, 0.75f, -1.0f, 0.75f, 0.0f, true},
      {Kind::BEAM, Surface::SOLID, 0.8f, -1.0f, 0.8f, 0.0f, true},
      {Kind::LIP, Surface::SOLID, 0.8f, -1.0f, 0.8f, 0.0f, true},
      {Kind::KNOB, Surface::SOLID, 1.05f, -1.0f, 1.05f, 0.0f, false},
      {Kind::CRIMP, Surface::SOLID, 1.35f, -1.0f, 1.35f, 0.0f, false},
      {Kind::SLOPER, Surface::SOLID, 1.0f, -1.0f, 1.0f, 0.0f, false},
      {Kind::JUG, Surface::SLOPER, 1.0f, -1.0f, 2.7f, 0.012f, false},
      {Kind::JUG, Surface::SOLID, 1.0f, 0.3f, 1.0f, 0.3f, true},  // a solid hold made to slide
      {Kind::LIP, Surface::SOLID, 1.0f, 0.3f, 1.0f, 0.3f, true},
      {Kind::CRIMP, Surface::SLIPPERY, 1.0f, 0.0f, 1.25f, 0.0f, false},
  };
  for (const auto& r : rows) {
    // This hold is in no tree and has no shape: the surface info comes from its fields alone.
    Hold h;
    h.kind = r.kind;
    h.surface = r.surface;
    h.grip_multiplier = r.multiplier;
    h.slide_speed = r.slide_speed;
    const SurfaceInfo info = h.get_surface_info();
    SCOPED_TRACE(testing::Message() << static_cast<int>(r.kind) << "/" << static_cast<int>(r.surface));
    EXPECT_EQ(info.surface, static_cast<int>(r.surface));
    EXPECT_FLOAT_EQ(info.drain, r.drain);
    EXPECT_FLOAT_EQ(info.slide, r.slide);
    EXPECT_EQ(info.rest, r.rest);
  }
  // Without a builder the multiplier stays 1 whatever the kind.
  Hold plain;
  plain.kind = Kind::CRIMP;
  EXPECT_EQ(plain.get_grip_multiplier(), 1.0f);
  // Indexed by the integer value of Kind, so the order here has to follow the enum's.
  const float defaults[] = {0.75f, 1.35f, 1.05f, 0.8f, 0.8f, 1.0f};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Hold::default_multiplier(static_cast<Kind>(k)), defaults[k]);
}

TEST_F(HoldTest, SlideAlongBars) {
  const float d = 0.1f;
  const Transform3D tilted(Basis(Vector3(0, 0, 1), 30 * kDeg), Vector3(3, 2, 1));
  const struct {
    const char* name;
    Transform3D hold_xf;
    // Start, point and normal are in the hold's frame, so the tilted rows expect small numbers
    // like the level ones although that hold stands at (3, 2, 1).
    Vector3 start;
    Vector3 dir;
    // The step asked for. A level bar gives half of it along its axis, so from x = 0.49 a step of
    // 0.06 ends at 0.52 and one of 0.10 at 0.54.
    float distance;
    Vector3 point;
    Vector3 normal;
    // The bar ends at x = 0.5, so 0.52 is still held and 0.54 is lost. The point is not drawn back
    // to the end in either case.
    bool lost;
  } rows[] = {
      // Level: half the pull's axial part, no drift.
      {"level, pull along", Transform3D(), {0, 0.05f, 0}, {1, 0, 0}, d, {0.05f, 0.05f, 0}, {0, 1, 0}, false},
      {"level, pull back", Transform3D(), {0, 0.05f, 0}, {-1, 0, 0}, d, {-0.05f, 0.05f, 0}, {0, 1, 0}, false},
      // A sideways pull moves the grip 12 % of the step across, then back onto the curved side.
      {"level, pull across", Transform3D(), {0, 0.05f, 0}, {0, 0, 1}, d,
       Vector3(0, 0.05f, 0.012f) * (0.05f / std::hypot(0.05f, 0.012f)),
       Vector3(0, 0.05f, 0.012f) / std::hypot(0.05f, 0.012f), false},
      // Tilted 30° (+x end up): toward the lower end one whole step, toward the upper end still
      // half a step down.
      {"tilted, toward lower end", tilted, {0, 0.05f, 0}, {-1, 0, 0}, d, {-d, 0.05f, 0}, {0, 1, 0}, false},
      {"tilted, toward upper end", tilted, {0, 0.05f, 0}, {1, 0, 0}, d, {-0.5f * d, 0.05f, 0}, {0, 1, 0}, false},
      // Lost only more than 3 cm past an end.
      {"2 cm past the end", Transform3D(), {0.49f, 0.05f, 0}, {1, 0, 0}, 0.06f, {0.52f, 0.05f, 0}, {0, 1, 0}, false},
      {"4 cm past the end", Transform3D(), {0.49f, 0.05f, 0}, {1, 0, 0}, 0.10f, {0.54f, 0.05f, 0}, {0, 1, 0}, true},
      // On the axis: put on the surface at the shape's +x side (the hold's +y here).
      {"on the axis", Transform3D(), {0.2f, 0, 0}, {0, 0, 0}, 0.0f, {0.2f, 0.05f, 0}, {0, 1, 0}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Hold* h = bar(r.hold_xf);
    // In the row pulled across, 12 % of 0.1 takes the grip to (0, 0.05, 0.012), which is 0.0514
    // from the axis; scaled back to the radius of 0.05 it lands near (0, 0.0486, 0.0117).
    const SlideResult res = h->slide_point(r.start, r.dir, r.distance);
    EXPECT_VEC_NEAR(res.point, r.point, kEps);
    EXPECT_VEC_NEAR(res.normal, r.normal, kEps);
    EXPECT_EQ(res.lost, r.lost);
    h->queue_free();
    // No frame is run in this test, so the queued free is carried out by hand before the next row
    // builds its hold.
    tree.flush_frees();
  }
}

TEST_F(HoldTest, SlideOverBoxesAndSpheres) {
  // Box sizes are full edge lengths: the faces of this cube lie 0.5 from its centre.
  const Shape cube = Shape::box(Vector3(1.0f));
  // Half a turn about x sends the hold's +y to the world's -y, so the face that is the top in the
  // hold's frame looks down in the world.
  const Transform3D upside_down(Basis(Vector3(1, 0, 0), 180 * kDeg), Vector3(0.0f));
  const struct {
    const char* name;
    Shape shape;
    Surface surface;
    // Keeps a grip that comes onto a face looking down, where a slippery or sloper surface would
    // otherwise lose it.
    bool wrap;
    Transform3D hold_xf;
    Vector3 start;
    Vector3 dir;
    float distance;
    // A box takes the whole step, then puts the grip on the face it has overshot furthest. From
    // (0.4, 0.5, 0) a step of 0.3 reaches x = 0.7, which is 0.2 beyond the +x face and 0 beyond
    // the top, so x becomes 0.5 and the normal turns to +x. The other coordinates stay as they
    // are, even outside the cube, as z = 0.52 shows.
    Vector3 point;
    Vector3 normal;
    // On a box a grip is lost by overhanging its face or by the way the face looks. The overhang
    // limit lies between the two corner rows: 0.02 is held, 0.03 is not.
    bool lost;
  } rows[] = {
      {"stays on its face", cube, Surface::SLIPPERY, false, {}, {0, 0.5f, 0}, {1, 0, 0}, 0.2f, {0.2f, 0.5f, 0},
       {0, 1, 0}, false},
      {"wraps over an edge", cube, Surface::SLIPPERY, false, {}, {0.4f, 0.5f, 0}, {1, 0, 0}, 0.3f, {0.5f, 0.5f, 0},
       {1, 0, 0}, false},
      {"past a corner, 2 cm out", cube, Surface::SLIPPERY, false, {}, {0.4f, 0.5f, 0.52f}, {1, 0, 0}, 0.5f,
       {0.5f, 0.5f, 0.52f}, {1, 0, 0}, false},
      {"past a corner, 3 cm out", cube, Surface::SLIPPERY, false, {}, {0.4f, 0.5f, 0.53f}, {1, 0, 0}, 0.5f,
       {0.5f, 0.5f, 0.53f}, {1, 0, 0}, true},
      {"tie goes to y", cube, Surface::SOLID, false, {}, {0.5f, 0.5f, 0}, {0, 0, 0}, 0.0f, {0.5f, 0.5f, 0}, {0, 1, 0},
       false},
      // Coming round onto the underside: lost on slippery and sloper, kept on solid or wrapping.
      {"onto the underside, slippery", cube, Surface::SLIPPERY, false, {}, {-0.5f, -0.4f, 0}, {0, -1, 0}, 0.3f,
       {-0.5f, -0.5f, 0}, {0, -1, 0}, true},
      {"onto the underside, sloper", cube, Surface::SLOPER, false, {}, {-0.5f, -0.4f, 0}, {0, -1, 0}, 0.3f,
       {-0.5f, -0.5f, 0}, {0, -1, 0}, true},
      {"onto the underside, wraps", cube, Surface::SLIPPERY, true, {}, {-0.5f, -0.4f, 0}, {0, -1, 0}, 0.3f,
       {-0.5f, -0.5f, 0}, {0, -1, 0}, false},
      {"onto the underside, solid", cube, Surface::SOLID, false, {}, {-0.5f, -0.4f, 0}, {0, -1, 0}, 0.3f,
       {-0.5f, -0.5f, 0}, {0, -1, 0}, false},
      // Facing down is judged in the world: the top of an upturned hold faces down.
      {"top of an upturned hold", cube, Surface::SLIPPERY, false, upside_down, {0, 0.5f, 0}, {1, 0, 0}, 0.1f,
       {0.1f, 0.5f, 0}, {0, 1, 0}, true},
      {"sphere", Shape::sphere(0.2f), Surface::SLIPPERY, false, {}, {0, 0.2f, 0}, {1, 0, 0}, 0.2f,
       Vector3(0.2f, 0.2f, 0) * (0.2f / std::sqrt(0.08f)), Vector3(1, 1, 0) / std::sqrt(2.0f), false},
      {"sphere centre", Shape::sphere(0.2f), Surface::SOLID, false, {}, {0, 0, 0}, {0, 0, 0}, 0.0f, {0, 0.2f, 0},
       {0, 1, 0}, false},
      // Other shapes move the grip freely by the step.
      {"capsule moves freely", Shape::capsule(0.1f, 1.0f), Surface::SLIPPERY, false, {}, {0, 0, 0.1f}, {0, 1, 0},
       0.2f, {0, 0.2f, 0.1f}, {0, 0, 1}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Hold* h = make(r.shape, r.hold_xf, Transform3D(), r.surface);
    h->wrap_grip = r.wrap;
    // The sphere row steps to (0.2, 0.2, 0), 0.283 from the centre, and is drawn back to the
    // radius of 0.2 at about (0.141, 0.141, 0). The capsule row gets no such correction.
    const SlideResult res = h->slide_point(r.start, r.dir, r.distance);
    EXPECT_VEC_NEAR(res.point, r.point, kEps);
    EXPECT_VEC_NEAR(res.normal, r.normal, kEps);
    EXPECT_EQ(res.lost, r.lost);
    h->queue_free();
    tree.flush_frees();
  }
}

TEST_F(HoldTest, SlideWorksInTheShapesOwnFrame) {
  // A cube shape moved and turned inside the hold: the result comes back in the hold's frame.
  const Transform3D shape_xf(Basis(Vector3(0, 1, 0), 90 * kDeg), Vector3(1, 2, 3));
  // The cube spans 0.5 to 1.5 in the hold's x and its top is at y = 2.5, where the grip starts.
  // The step reaches x = 1.7 and comes back to the side at 1.5. The hold's +x is the shape's +z
  // here, so a result left in the shape's frame would not match.
  Hold* h = make(Shape::box(Vector3(1.0f)), Transform3D(), shape_xf, Surface::SLIPPERY);
  const SlideResult res = h->slide_point(Vector3(1.3f, 2.5f, 3), Vector3(1, 0, 0), 0.4f);
  EXPECT_VEC_NEAR(res.point, Vector3(1.5f, 2.5f, 3), kEps);
  EXPECT_VEC_NEAR(res.normal, Vector3(1, 0, 0), kEps);
  EXPECT_FALSE(res.lost);

  // Without any shape the grip moves freely; the normal points away from the origin.
  auto* bare = tree.root()->make_child<Hold>();
  // The normal comes from the starting point: (0, 0, 2) gives (0, 0, 1), while the end point (0.5,
  // 0, 2) would give about (0.24, 0, 0.97).
  const SlideResult free = bare->slide_point(Vector3(0, 0, 2), Vector3(1, 0, 0), 0.5f);
  EXPECT_VEC_NEAR(free.point, Vector3(0.5f, 0, 2), kEps);
  EXPECT_VEC_NEAR(free.normal, Vector3(0, 0, 1), kEps);
  EXPECT_FALSE(free.lost);
}

TEST_F(HoldTest, ClosestPoint) {
  // With this transform the world point x = 15 is (15 - 10) / 2 = 2.5 in the hold, is clamped to
  // 0.5 and goes back out as 10 + 2 * 0.5 = 11.
  const Transform3D scaled(Basis::from_scale(Vector3(2, 1, 1)), Vector3(10, 0, 0));
  const Transform3D turned(Basis(Vector3(0, 1, 0), 90 * kDeg), Vector3(0, 5, 0));
  // The vertex order matters: all four are equally far from the origin, and the first one listed
  // is the expected answer there.
  const Shape hull = Shape::convex_hull({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}});
  const struct {
    const char* name;
    Shape shape;
    Transform3D hold_xf;
    Vector3 world_point;
    // The rule depends on the shape. A cylinder puts the point on its curved side, even from
    // beyond an end; a capsule clamps it to the straight part, here 0.5 - 0.2 = 0.3 from the
    // middle; a hull answers with a vertex, not a point on an edge. From the cube's centre, where
    // all faces are equally near, +x wins, whereas the slide table gives its tie of x and y to y.
    Vector3 expected;
  } rows[] = {
      {"cube centre goes to the +x face", Shape::box(Vector3(1.0f)), {}, {0, 0, 0}, {0.5f, 0, 0}},
      {"inside, nearest face", Shape::box(Vector3(1.0f)), {}, {0.1f, -0.3f, 0.2f}, {0.1f, -0.5f, 0.2f}},
      {"inside, tie of y and z goes to y", Shape::box(Vector3(1.0f)), {}, {0, 0.3f, 0.3f}, {0, 0.5f, 0.3f}},
      {"outside clamps", Shape::box(Vector3(1.0f)), {}, {2, 0.2f, -3}, {0.5f, 0.2f, -0.5f}},
      {"the hold's scale counts", Shape::box(Vector3(1.0f)), scaled, {15, 0, 0}, {11, 0, 0}},
      {"the hold's turn counts", Shape::box(Vector3(2, 1, 1)), turned, {0, 5, -9}, {0, 5, -1}},
      {"beyond a cylinder's end: on the rim", Shape::cylinder(0.1f, 1.0f), {}, {0.02f, 3, 0}, {0.1f, 0.5f, 0}},
      {"on a cylinder's axis", Shape::cylinder(0.1f, 1.0f), {}, {0, 0.2f, 0}, {0.1f, 0.2f, 0}},
      {"capsule keeps to its straight part", Shape::capsule(0.2f, 1.0f), {}, {0, 5, -1}, {0, 0.3f, -0.2f}},
      {"sphere", Shape::sphere(0.5f), {}, {0, 0, 4}, {0, 0, 0.5f}},
      {"sphere centre", Shape::sphere(0.5f), {}, {0, 0, 0}, {0, 0.5f, 0}},
      {"convex: nearest vertex", hull, {}, {0.2f, 3, 0}, {0, 1, 0}},
      {"convex: first of equally near", hull, {}, {0, 0, 0}, {1, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Hold* h = make(r.shape, r.hold_xf);
    EXPECT_VEC_NEAR(h->closest_point(r.world_point), r.expected, kEps);
    h->queue_free();
    tree.flush_frees();
  }
  auto* bare = tree.root()->make_child<Hold>();
  // With no shape to measure against, the answer is the hold's own position, wherever the point
  // is.
  bare->set_position(Vector3(4, 5, 6));
  EXPECT_VEC_NEAR(bare->closest_point(Vector3(0.0f)), Vector3(4, 5, 6), kEps);
}

TEST_F(HoldTest, ShapeIsLookedUpWhenFirstNeeded) {
  auto* h = tree.root()->make_child<Hold>();
  ASSERT_TRUE(h->is_ready());
  EXPECT_FALSE(h->has_cached_shape());
  auto* cs = h->make_child<eng::CollisionShape>("Shape", Shape::box(Vector3(1.0f)));
  cs->set_position(Vector3(0, 1, 0));
  h->make_child<eng::CollisionShape>("Second", Shape::sphere(5.0f));  // only the first counts
  // The box reaches from 0.5 to 1.5 in y, so 1.5 can only come from it; the sphere of radius 5
  // extends well past that.
  EXPECT_VEC_NEAR(h->closest_point(Vector3(0, 3, 0)), Vector3(0, 1.5f, 0), kEps);
  EXPECT_TRUE(h->has_cached_shape());
  // Once cached, a lookup that finds nothing keeps the old cache.
  h->remove_child(cs);
  h->remove_child(h->find_child("Second"));
  // Called directly to force a fresh search. The results of remove_child were dropped, so both
  // shape nodes are destroyed by now, and the same answer below has to come from what the hold
  // itself has kept.
  h->_find_shape();
  EXPECT_VEC_NEAR(h->closest_point(Vector3(0, 3, 0)), Vector3(0, 1.5f, 0), kEps);
}

// Records the loads passed on by a hold. Being a Node lets it be set as the hold's mech; being an
// ILoadOwner as well is what makes it receive loads, since a plain node there gets none.
class LoadCounter : public eng::Node, public ILoadOwner {
 public:
  void on_load(const Vector3& point, const Vector3& force, eng::Node* who, int tag) override {
    ++count;
    last_point = point;
    last_force = force;
    last_who = who;
    last_tag = tag;
  }
  int count = 0;
  Vector3 last_point{0.0f};
  Vector3 last_force{0.0f};
  eng::Node* last_who = nullptr;
  // Starts at a value the test does not use as a tag, so a call that failed to pass the tag would
  // show.
  int last_tag = -1;
};

TEST_F(HoldTest, LoadsGoToTheOwningMechanismWhileItExists) {
  auto* mech = tree.root()->make_child<LoadCounter>();
  auto* climber = tree.root()->make_child<eng::Node>("Climber");
  Hold* h = make(Shape::box(Vector3(1.0f)));
  h->mech = eng::Handle<eng::Node>(mech);
  h->mech_tag = 3;
  h->add_load(Vector3(1, 2, 3), Vector3(0, -539, 0), climber);
  EXPECT_EQ(mech->count, 1);
  // Compared exactly: point and force are handed on unchanged, with no conversion into the hold's
  // frame.
  EXPECT_EQ(mech->last_point, Vector3(1, 2, 3));
  EXPECT_EQ(mech->last_force, Vector3(0, -539, 0));
  EXPECT_EQ(mech->last_who, climber);
  EXPECT_EQ(mech->last_tag, 3);

  // An owner that is no mechanism, or none at all: dropped.
  h->mech = eng::Handle<eng::Node>(climber);
  h->add_load(Vector3(0.0f), Vector3(0, -1, 0), climber);
  h->mech = {};
  h->add_load(Vector3(0.0f), Vector3(0, -1, 0), climber);
  EXPECT_EQ(mech->count, 1);

  // A mechanism taken out of the game, then freed: dropped.
  h->mech = eng::Handle<eng::Node>(mech);
  // Keeping the returned pointer leaves the mechanism alive outside the tree, so its count can
  // still be read after the next load. It shows that being alive is not enough to receive one.
  std::unique_ptr<eng::Node> taken = tree.root()->remove_child(mech);
  h->add_load(Vector3(0.0f), Vector3(0, -1, 0), climber);
  EXPECT_EQ(mech->count, 1);
  taken.reset();
  h->add_load(Vector3(0.0f), Vector3(0, -1, 0), climber);
  // The mechanism is destroyed by now and its count can no longer be read, so the check is that
  // the load call returned and the handle knows its target is gone.
  EXPECT_FALSE(h->mech.is_valid());
}

TEST_F(HoldTest, LayersFollowSolidAndEnabled) {
  auto* world = tree.add_service(std::make_unique<eng::PhysicsWorld>());
  auto build = [&](bool solid, float x) {
    // Here solid and the shape are set before the hold enters the tree, the reverse of the
    // fixture's make.
    auto hold = std::make_unique<Hold>();
    hold->solid = solid;
    hold->set_position(Vector3(x, 0, 0));
    hold->add_child(std::make_unique<eng::CollisionShape>("Shape", Shape::box(Vector3(1.0f))));
    return tree.root()->add_child(std::move(hold));
  };
  Hold* plain = build(false, 0);
  Hold* solid = build(true, 5);
  EXPECT_EQ(plain->collision_layer(), PhysLayers::HOLDS);
  EXPECT_EQ(solid->collision_layer(), PhysLayers::HOLDS | PhysLayers::ENVIRONMENT);
  // An empty mask: the hold can be found by others but looks for nothing itself.
  EXPECT_EQ(plain->collision_mask(), 0u);

  // Casts a ray from 5 above the hold down to its centre. The holds stand 5 apart and are 1 wide,
  // so the ray cannot meet the wrong one; a miss counts as false.
  auto hits = [&](Hold* h, std::uint32_t mask) {
    const Vector3 at = h->global_position();
    eng::QueryParams q;
    q.mask = mask;
    const auto hit = world->intersect_ray(at + Vector3(0, 5, 0), at, q);
    return hit && hit->body == h;
  };
  EXPECT_TRUE(hits(plain, PhysLayers::REACH_MASK));
  EXPECT_FALSE(hits(plain, PhysLayers::PLAYER_MASK));  // the climber passes through it
  EXPECT_TRUE(hits(solid, PhysLayers::PLAYER_MASK));

  // No tick runs between this call and the rays below, so disabling has to take effect at once,
  // for reaching and for blocking the climber alike.
  solid->set_hold_enabled(false);
  EXPECT_FALSE(solid->is_hold_enabled());
  EXPECT_FALSE(hits(solid, PhysLayers::REACH_MASK));
  EXPECT_FALSE(hits(solid, PhysLayers::PLAYER_MASK));
  solid->set_hold_enabled(true);
  // Enabling must bring back both layers; with HOLDS alone a solid hold could be gripped but would
  // no longer stop the climber.
  EXPECT_EQ(solid->collision_layer(), PhysLayers::HOLDS | PhysLayers::ENVIRONMENT);
  EXPECT_TRUE(hits(solid, PhysLayers::REACH_MASK));
}

}  // namespace
}  // namespace tez
