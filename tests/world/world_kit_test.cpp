/*
 * Calls the WorldKit builders under one World node in a live scene tree and reads the results back
 * from the nodes: transforms, collision layers, child shapes, mesh bounds and material parameters.
 * Many tests walk a table of inputs with expected values worked out by hand, and small helpers
 * fetch the single shape or mesh of a body. Holds also take a random generator, so one test
 * follows its state step by step beside a twin. Touch mode outlives a single test, so the fixture
 * resets it before and after each one. The last test feeds in segments without a direction and
 * reads the captured log.
 */
#include "world/world_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/phys_layers.h"
#include "core/toon.h"
#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "engine/physics/collision_shape.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/node_query.h"

namespace tez {
namespace {

using test::children_of;
using eng::Basis;
using eng::Color;
using eng::Shape;
using eng::Transform3D;
using eng::Vector3;
using Kind = Hold::Kind;

// Tolerance for values that have passed through a rotation, a normalisation or a sum; values that
// are handed straight through are mostly compared with EXPECT_FLOAT_EQ instead.
constexpr float kEps = 1e-4f;

// Null means none or more than one, so a non-null result also proves the count. Callers that
// dereference it at once rely on there being exactly one.
eng::CollisionShape* only_shape(const eng::Node* body) {
  const auto shapes = children_of<eng::CollisionShape>(body);
  return shapes.size() == 1 ? shapes[0] : nullptr;
}

eng::MeshInstance3D* only_mesh(const eng::Node* body) {
  const auto meshes = children_of<eng::MeshInstance3D>(body);
  return meshes.size() == 1 ? meshes[0] : nullptr;
}

// The outline is drawn by a second pass chained to the material. A material without that pass
// reads as 0, the same as an outline of no width.
float outline_of(const eng::MeshInstance3D* m) {
  const auto& pass = m->material()->next_pass;
  return pass ? pass->param_float("outline_width") : 0.0f;
}

class WorldKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    // Labels choose their text by this mode, so one left on by an earlier test would change what
    // the kit writes.
    TouchMode::reset_for_tests();
    world = tree.root()->make_child<eng::Node3D>("World");
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  eng::SceneTree tree;
  // Owned by the tree's root. Nodes built in a loop pile up under it, so the tests look at the
  // returned node rather than at the world's children, except where the child count is itself the
  // check.
  eng::Node3D* world = nullptr;
};

TEST_F(WorldKitTest, XfTurnsAboutZThenXThenYInDegrees) {
  struct Case {
    Vector3 rotation;
    Vector3 in;
    Vector3 out;
  };
  // The single-axis rows fix the sign of each turn, the mixed rows fix the order. In the row with
  // x and z at 90, turning about x first would leave +x where it is and end at +y instead of +z.
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      // y then x: +y goes to +z under x, then to +x under y (the other order keeps +z).
      {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
      // z first: +x goes to +y under z, then to +z under x.
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
      {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation.x << "," << c.rotation.y << "," << c.rotation.z);
    // The origin has to come back as given: the rotation turns the basis only, never the position.
    const Transform3D t = WorldKit::xf(Vector3(1, 2, 3), c.rotation);
    EXPECT_VEC_NEAR(t.origin, Vector3(1, 2, 3), kEps);
    EXPECT_VEC_NEAR(t.basis.xform(c.in), c.out, kEps);
  }
}

TEST_F(WorldKitTest, BasisYToRunsAlongTheDirection) {
  struct Case {
    Vector3 dir;
    Vector3 x, y, z;
  };
  // The sideways row has x equal to the direction crossed with up. Up is parallel to the two
  // vertical directions and that product would vanish, so their x matches a cross with +x instead.
  // The row of length 3 shows that the direction is normalised.
  const Case exact[] = {
      {{0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, -3, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
  };
  for (const Case& c : exact) {
    const Basis b = WorldKit::basis_y_to(c.dir);
    EXPECT_VEC_NEAR(b.x(), c.x, kEps);
    EXPECT_VEC_NEAR(b.y(), c.y, kEps);
    EXPECT_VEC_NEAR(b.z(), c.z, kEps);
  }
  // These directions have no neat axes to list, so only the properties are checked: y along the
  // direction, axes at right angles, right-handed. The last one is almost vertical, close to where
  // the helper axis stops being usable.
  for (const Vector3& d : {Vector3(1, 2, 3), Vector3(-0.2f, 0.1f, 5), Vector3(0.1f, 0.99f, 0.0f)}) {
    const Basis b = WorldKit::basis_y_to(d);
    EXPECT_VEC_NEAR(b.y(), glm::normalize(d), kEps);
    EXPECT_NEAR(glm::dot(b.x(), b.y()), 0.0f, kEps);
    EXPECT_NEAR(glm::dot(b.x(), b.z()), 0.0f, kEps);
    EXPECT_VEC_NEAR(glm::cross(b.x(), b.y()), b.z(), kEps);  // right-handed, unit
  }
  // A zero vector has no direction to normalise; the result is the identity rather than a basis
  // full of NaN.
  EXPECT_TRUE(WorldKit::basis_y_to(Vector3(0.0f)).is_equal_approx(Basis()));
}

TEST_F(WorldKitTest, MeshesLongerThanSixMetresGetNoRim) {
  struct Case {
    Vector3 size;
    float rim;
  };
  // The length that counts is the box's diagonal, not its longest side. A 2 by 4 by 4 box measures
  // sqrt(4 + 16 + 16) = 6 exactly and keeps its rim; at 4.01 the diagonal is about 6.007 and the
  // rim is gone.
  const Case cases[] = {{{7, 0.5f, 0.5f}, 0.0f}, {{1, 1, 1}, 0.12f}, {{2, 4, 4}, 0.12f}, {{2, 4, 4.01f}, 0.0f}};
  for (const Case& c : cases) {
    auto* m = WorldKit::add_mesh(world, WorldKit::box(c.size), WorldKit::xf(Vector3(0, 1, 0)), Color(0.3f, 0.5f, 0.2f));
    EXPECT_EQ(m->parent(), world);
    // The fallback of -1 tells a parameter that was never set from one set to 0.
    EXPECT_FLOAT_EQ(m->material()->param_float("rim_amount", -1.0f), c.rim) << c.size.z;
    EXPECT_FLOAT_EQ(m->material()->param_float("gloss", -1.0f), 0.0f);
    EXPECT_EQ(m->material()->next_pass, nullptr);
    EXPECT_TRUE(m->cast_shadow());
  }
  auto* m = WorldKit::add_mesh(world, WorldKit::box(Vector3(1)), Transform3D(), Color(1, 0, 0), 0.03f, false);
  EXPECT_FALSE(m->cast_shadow());
  EXPECT_FLOAT_EQ(outline_of(m), 0.03f);
  EXPECT_EQ(m->material(), Toon::material(Color(1, 0, 0), 0.03f, WorldKit::PROP_RIM, 0.0f));
}

// The hold-shape table: collision shape, mesh bounds, centre along the normal, surface.
TEST_F(WorldKitTest, HoldsHaveTheirShapesSizesAndPlaces) {
  // One row of the table. A width of -1 asks for the kind's own size; box is read only for box
  // shapes and radius only for spheres.
  struct Case {
    Kind kind;
    float width;
    Shape::Kind shape;
    Vector3 box;       // box shapes
    float radius;      // sphere shapes
    Vector3 mesh;      // mesh bounds
    float out;         // centre's distance out of the wall along the normal
    Hold::Surface surface;
    float multiplier;
  };
  // Box holds stand with their back on the wall, so the centre is out by half the depth: 0.24 / 2
  // = 0.12 for a jug. A sloper's centre lies 0.35 of its radius behind the wall, -0.105 for 0.3
  // and -0.175 for 0.5. The knob ignores the width of 0.9 and keeps its radius of 0.16.
  const Case cases[] = {
      {Kind::JUG, -1, Shape::Kind::BOX, {0.55f, 0.16f, 0.24f}, 0, {0.55f, 0.16f, 0.24f}, 0.12f, Hold::Surface::SOLID, Hold::default_multiplier(Kind::JUG)},
      {Kind::JUG, 0.7f, Shape::Kind::BOX, {0.7f, 0.16f, 0.24f}, 0, {0.7f, 0.16f, 0.24f}, 0.12f, Hold::Surface::SOLID, Hold::default_multiplier(Kind::JUG)},
      {Kind::CRIMP, -1, Shape::Kind::BOX, {0.4f, 0.1f, 0.14f}, 0, {0.4f, 0.1f, 0.14f}, 0.07f, Hold::Surface::SOLID, Hold::default_multiplier(Kind::CRIMP)},
      {Kind::KNOB, 0.9f, Shape::Kind::SPHERE, {}, 0.16f, {}, 0.1f, Hold::Surface::SOLID, Hold::default_multiplier(Kind::KNOB)},
      {Kind::SLOPER, -1, Shape::Kind::SPHERE, {}, 0.3f, {0.6f, 0.6f, 0.6f}, -0.105f, Hold::Surface::SLOPER, Hold::default_multiplier(Kind::SLOPER)},
      {Kind::SLOPER, 0.5f, Shape::Kind::SPHERE, {}, 0.5f, {1.0f, 1.0f, 1.0f}, -0.175f, Hold::Surface::SLOPER, Hold::default_multiplier(Kind::SLOPER)},
      {Kind::BEAM, -1, Shape::Kind::BOX, {0.6f, 0.15f, 0.2f}, 0, {0.6f, 0.15f, 0.2f}, 0.1f, Hold::Surface::SOLID, Hold::default_multiplier(Kind::BEAM)},
      {Kind::LIP, 1.2f, Shape::Kind::BOX, {1.2f, 0.15f, 0.2f}, 0, {1.2f, 0.15f, 0.2f}, 0.1f, Hold::Surface::SOLID, Hold::default_multiplier(Kind::LIP)},
  };
  eng::Pcg32 rng(7);
  const Vector3 point(2, 3, 4);
  const Vector3 normal = glm::normalize(Vector3(1, 0.2f, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // The normal goes in three times too long. If the kit did not normalise it, the centre would
    // land three times too far from the point.
    Hold* h = WorldKit::hold(world, c.kind, point, normal * 3.0f, Color(0.8f, 0.4f, 0.1f), rng, c.width);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parent(), world);
    EXPECT_EQ(h->kind, c.kind);
    EXPECT_EQ(h->surface, c.surface);
    EXPECT_FLOAT_EQ(h->grip_multiplier, c.multiplier);
    EXPECT_FALSE(h->solid);
    EXPECT_FALSE(h->mech.get());
    // A hold that is not solid sits on the holds layer alone, unlike the solid beam further down,
    // which is on the environment layer too.
    EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS);
    EXPECT_EQ(h->collision_mask(), 0u);
    EXPECT_VEC_NEAR(h->position(), point + normal * c.out, kEps);
    // Only z can be compared with a fixed value, because the random roll turns the hold about this
    // very axis and moves x and y.
    EXPECT_VEC_NEAR(h->basis().z(), normal, kEps);
    // The hold was ready before its shape came: nothing cached, found when needed.
    EXPECT_FALSE(h->has_cached_shape());
    eng::CollisionShape* cs = only_shape(h);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->shape().kind, c.shape);
    if (c.shape == Shape::Kind::BOX) EXPECT_VEC_NEAR(cs->shape().size, c.box, kEps);
    else EXPECT_FLOAT_EQ(cs->shape().radius, c.radius);
    eng::MeshInstance3D* m = only_mesh(h);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(outline_of(m), WorldKit::OUTLINE_HOLD);
    EXPECT_FLOAT_EQ(m->material()->param_float("rim_amount"), WorldKit::PROP_RIM);
    if (c.shape == Shape::Kind::BOX) {
      EXPECT_VEC_NEAR(m->mesh()->aabb().size, c.mesh, kEps);
    } else if (c.kind == Kind::SLOPER) {
      // The sphere is measured from pole to pole along y, twice the radius; across, a sphere of
      // few segments can come out narrower.
      EXPECT_NEAR(m->mesh()->aabb().size.y, c.mesh.y, kEps);
    }
  }
}

TEST_F(WorldKitTest, KnobIsAFacetedSphereSunkIntoTheWall) {
  eng::Pcg32 rng(3);
  Hold* h = WorldKit::hold(world, Kind::KNOB, Vector3(0), Vector3(0, 0, 1), Color(0.5f, 0.5f, 0.5f), rng);
  const eng::Mesh& mesh = *only_mesh(h)->mesh();
  // Flat shading needs separate corners for each face, so the faceted mesh carries no index list.
  EXPECT_TRUE(mesh.arrays().indices.empty());
  // The drawn radius is 0.17 while the collision sphere has 0.16, so the visible knob stands 0.01
  // proud of what the hand touches.
  EXPECT_NEAR(mesh.aabb().size.y, 2 * 0.17f, 1e-3f);
  // Sunk 0.06: the sphere's back reaches 0.06 behind the surface.
  EXPECT_NEAR(h->position().z - only_shape(h)->shape().radius, -0.06f, kEps);
}

TEST_F(WorldKitTest, HoldFramesRunAlongTheWallBeforeTheirRoll) {
  struct Case {
    Vector3 normal;
    Vector3 right, up;
  };
  // On the two walls up is the world's up. A floor and a ceiling have no such direction and both
  // take -z for it, so right flips from +x to -x between them to keep the frame right-handed.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // a wall facing +z
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  // a floor
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // a wall facing +x
      {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},  // a ceiling
  };
  for (const Case& c : cases) {
    const Basis b = WorldKit::hold_basis(c.normal);
    EXPECT_VEC_NEAR(b.x(), c.right, kEps);
    EXPECT_VEC_NEAR(b.y(), c.up, kEps);
    EXPECT_VEC_NEAR(b.z(), c.normal, kEps);
  }
}

// The roll is the hold's one draw: a twin of the caller's generator, advanced by exactly one
// uniform value per hold, ends in the same state and gives the same roll.
TEST_F(WorldKitTest, EachHoldDrawsExactlyOneValueFromTheSeededGenerator) {
  // With six kinds, the alternating normal puts jugs, knobs and beams on a floor and the other
  // three on a wall. Every third hold gets a width of 0.5, which falls to jugs and slopers.
  const Kind kinds[] = {Kind::JUG, Kind::CRIMP, Kind::KNOB, Kind::SLOPER, Kind::BEAM, Kind::LIP};
  for (std::uint64_t seed : {1ull, 20261104ull, 99ull}) {
    eng::Pcg32 rng(seed), twin(seed);
    for (int i = 0; i < 30; ++i) {
      const Kind kind = kinds[i % 6];
      const Vector3 normal = i % 2 ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
      Hold* h = WorldKit::hold(world, kind, Vector3(float(i), 0, 0), normal, Color(1, 1, 1), rng, i % 3 ? -1.0f : 0.5f);
      // The twin must draw with the same range and at the same point in the sequence as the hold,
      // or the rolls below cannot agree.
      const float roll = twin.randf_range(-WorldKit::HOLD_ROLL, WorldKit::HOLD_ROLL);
      // Comparing states catches an extra or missing draw at the hold that caused it. One such
      // draw would shift the roll of every hold built after it from the same generator.
      ASSERT_EQ(rng.state(), twin.state()) << "hold " << i;
      // The roll is multiplied on the right, so it turns about the hold's own z, which is the
      // wall's normal, and not about the world's z.
      const Basis expected = WorldKit::hold_basis(normal) * Basis(Vector3(0, 0, 1), roll);
      EXPECT_TRUE(h->basis().is_equal_approx(expected, 1e-5f)) << "hold " << i;
    }
    // The builders without holds draw nothing.
    const std::uint64_t before = rng.state();
    WorldKit::beam(world, Vector3(0), Vector3(1, 0, 0), 0.1f, Color(1, 1, 1));
    WorldKit::sign_post(world, Vector3(0), 30.0f, "x");
    EXPECT_EQ(rng.state(), before);
  }
}

TEST_F(WorldKitTest, GrabbableBeamIsASolidBeamHoldFromAToB) {
  const Vector3 a(1, 2, 0), b(1, 2, 4);
  eng::StaticBody* body = WorldKit::beam(world, a, b, 0.12f, Color(0.5f, 0.3f, 0.2f));
  // The builder returns a plain StaticBody pointer for both kinds of beam; the cast is what tells
  // a grabbable one.
  auto* h = dynamic_cast<Hold*>(body);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, Kind::BEAM);
  EXPECT_FLOAT_EQ(h->grip_multiplier, 0.8f);
  EXPECT_TRUE(h->solid);
  EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS | PhysLayers::ENVIRONMENT);
  EXPECT_FALSE(h->has_cached_shape());
  // The segment runs 4 m along z, so the body sits at its middle, z = 2, and its local y, the
  // cylinder's axis, points along +z.
  EXPECT_VEC_NEAR(h->position(), Vector3(1, 2, 2), kEps);
  EXPECT_VEC_NEAR(h->basis().y(), Vector3(0, 0, 1), kEps);
  const Shape& s = only_shape(h)->shape();
  EXPECT_EQ(s.kind, Shape::Kind::CYLINDER);
  EXPECT_FLOAT_EQ(s.radius, 0.12f);
  EXPECT_FLOAT_EQ(s.height, 4.0f);
  eng::MeshInstance3D* m = only_mesh(h);
  EXPECT_FLOAT_EQ(outline_of(m), WorldKit::OUTLINE_HOLD);
  EXPECT_NEAR(m->mesh()->aabb().size.y, 4.0f, kEps);
  float rim = 0.0f;
  // The radius is taken from the vertex farthest from the axis, since the bounds of a many-sided
  // prism can be narrower than its full diameter.
  for (const Vector3& v : m->mesh()->arrays().positions) rim = std::max(rim, std::hypot(v.x, v.z));
  EXPECT_NEAR(rim, 0.12f, kEps);

  // The last argument turns solidity off: the beam can still be gripped but leaves the environment
  // layer.
  auto* loose = dynamic_cast<Hold*>(WorldKit::beam(world, a, b, 0.1f, Color(1, 1, 1), true, 0.02f, false));
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->collision_layer(), PhysLayers::HOLDS);

  // A beam that is not grabbable is no Hold at all, only an environment body, and an outline of 0
  // leaves out the second pass.
  eng::StaticBody* plain = WorldKit::beam(world, a, b, 0.1f, Color(1, 1, 1), false, 0.0f);
  EXPECT_EQ(dynamic_cast<Hold*>(plain), nullptr);
  EXPECT_EQ(plain->collision_layer(), PhysLayers::ENVIRONMENT);
  EXPECT_EQ(plain->collision_mask(), 0u);
  EXPECT_EQ(only_mesh(plain)->material()->next_pass, nullptr);
}

TEST_F(WorldKitTest, BodiesSitOnTheEnvironmentLayerWithOneShape) {
  const Transform3D t = WorldKit::xf(Vector3(0, 1, 0), Vector3(0, 45, 0));
  // An unusual layer is passed here to show that static_body uses the caller's value, while
  // solid_box and collider_box below choose the environment layer themselves.
  eng::StaticBody* sb = WorldKit::static_body(world, t, Shape::sphere(0.5f), PhysLayers::TRIGGERS);
  EXPECT_EQ(sb->collision_layer(), PhysLayers::TRIGGERS);
  EXPECT_EQ(sb->collision_mask(), 0u);
  EXPECT_TRUE(sb->transform().is_equal_approx(t));
  ASSERT_NE(only_shape(sb), nullptr);

  eng::StaticBody* solid = WorldKit::solid_box(world, Vector3(2, 1, 3), t, Color(0.4f, 0.4f, 0.4f), 0.01f);
  EXPECT_EQ(solid->collision_layer(), PhysLayers::ENVIRONMENT);
  EXPECT_VEC_NEAR(only_shape(solid)->shape().size, Vector3(2, 1, 3), kEps);
  EXPECT_VEC_NEAR(only_mesh(solid)->mesh()->aabb().size, Vector3(2, 1, 3), kEps);
  EXPECT_FLOAT_EQ(outline_of(only_mesh(solid)), 0.01f);

  eng::StaticBody* invisible = WorldKit::collider_box(world, Vector3(1, 2, 3), t);
  EXPECT_EQ(invisible->collision_layer(), PhysLayers::ENVIRONMENT);
  EXPECT_TRUE(children_of<eng::MeshInstance3D>(invisible).empty());
  EXPECT_VEC_NEAR(only_shape(invisible)->shape().size, Vector3(1, 2, 3), kEps);
}

TEST_F(WorldKitTest, RampTopFaceRunsFromOnePointToTheOther) {
  struct Case {
    Vector3 from, to;
  };
  // The three cases climb along -z, climb along -x, and lie level: the last is 5 m long with no
  // rise, from 4 and 3.
  const Case cases[] = {{{0, 0, 0}, {0, 2, -5}}, {{3, 1, 2}, {-2, 4, 2}}, {{0, 0, 0}, {4, 0, 3}}};
  for (const Case& c : cases) {
    eng::StaticBody* r = WorldKit::ramp(world, c.from, c.to, 1.5f, 0.3f, Color(0.6f, 0.5f, 0.4f));
    const float len = glm::length(c.to - c.from);
    EXPECT_VEC_NEAR(only_shape(r)->shape().size, Vector3(1.5f, 0.3f, len), kEps);
    // The two points lie on the top face, not on the box's middle line: half the thickness of 0.3
    // up in local y, with the start at local +z and the end at local -z.
    EXPECT_VEC_NEAR(r->transform().xform(Vector3(0, 0.15f, len / 2)), c.from, kEps);
    EXPECT_VEC_NEAR(r->transform().xform(Vector3(0, 0.15f, -len / 2)), c.to, kEps);
    EXPECT_GT(r->basis().y().y, 0.0f);                         // the top faces up
    EXPECT_NEAR(r->basis().x().y, 0.0f, kEps);                 // level across
    EXPECT_EQ(only_mesh(r)->material()->next_pass, nullptr);   // outline 0
  }
}

TEST_F(WorldKitTest, SignPostHasPostsBoardColliderAndLabel) {
  eng::Node3D* root = WorldKit::sign_post(world, Vector3(5, 0, 1), 90.0f, "Вверх", eng::Vector2(2.0f, 1.0f));
  EXPECT_EQ(root->parent(), world);
  EXPECT_TRUE(root->transform().is_equal_approx(WorldKit::xf(Vector3(5, 0, 1), Vector3(0, 90, 0))));
  // The posts reach from the ground to the board's top edge: the board is centred at 1.45 and is 1
  // m tall, so 1.95.
  const float ph = 1.45f + 0.5f;
  const auto meshes = children_of<eng::MeshInstance3D>(root);
  // The meshes are picked by index below, so the order of building matters: left post, right post,
  // board.
  ASSERT_EQ(meshes.size(), 3u);
  // A post is 0.14 in from the board's edge, at x = 0.86 on a 2 m board. Being 0.1 deep and
  // centred at -0.09, it ends at -0.04, just behind the board's back at -0.03.
  EXPECT_VEC_NEAR(meshes[0]->position(), Vector3(-(1.0f - 0.14f), ph / 2, -0.09f), kEps);
  EXPECT_VEC_NEAR(meshes[1]->position(), Vector3(1.0f - 0.14f, ph / 2, -0.09f), kEps);
  EXPECT_VEC_NEAR(meshes[0]->mesh()->aabb().size, Vector3(0.1f, ph, 0.1f), kEps);
  EXPECT_VEC_NEAR(meshes[2]->position(), Vector3(0, 1.45f, 0), kEps);
  EXPECT_VEC_NEAR(meshes[2]->mesh()->aabb().size, Vector3(2.0f, 1.0f, 0.06f), kEps);
  for (auto* m : meshes) EXPECT_NEAR(outline_of(m), 0.018f, 1e-6f);
  const auto bodies = children_of<eng::StaticBody>(root);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_VEC_NEAR(bodies[0]->position(), Vector3(0, ph / 2, -0.05f), kEps);
  // One box covers the whole sign. At a depth of 0.2 around -0.05 it runs from -0.15 to 0.05, past
  // the posts' backs and the label.
  EXPECT_VEC_NEAR(only_shape(bodies[0])->shape().size, Vector3(2.0f, ph, 0.2f), kEps);
  const auto labels = children_of<ControlLabel>(root);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text, "Вверх");
  EXPECT_FLOAT_EQ(labels[0]->font_size, 40.0f);
  // The board's front face is at 0.03, so the label floats 0.01 before it and does not share its
  // plane.
  EXPECT_VEC_NEAR(labels[0]->position(), Vector3(0, 1.45f, 0.04f), kEps);
}

TEST_F(WorldKitTest, LabelsFollowTheTouchMode) {
  const std::string pc(TouchMode::SWAPS[2].pc), touch(TouchMode::SWAPS[2].touch);
  // The mode is switched on before the label exists, so the label has to swap its text while being
  // made.
  TouchMode::set_enabled(true, nullptr, false);
  ControlLabel* l = WorldKit::label(world, "Подсказка: " + pc, WorldKit::xf(Vector3(0, 2, 0)));
  EXPECT_EQ(l->text, "Подсказка: " + touch);
  // The keyboard wording is kept beside the shown text, so it is still at hand when the mode goes
  // off again.
  EXPECT_EQ(l->get_meta(std::string(TouchMode::PC_TEXT_META)).string_ref(), "Подсказка: " + pc);
  EXPECT_TRUE(l->is_in_group(TouchMode::CONTROL_TEXT_GROUP));
  EXPECT_EQ(tree.group_size(TouchMode::CONTROL_TEXT_GROUP), 1u);
  EXPECT_FLOAT_EQ(l->font_size, 48.0f);
  EXPECT_FLOAT_EQ(l->pixel_size, 0.004f);
  EXPECT_FLOAT_EQ(l->outline_size, 0.0f);
  EXPECT_EQ(l->color, WorldKit::LABEL_COLOR);
  EXPECT_EQ(l->horizontal_alignment, eng::TextAlign::CENTER);
  // Now the tree is handed over, and the label that already stands in it must change, first back
  // to the keyboard wording and then to touch again.
  TouchMode::set_enabled(false, &tree, false);
  EXPECT_EQ(l->text, "Подсказка: " + pc);
  TouchMode::set_enabled(true, &tree, false);
  EXPECT_EQ(l->text, "Подсказка: " + touch);
}

TEST_F(WorldKitTest, FacetedSphereHasOutwardFlatFacesWithoutPoleSlivers) {
  auto smooth = WorldKit::sphere(1.0f, 8, 4);
  auto flat = WorldKit::faceted(*smooth);
  const eng::MeshArrays& a = flat->arrays();
  EXPECT_TRUE(a.indices.empty());
  EXPECT_TRUE(a.uvs.empty());
  // Without indices each run of three positions is one triangle; the loop below steps by three and
  // relies on that.
  ASSERT_EQ(a.positions.size() % 3, 0u);
  const std::size_t source_triangles = smooth->arrays().element_count() / 3;
  EXPECT_LT(a.positions.size() / 3, source_triangles) << "zero-area triangles at the poles are dropped";
  for (std::size_t i = 0; i < a.positions.size(); i += 3) {
    const Vector3 n = a.normals[i];
    EXPECT_EQ(a.normals[i + 1], n);
    EXPECT_EQ(a.normals[i + 2], n);
    EXPECT_NEAR(glm::length(n), 1.0f, kEps);
    const Vector3 centroid = (a.positions[i] + a.positions[i + 1] + a.positions[i + 2]) / 3.0f;
    // The sphere is centred on the origin, so a face points outward exactly when its normal agrees
    // with the direction to its centroid.
    EXPECT_GT(glm::dot(n, centroid), 0.0f);
  }
  // The convex shape takes over the source's vertices one for one, without merging those that
  // coincide.
  EXPECT_EQ(WorldKit::convex_shape(*smooth).points.size(), smooth->arrays().positions.size());
}

TEST_F(WorldKitTest, RecolorChangesOnlyDirectChildMeshes) {
  auto* group = world->make_child<eng::Node3D>("Group");
  auto* direct = WorldKit::add_mesh(group, WorldKit::box(Vector3(1)), Transform3D(), Color(1, 1, 1));
  auto* inner = group->make_child<eng::Node3D>("Inner");
  auto* nested = WorldKit::add_mesh(inner, WorldKit::box(Vector3(1)), Transform3D(), Color(1, 1, 1));
  WorldKit::recolor(group, Color(0.2f, 0.7f, 0.3f));
  // The child was built without an outline, so the match shows that recolor replaces the whole
  // material and brings the hold outline with it, not just the colour.
  EXPECT_EQ(direct->material(), Toon::material(Color(0.2f, 0.7f, 0.3f), WorldKit::OUTLINE_HOLD, WorldKit::PROP_RIM, 0.0f));
  EXPECT_EQ(nested->material()->param_color("albedo"), Color(1, 1, 1));
}

TEST_F(WorldKitTest, StickIsAMeshOnlyCylinderFromAToB) {
  // A 3-4-5 triangle gives round numbers: length 5, middle at (0, 1.5, 2), direction (0, 0.6,
  // 0.8).
  eng::MeshInstance3D* s = WorldKit::stick(world, Vector3(0, 0, 0), Vector3(0, 3, 4), 0.02f, Color(0.9f, 0.8f, 0.6f));
  EXPECT_EQ(s->parent(), world);
  EXPECT_VEC_NEAR(s->position(), Vector3(0, 1.5f, 2), kEps);
  EXPECT_VEC_NEAR(s->basis().y(), Vector3(0, 0.6f, 0.8f), kEps);
  EXPECT_NEAR(s->mesh()->aabb().size.y, 5.0f, kEps);
  EXPECT_FLOAT_EQ(outline_of(s), 0.015f);
  // One child in the world and none under the stick: no body or shape came with it.
  EXPECT_EQ(world->child_count(), 1u);
  EXPECT_EQ(s->child_count(), 0u);
}

bool is_finite(const Transform3D& t) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (!std::isfinite(t.basis.m[c][r])) return false;
  return std::isfinite(t.origin.x) && std::isfinite(t.origin.y) && std::isfinite(t.origin.z);
}

// Points that give no direction are a builder's mistake: warned about, never a broken node.
TEST_F(WorldKitTest, DegenerateSegmentsWarnAndStillGiveFiniteNodes) {
  eng::Log::Capture log;
  eng::Pcg32 rng(5);
  const Vector3 p(1, 2, 3);
  // This ramp has a length of 2 but goes straight up, so it has no level heading; the next one has
  // no length either.
  EXPECT_TRUE(is_finite(WorldKit::ramp(world, p, p + Vector3(0, 2, 0), 1, 0.2f, Color(1, 1, 1))->transform()));
  EXPECT_TRUE(is_finite(WorldKit::ramp(world, p, p, 1, 0.2f, Color(1, 1, 1))->transform()));
  EXPECT_TRUE(is_finite(WorldKit::beam(world, p, p, 0.1f, Color(1, 1, 1))->transform()));
  EXPECT_TRUE(is_finite(WorldKit::stick(world, p, p, 0.1f, Color(1, 1, 1))->transform()));
  // The hold with a zero normal is checked for finite numbers only; the log checks below cover the
  // ramp, the beam and the stick.
  EXPECT_TRUE(is_finite(WorldKit::hold(world, Kind::JUG, p, Vector3(0.0f), Color(1, 1, 1), rng)->transform()));
  EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "ramp"));
  EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "beam"));
  EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "stick"));
}

}  // namespace
}  // namespace tez
