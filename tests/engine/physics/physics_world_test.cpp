// Queries: rays (from inside, normals), rest contacts (normal direction, deepest), overlaps,
// sphere casts, exclusion lists and trigger inclusion.
#include "engine/physics/physics_world.h"

#include <array>

#include "engine/physics/trigger_volume.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

// Places static bodies at known spots and compares each query's answer with distances worked out
// by hand. No test here ticks the tree: a body added, or removed with remove_child, must count for
// the very next query. Loops over several shapes depend on this, since they put each shape in the
// same place and take it out before the next. Queries return an optional hit or fill a caller's
// array, and their parameters choose the mask, the excluded ids and whether bodies or triggers
// take part.
class PhysicsWorldTest : public PhysicsFixture {};

TEST_F(PhysicsWorldTest, RayStartingInsideAShapeSkipsItAndHitsTheNextOne) {
  // All five shapes are centred on the origin and contain the ray's start (0.2, 0.1, 0), so each
  // one tests the same rule for another kind of shape.
  const Shape inner[] = {Shape::box(Vector3(2, 2, 2)), Shape::sphere(1.0f), Shape::capsule(0.8f, 3.0f),
                         Shape::cylinder(1.0f, 2.0f),
                         Shape::convex_hull({{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                             {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}})};
  auto* wall = add<StaticBody>(Shape::box(Vector3(1, 10, 10)), Vector3(5, 0, 0), ENVIRONMENT, 0);
  for (const Shape& s : inner) {
    auto* around = add<StaticBody>(s, Vector3(0, 0, 0), ENVIRONMENT, 0);
    auto hit = world->intersect_ray(Vector3(0.2f, 0.1f, 0), Vector3(10, 0.1f, 0), {.mask = ENVIRONMENT});
    ASSERT_TRUE(hit) << static_cast<int>(s.kind);
    EXPECT_EQ(hit->body, wall) << static_cast<int>(s.kind);
    // The wall is 1 m thick around x = 5, so its near face is at 4.5 and faces back along the ray.
    EXPECT_NEAR(hit->position.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
    // From outside the same shape is hit, with its outward normal.
    hit = world->intersect_ray(Vector3(0.1f, 0.1f, -10), Vector3(0.1f, 0.1f, 0), {.mask = ENVIRONMENT});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, around);
    // The ray is 0.1 off centre, so on round shapes the normal leans a little: on the unit sphere
    // its z is about -0.99. The limit of -0.9 allows for that and still rejects an inward normal.
    EXPECT_LT(hit->normal.z, -0.9f);
    tree.root()->remove_child(around);
  }
}

TEST_F(PhysicsWorldTest, ShapeSizesAreExact) {
  // Capsule: total height 1.2 including the caps; convex hull: faces without margin growth;
  // thin box and cylinder: their outer faces.
  struct Case {
    Shape shape;
    Vector3 from, expect;
  };
  const Case cases[] = {
      {Shape::capsule(0.25f, 1.2f), Vector3(0, 5, 0), Vector3(0, 0.6f, 0)},
      {Shape::capsule(0.25f, 1.2f), Vector3(5, 0, 0), Vector3(0.25f, 0, 0)},
      {Shape::convex_hull({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0.3f, 0}, {1, 0.3f, 0}, {0, 0.3f, 1},
                           {1, 0.3f, 1}}),
       Vector3(0.5f, 5, 0.5f), Vector3(0.5f, 0.3f, 0.5f)},
      {Shape::box(Vector3(0.4f, 0.02f, 0.3f)), Vector3(0, 5, 0), Vector3(0, 0.01f, 0)},
      {Shape::cylinder(0.05f, 2.0f), Vector3(5, 0.5f, 0), Vector3(0.05f, 0.5f, 0)},
      {Shape::cylinder(0.05f, 2.0f), Vector3(0, 5, 0), Vector3(0, 1.0f, 0)},
  };
  for (const Case& c : cases) {
    auto* body = add<StaticBody>(c.shape, Vector3(0), ENVIRONMENT, 0);
    // The ray runs 0.1 m past the expected point. A slightly undersized shape is then still hit,
    // and the position check reports by how much it is off, while an oversized one is hit too
    // early. For the thin box the ray goes from y = 5 to -0.09.
    auto hit = world->intersect_ray(c.from, c.expect + glm::normalize(c.expect - c.from) * 0.1f, {});
    ASSERT_TRUE(hit) << static_cast<int>(c.shape.kind);
    EXPECT_NEAR(glm::length(hit->position - c.expect), 0.0f, 5e-4f) << static_cast<int>(c.shape.kind);
    // The next shape sits at the origin too; a leftover body could be hit first.
    tree.root()->remove_child(body);
  }
  // A sphere just above the hull's top face (2 cm) does not touch it.
  add<StaticBody>(cases[2].shape, Vector3(0), ENVIRONMENT, 0);
  // Bullet's usual 4 cm collision margin would close this 2 cm gap and report a contact.
  EXPECT_FALSE(world->rest_contact(Vector3(0.5f, 0.3f + 0.27f, 0.5f), 0.25f));
  // The centre is 0.24 m above the face with a radius of 0.25, so the sphere dips 1 cm into the
  // hull and must be found.
  EXPECT_TRUE(world->rest_contact(Vector3(0.5f, 0.3f + 0.24f, 0.5f), 0.25f));
}

TEST_F(PhysicsWorldTest, RestContactPointsOutOfTheHitBodyFromItsSurface) {
  struct Case {
    const char* what;
    Shape shape;
    // Centre, normal and point are written for a body at the origin; the loop shifts centre and
    // point by 10 m in x. A contact point returned in the body's own space would therefore fail.
    Vector3 center;
    Vector3 normal;
    Vector3 point;
  };
  const Case cases[] = {
      {"sphere on a box top", Shape::box(Vector3(2, 1, 2)), Vector3(0, 0.6f, 0), Vector3(0, 1, 0), Vector3(0, 0.5f, 0)},
      {"sphere beside a box", Shape::box(Vector3(2, 1, 2)), Vector3(-1.1f, 0, 0), Vector3(-1, 0, 0), Vector3(-1, 0, 0)},
      {"centre inside, near the bottom", Shape::box(Vector3(2, 1, 2)), Vector3(0.3f, -0.4f, 0), Vector3(0, -1, 0),
       Vector3(0.3f, -0.5f, 0)},
      {"sphere on a sphere", Shape::sphere(1.0f), Vector3(0, 0, 1.1f), Vector3(0, 0, 1), Vector3(0, 0, 1.0f)},
      {"sphere on a cylinder side", Shape::cylinder(0.5f, 2.0f), Vector3(0.6f, 0.2f, 0), Vector3(1, 0, 0),
       Vector3(0.5f, 0.2f, 0)},
      {"sphere under a capsule", Shape::capsule(0.5f, 2.0f), Vector3(0, -1.1f, 0), Vector3(0, -1, 0),
       Vector3(0, -1.0f, 0)},
  };
  // Each centre lies 0.1 m from the surface, within the 0.2 radius. In the case that starts inside
  // the box, the bottom face is the nearest (0.1 m, against 0.7 m to the closest side), so the
  // normal points down and out, not towards the box's centre.
  for (const Case& c : cases) {
    auto* body = add<StaticBody>(c.shape, Vector3(10, 0, 0), ENVIRONMENT, 0);
    auto contact = world->rest_contact(c.center + Vector3(10, 0, 0), 0.2f, {.mask = ENVIRONMENT});
    ASSERT_TRUE(contact) << c.what;
    EXPECT_EQ(contact->body, body) << c.what;
    EXPECT_NEAR(glm::length(contact->normal - c.normal), 0.0f, 1e-3f) << c.what;
    EXPECT_NEAR(glm::length(contact->point - (c.point + Vector3(10, 0, 0))), 0.0f, 2e-3f) << c.what;
    tree.root()->remove_child(body);
  }
}

TEST_F(PhysicsWorldTest, RestContactReportsTheDeepestOfSeveral) {
  floor(ENVIRONMENT, 0);
  auto* wall = add<StaticBody>(Shape::box(Vector3(1, 4, 4)), Vector3(0.9f, 2, 0), ENVIRONMENT, 0);
  // 5 cm into the floor, 15 cm into the wall.
  auto contact = world->rest_contact(Vector3(0.35f, 0.15f, 0), 0.2f);
  ASSERT_TRUE(contact);
  EXPECT_EQ(contact->body, wall);
  // The wall's face is at 0.9 - 0.5 = 0.4, which is 0.05 from the centre, so the depth is 0.2 -
  // 0.05 = 0.15.
  EXPECT_NEAR(contact->depth, 0.15f, 1e-4f);
  EXPECT_NEAR(contact->normal.x, -1.0f, 1e-4f);
  // Away from the wall and 0.25 above the floor, the sphere misses it by 5 cm, so no contact may
  // be reported.
  EXPECT_FALSE(world->rest_contact(Vector3(-2, 0.25f, 0), 0.2f));
}

TEST_F(PhysicsWorldTest, ExclusionListsAndTriggerInclusionApplyToEveryQuery) {
  // Along the ray the order is zone (x 1.1 to 2.1), near wall (2.5 to 3.5), far wall (5.5 to 6.5).
  // Each filter removes some of them, and the first one left must be the hit.
  auto* near_wall = add<StaticBody>(Shape::box(Vector3(1, 4, 4)), Vector3(3, 0, 0), ENVIRONMENT, 0);
  auto* far_wall = add<StaticBody>(Shape::box(Vector3(1, 4, 4)), Vector3(6, 0, 0), ENVIRONMENT, 0);
  auto* zone = add<TriggerVolume>(Shape::box(Vector3(1, 4, 4)), Vector3(1.6f, 0, 0), TRIGGERS, PLAYER);
  const std::array<ObjectId, 1> skip_near{near_wall->object_id()};
  const std::array<ObjectId, 2> skip_both{near_wall->object_id(), far_wall->object_id()};
  const Vector3 from(-2, 0, 0), to(10, 0, 0);

  EXPECT_EQ(world->intersect_ray(from, to)->body, near_wall);
  EXPECT_EQ(world->intersect_ray(from, to, {.include_triggers = true})->body, zone);
  EXPECT_EQ(world->intersect_ray(from, to, {.exclude = skip_near})->body, far_wall);
  EXPECT_FALSE(world->intersect_ray(from, to, {.exclude = skip_both}));
  EXPECT_EQ(world->intersect_ray(from, to, {.include_triggers = true, .include_bodies = false})->body, zone);
  // A trigger that is not monitorable is hidden even from queries that ask for triggers. It is
  // switched back on because the sphere cast and overlap checks below expect to find it.
  zone->set_monitorable(false);
  EXPECT_EQ(world->intersect_ray(from, to, {.include_triggers = true})->body, near_wall);
  zone->set_monitorable(true);

  EXPECT_EQ(world->cast_sphere(from, to, 0.3f, {.exclude = skip_near})->body, far_wall);
  EXPECT_EQ(world->cast_sphere(from, to, 0.3f, {.include_triggers = true})->body, zone);

  // A sphere touching the trigger and the near wall.
  const Vector3 c(2.3f, 0, 0);
  std::array<OverlapHit, 4> out{};
  // The sphere spans x 1.9 to 2.7, so it reaches 0.2 m into both the zone and the near wall. The
  // count changes only through the parameters.
  ASSERT_EQ(world->overlap_sphere(c, 0.4f, {}, out), 1u);
  EXPECT_EQ(out[0].body, near_wall);
  EXPECT_EQ(world->overlap_sphere(c, 0.4f, {.include_triggers = true}, out), 2u);
  EXPECT_EQ(world->overlap_sphere(c, 0.4f, {.exclude = skip_near}, out), 0u);
  EXPECT_EQ(world->rest_contact(c, 0.4f, {.include_triggers = true, .include_bodies = false})->body, zone);
  EXPECT_FALSE(world->rest_contact(c, 0.4f, {.exclude = skip_near}));
}

TEST_F(PhysicsWorldTest, OverlapListsEachBodyOnceUpToTheCap) {
  // A body of two shapes under the query counts once.
  auto* twin = add<StaticBody>(Shape::box(Vector3(1, 1, 1)), Vector3(0, 0, 0), HOLDS, 0);
  auto* second = twin->make_child<CollisionShape>("Second", Shape::sphere(0.5f));
  second->set_position(Vector3(0.8f, 0, 0));
  for (int i = 0; i < 4; ++i) add<StaticBody>(Shape::sphere(0.3f), Vector3(0, 0.9f, i * 0.2f - 0.3f), HOLDS, 0);
  std::array<OverlapHit, 8> out{};
  // The query centre lies inside the twin's box and also touches its second sphere, yet the twin
  // adds one; the four small spheres make it 5.
  EXPECT_EQ(world->overlap_sphere(Vector3(0.4f, 0.4f, 0), 0.6f, {.mask = HOLDS}, out), 5u);
  EXPECT_EQ(out[0].body_id, out[0].body->object_id());
  // The return value is the number of entries written, not the number of bodies touched: five
  // match, but the span has room for three.
  EXPECT_EQ(world->overlap_sphere(Vector3(0.4f, 0.4f, 0), 0.6f, {.mask = HOLDS}, std::span(out).first(3)), 3u);
  EXPECT_EQ(world->overlap_sphere(Vector3(0.4f, 0.4f, 0), 0.6f, {.mask = ENVIRONMENT}, out), 0u);
  // A box query, turned: its corner reaches the twin only when turned 45 degrees.
  const Shape probe = Shape::box(Vector3(0.6f, 0.6f, 0.6f));
  // Unturned, the probe ends at x = -0.85 + 0.3 = -0.55, short of the twin's side at -0.5. Turned
  // by 45 degrees, its corner is 0.3 * 1.414 = 0.424 from the centre and reaches -0.426.
  EXPECT_EQ(world->overlap_shape(probe, Transform3D(Vector3(-0.85f, 0, 0)), {.mask = HOLDS}, out), 0u);
  EXPECT_EQ(world->overlap_shape(probe, Transform3D(Basis(Vector3(0, 0, 1), 0.785f), Vector3(-0.85f, 0, 0)),
                                 {.mask = HOLDS}, out),
            1u);
}

TEST_F(PhysicsWorldTest, SphereCastStopsAtTheFirstTouch) {
  auto* wall = add<StaticBody>(Shape::box(Vector3(1, 4, 4)), Vector3(5.5f, 0, 0), ENVIRONMENT, 0);
  auto hit = world->cast_sphere(Vector3(0, 0, 0), Vector3(10, 0, 0), 0.5f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall);
  // The wall's face is at x = 5, so the sphere's centre stops at 4.5, or 0.45 of the 10 m path.
  // The fraction measures the centre's travel, while the point lies on the wall.
  EXPECT_NEAR(hit->fraction, 0.45f, 2e-3f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(hit->point.x, 5.0f, 2e-3f);
  // Here the sphere's front gets only to 4 + 0.5 = 4.5, half a metre before the wall.
  EXPECT_FALSE(world->cast_sphere(Vector3(0, 0, 0), Vector3(4, 0, 0), 0.5f));
}

}  // namespace
}  // namespace physics_test
