// The second mountain as the world builds it: which points count as near it, the zip legs'
// stops at the mast and the landing, the camps along its route, the clean-up of the main
// world's decoration, the snow's blocked spots, the station decks clear of the observatory,
// and the same mountain from every build.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/physics/shape.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/node_query.h"
#include "world/campfire.h"
#include "world/checkpoint.h"
#include "world/level_builder.h"
#include "world/loot_cache.h"
#include "world/mech/cargo_cradle.h"
#include "world/mech/counterweight_lift.h"
#include "world/mech/rope_ladder.h"
#include "world/mech/team_cache.h"
#include "world/mech/zip_crossing.h"
#include "world/mech/zip_trolley.h"
#include "world/spiral_route.h"
#include "world/summit/vorn2_summit.h"
#include "world/vorn2.h"
#include "world/world_census.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Vector3;

float hdist(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(Vorn2Near, HoldsStrictlyInsideFortyTwoMetresAcrossTheGroundAtAnyHeight) {
  struct Case {
    float distance;
    float angle;
    float height;
    bool near;
  };
  const Case cases[] = {
      {42.0f, 0.0f, 0.0f, false},   {42.0f, 2.3f, 180.0f, false}, {41.99f, 0.0f, 0.0f, true},
      {41.99f, 4.0f, 204.0f, true}, {0.0f, 0.0f, 500.0f, true},   {60.0f, 1.0f, 100.0f, false},
  };
  for (const Case& c : cases) {
    const Vector3 p = Vorn2::CENTER + Vector3(c.distance * std::sin(c.angle), c.height, c.distance * std::cos(c.angle));
    EXPECT_EQ(Vorn2::is_near(p), c.near) << c.distance << " m at " << c.angle << " rad, " << c.height << " m up";
  }
  EXPECT_FLOAT_EQ(Vorn2::top_y(Vorn2::TOP_TIER), Vorn2::HEIGHT);
  EXPECT_FLOAT_EQ(Vorn2::top_y(Vorn2::LAND_TIER), 148.0f);
}

// One built world with physics, shared by the suite (a build takes a while).
class Vorn2World : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    tree = new eng::SceneTree();
    tree->add_service(std::make_unique<eng::PhysicsWorld>());
    world = tree->root()->make_child<LevelBuilder>();
  }
  static void TearDownTestSuite() {
    delete tree;
    tree = nullptr;
    world = nullptr;
  }
  static Vorn2& v() { return *world->vorn2; }
  template <class T>
  static T* named(const char* name) {
    return dynamic_cast<T*>(v().root->find_descendant(name));
  }
  // The decks a climber stands on at the zip: the station, its boardwalk and the mast's platform.
  static constexpr const char* DECKS[] = {"ZipStation", "BoardwalkZip", "MastPlatform"};
  // The one collision shape of a deck's body; null, and a failure, where there is not one.
  static eng::CollisionShape* deck_shape(const char* name) {
    auto* body = named<eng::StaticBody>(name);
    EXPECT_NE(body, nullptr);
    if (!body) return nullptr;
    const auto shapes = test::children_of<eng::CollisionShape>(body);
    EXPECT_EQ(shapes.size(), 1u);
    return shapes.size() == 1 ? shapes[0] : nullptr;
  }

  static inline eng::SceneTree* tree = nullptr;
  static inline LevelBuilder* world = nullptr;
};

TEST_F(Vorn2World, LegTwoWaitsPastTheMastCentreAndLegOneStopsShortOfIt) {
  ASSERT_NE(world->vorn2, nullptr);
  ZipTrolley* leg1 = v().legs[0].get();
  ZipTrolley* leg2 = v().legs[1].get();
  ASSERT_TRUE(leg1 && leg2);
  EXPECT_EQ(leg1->name(), "ZipLeg1");
  EXPECT_EQ(leg1->title, "Канатка к мачте");
  EXPECT_EQ(leg2->title, "Канатка к Игле");
  const Vector3 cm = v().mast_top;
  const Vector3 up(0.0f, 2.4f, 0.0f);
  // Parked and stop points, as the trolleys see them along their cables.
  EXPECT_VEC_NEAR(leg2->cable_point(leg2->park), cm + v().dir * 0.95f + up, 1e-3f);
  EXPECT_VEC_NEAR(leg1->cable_point(leg1->stop_point()), cm - v().dir * 0.5f + up, 1e-3f);
  // Leg 2 stops over the landing deck, 2.4 m above it; leg 1 parks at the station.
  eng::Node3D* landing = named<eng::Node3D>("ZipLanding");
  ASSERT_NE(landing, nullptr);
  const Vector3 stop2 = leg2->cable_point(leg2->stop_point());
  EXPECT_NEAR(stop2.y - (landing->global_position().y + 0.06f), 2.4f, 1e-3f);
  EXPECT_LT(hdist(stop2, landing->global_position()), 1.6f);
  EXPECT_LT(hdist(leg1->cable_point(leg1->park), v().p0), 2.5f);
  // The mast stands MAST_DIST from the main axis along the crossing.
  EXPECT_NEAR(glm::dot(cm - LevelBuilder::MOUNTAIN_CENTER, v().dir), Vorn2::MAST_DIST, 1e-2f);

  ZipCrossing* zc = v().crossing.get();
  ASSERT_NE(zc, nullptr);
  ASSERT_EQ(zc->legs().size(), 2u);
  EXPECT_EQ(zc->legs()[0], leg1);
  EXPECT_EQ(zc->legs()[1], leg2);
  EXPECT_VEC_NEAR(zc->home, v().station_spawn, 1e-4f);
}

TEST_F(Vorn2World, CampsAlongTheNeedleTakeTheirIdsAndShownTiersAndTheLandingLightsTheFirst) {
  struct Case {
    const char* id;
    int tier;
  };
  const Case cases[] = {{"v2a", 9}, {"v2b", 11}, {"v2c", 12}};
  const auto fires = test::descendants_of<Campfire>(v().root.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int found = 0;
    for (Campfire* f : fires)
      if (f->camp_id == c.id) {
        ++found;
        EXPECT_EQ(f->tier, c.tier);
        EXPECT_TRUE(Vorn2::is_near(f->global_position()));
      }
    EXPECT_EQ(found, 1);
  }
  // Both the landing's checkpoint and the camp's own light camp "v2a".
  int lighting_v2a = 0;
  for (Checkpoint* cp : test::descendants_of<Checkpoint>(v().root.get()))
    if (Campfire* f = cp->campfire.get(); f && f->camp_id == "v2a") ++lighting_v2a;
  EXPECT_EQ(lighting_v2a, 2);
  Checkpoint* land = v().land_checkpoint.get();
  ASSERT_NE(land, nullptr);
  ASSERT_NE(land->campfire.get(), nullptr);
  EXPECT_EQ(land->campfire->camp_id, "v2a");
  auto* station = named<Checkpoint>("ZipStationCheckpoint");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->checkpoint_name, Vorn2::STATION_TITLE);
  EXPECT_EQ(station->campfire.get(), nullptr);
  // The summit celebrates the fire on its top; the ladders go up tiers 10 and 11.
  ASSERT_NE(v().summit.get(), nullptr);
  ASSERT_NE(v().summit->fire(), nullptr);
  EXPECT_EQ(v().summit->fire()->camp_id, "v2c");
  ASSERT_NE(v().route->find_waypoint(Vorn2::SUMMIT_WAYPOINT), nullptr);
  std::vector<std::string> ladders;
  for (RopeLadder* l : test::descendants_of<RopeLadder>(v().root.get())) ladders.push_back(l->title);
  EXPECT_EQ(ladders, (std::vector<std::string>{"Лестница яруса 10", "Лестница яруса 11"}));
  // No cradles, lifts or team caches on this route.
  EXPECT_TRUE(test::descendants_of<CargoCradle>(v().root.get()).empty());
  EXPECT_TRUE(test::descendants_of<CounterweightLift>(v().root.get()).empty());
  EXPECT_TRUE(test::descendants_of<TeamCache>(v().root.get()).empty());
}

// The zip boardwalk starts on the observatory's walks (same floor height) and passes its bench
// close by: it may join those walks but touch nothing else of the observatory.
TEST_F(Vorn2World, TheStationDecksAndTheMastPlatformOverlapNoObservatoryBody) {
  eng::Node3D* observatory = world->spiral->summit.get();
  ASSERT_NE(observatory, nullptr);
  auto* physics = tree->service<eng::PhysicsWorld>();
  ASSERT_NE(physics, nullptr);
  for (const char* name : DECKS) {
    SCOPED_TRACE(name);
    eng::CollisionShape* shape = deck_shape(name);
    ASSERT_NE(shape, nullptr);
    std::array<eng::OverlapHit, 64> hits{};
    const std::size_t n = physics->overlap_shape(shape->shape(), shape->global_transform(), {}, hits);
    EXPECT_GT(n, 0u);  // at least itself
    for (std::size_t i = 0; i < n; ++i) {
      const bool joins = std::string(name) == "BoardwalkZip" && hits[i].body->name().starts_with("Boardwalk");
      EXPECT_FALSE(observatory->is_ancestor_of(hits[i].body) && !joins) << hits[i].body->path();
    }
  }
}

TEST_F(Vorn2World, NoTreeOnTheFootOrUnderTheMastAndNoLedgeDecorOnTheStation) {
  eng::Node* trees = world->_decor->get_node("Trees");
  ASSERT_NE(trees, nullptr);
  int kept = 0;
  for (const auto& child : trees->children())
    if (auto* t = dynamic_cast<eng::Node3D*>(child.get())) {
      ++kept;
      const Vector3 p = t->global_position();
      EXPECT_GE(hdist(p, Vorn2::CENTER), 38.5f);
      EXPECT_GE(hdist(p, v().mast_top), 9.5f);
    }
  EXPECT_GT(kept, 0);
  for (const auto& child : world->_decor->children()) {
    if (!child->name().starts_with("LedgeRock") && !child->name().starts_with("SnowDrip")) continue;
    const Vector3 p = static_cast<eng::Node3D*>(child.get())->global_position();
    EXPECT_FALSE(std::abs(p.y - v().p0.y) <= 2.5f && hdist(p, v().p0) < 3.6f) << child->name();
  }
}

// Nothing of the main world's decoration (trees, ledge rocks, snow drips, zone props) is drawn
// or collides inside the station, boardwalk and mast decks or the 2 m a climber stands in above
// them. Bounds are boxes in the deck's own frame, so a prop's box is a little generous.
TEST_F(Vorn2World, NoDecorationStandsInAnyZipDeck) {
  eng::Node3D* decor = world->_decor.get();
  ASSERT_NE(decor, nullptr);
  ASSERT_NE(decor->get_node("Trees"), nullptr);
  // A rock left on the station's planks on purpose, which the check must find.
  auto* planted = decor->make_child<eng::MeshInstance3D>("LedgeRockPlanted");
  planted->set_mesh(WorldKit::box(Vector3(0.5f)));
  planted->set_global_transform(eng::Transform3D(eng::Basis(), v().station_spawn));
  struct Item {
    std::string what;
    eng::AABB box;  // world bounds
  };
  std::vector<Item> items;
  for (auto* m : test::descendants_of<eng::MeshInstance3D>(decor))
    if (m->mesh()) items.push_back({m->path(), m->mesh()->aabb().transformed(m->global_transform())});
  for (auto* mm : test::descendants_of<eng::MultiMeshInstance3D>(decor)) {
    const auto& multi = mm->multimesh();
    if (!multi || !multi->mesh()) continue;
    for (int i = 0; i < multi->instance_count(); ++i)
      items.push_back({mm->path() + " #" + std::to_string(i),
                       multi->mesh()->aabb().transformed(mm->global_transform() * multi->instance_transform(i))});
  }
  for (auto* shape : test::descendants_of<eng::CollisionShape>(decor)) {
    const Vector3 h = shape->shape().kind == eng::Shape::Kind::BOX ? shape->shape().half_extents() : Vector3(0.0f);
    if (h == Vector3(0.0f)) continue;  // round shapes sit inside their drawn meshes
    items.push_back({shape->path(), eng::AABB(-h, h * 2.0f).transformed(shape->global_transform())});
  }
  ASSERT_GT(items.size(), 100u);

  auto* physics = tree->service<eng::PhysicsWorld>();
  ASSERT_NE(physics, nullptr);
  for (const char* name : DECKS) {
    SCOPED_TRACE(name);
    eng::CollisionShape* shape = deck_shape(name);
    ASSERT_NE(shape, nullptr);
    // Station and boardwalk are plank boxes, the mast's platform a round deck.
    const eng::Shape& deck = shape->shape();
    ASSERT_TRUE(deck.kind == eng::Shape::Kind::BOX || deck.kind == eng::Shape::Kind::CYLINDER);
    const Vector3 h = deck.kind == eng::Shape::Kind::BOX ? deck.half_extents()
                                                         : Vector3(deck.radius, deck.height * 0.5f, deck.radius);
    const eng::Transform3D frame = shape->global_transform();
    const eng::Transform3D to_deck = frame.inverse();
    // The deck's body and the room above its top.
    const eng::AABB room = eng::AABB::from_min_max(-h, Vector3(h.x, h.y + 2.0f, h.z));
    int crowded = 0;
    for (const Item& item : items) {
      const eng::AABB b = item.box.transformed(to_deck);
      const Vector3 lo = glm::max(b.position, room.position);
      const Vector3 hi = glm::min(b.end(), room.end());
      if (lo.x < hi.x && lo.y < hi.y && lo.z < hi.z) {
        ++crowded;
        if (item.what != planted->path()) ADD_FAILURE() << item.what << " reaches into the deck";
      }
    }
    EXPECT_EQ(crowded, std::string(name) == "ZipStation" ? 1 : 0);
    // And no body of the decoration collides with the deck's own box.
    std::array<eng::OverlapHit, 64> hits{};
    const std::size_t n = physics->overlap_shape(shape->shape(), frame, {}, hits);
    for (std::size_t i = 0; i < n; ++i) EXPECT_FALSE(decor->is_ancestor_of(hits[i].body)) << hits[i].body->path();
  }
  decor->remove_child(planted);
}

TEST_F(Vorn2World, SnowLumpsStandOnlyWhereNothingIsKeptClear) {
  auto* lumps = dynamic_cast<eng::MultiMeshInstance3D*>(v().root->find_descendant("SnowLumps"));
  ASSERT_NE(lumps, nullptr);
  const auto& mm = *lumps->multimesh();
  // Tiers 2 to 5 have 8 + 6 + 6 + 5 faces and two spots per face.
  EXPECT_GT(mm.instance_count(), 10);
  EXPECT_LT(mm.instance_count(), 50);
  for (int i = 0; i < mm.instance_count(); ++i) {
    const eng::Transform3D t = mm.instance_transform(i);
    // The lump's size is 1.6 r along its own x.
    const float r = glm::length(t.basis.x()) / 1.6f;
    EXPECT_FALSE(v().blocked(t.origin, 1.6f * r + 0.6f, 3.5f)) << i;
  }
}

TEST_F(Vorn2World, EveryBuildGivesTheSameNeedle) {
  eng::SceneTree other;
  auto* again = other.root()->make_child<LevelBuilder>();
  ASSERT_NE(again->vorn2, nullptr);
  EXPECT_EQ(WorldCensus::of(*again->vorn2->root), WorldCensus::of(*v().root));
  EXPECT_EQ(WorldCensus::of(*again->vorn2->body), WorldCensus::of(*v().body));
  EXPECT_VEC_NEAR(again->vorn2->mast_top, v().mast_top, 1e-5f);
  EXPECT_FLOAT_EQ(again->vorn2->summit_phi, v().summit_phi);
}

}  // namespace
}  // namespace tez
