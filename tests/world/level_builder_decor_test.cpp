// What the world builder puts down once the route stands: loose rocks on the ledges and snow
// drips under the upper caps, kept clear of the route's pieces, and one loot cache per row of
// the cache table beside the place its anchor names.
#include "world/level_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/gear_catalog.h"
#include "core/phys_layers.h"
#include "core/save_game.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/static_body.h"
#include "engine/render/mesh_instance_3d.h"
#include "tests/support/node_query.h"
#include "tests/support/physics_scene.h"
#include "world/loot_cache.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using eng::Vector3;
using Level = eng::Log::Level;

constexpr float kPi = std::numbers::pi_v<float>;
const Vector3 MC = LevelBuilder::MOUNTAIN_CENTER;

bool named(const eng::Node* n, std::string_view base) { return n->name().starts_with(base); }

// The decoration bodies of one kind under "Decor".
std::vector<eng::StaticBody*> bodies(const eng::Node* decor, std::string_view base) {
  std::vector<eng::StaticBody*> out;
  for (eng::StaticBody* b : test::children_of<eng::StaticBody>(decor))
    if (named(b, base)) out.push_back(b);
  return out;
}

const eng::Shape& shape_of(const eng::StaticBody* b) {
  return test::children_of<eng::CollisionShape>(b).at(0)->shape();
}

eng::MeshInstance3D* mesh_of(const eng::StaticBody* b) { return test::children_of<eng::MeshInstance3D>(b).at(0); }

float outline_of(const eng::MeshInstance3D* m) {
  const auto& pass = m->material()->next_pass;
  return pass ? pass->param_float("outline_width") : 0.0f;
}

// The radius of a sphere hull about its body's origin.
float hull_radius(const eng::Shape& s) {
  float r = 0.0f;
  for (const Vector3& p : s.points) r = std::max(r, glm::length(p));
  return r;
}

float horizontal(const Vector3& v) { return std::hypot(v.x, v.z); }

// Whether p, with that reach, stands in a keep-out of the route within dy of its height.
// The route's keep-outs as the ledge decoration saw them: without those that the biome
// decoration's adits, built later, add in front of their mouths.
std::vector<SpiralRoute::Keepout> route_keepouts(const LevelBuilder& world) {
  std::vector<Vector3> mouths;
  if (const eng::Node* decor = world.get_node("Decor/BiomeDecor"))
    for (const auto& c : decor->children())
      if (c->name().starts_with("Adit")) mouths.push_back(static_cast<const eng::Node3D*>(c.get())->global_position());
  std::vector<SpiralRoute::Keepout> out;
  for (const SpiralRoute::Keepout& k : world.spiral->keepouts) {
    bool at_adit = false;
    for (const Vector3& m : mouths) at_adit |= std::abs(k.point.y - m.y) < 0.01f && horizontal(k.point - m) < 2.5f;
    if (!at_adit) out.push_back(k);
  }
  return out;
}

bool in_keepout(const std::vector<SpiralRoute::Keepout>& keepouts, const Vector3& p, float reach, float dy) {
  for (const SpiralRoute::Keepout& k : keepouts)
    if (std::abs(k.point.y - p.y) <= dy && horizontal(k.point - p) < k.radius + reach) return true;
  return false;
}

// --- on the built world ------------------------------------------------------------------------

class DecorWorldTest : public ::testing::Test {
 protected:
  DecorWorldTest() {
    SaveGame::reset_for_tests();
    SaveGame::reset_memory();
    world = scene.root()->make_child<LevelBuilder>();
  }
  ~DecorWorldTest() override { SaveGame::reset_for_tests(); }
  test::PhysicsScene scene;
  LevelBuilder* world = nullptr;
};

TEST_F(DecorWorldTest, LedgeRocksLieAgainstTheNextTiersFootOrNearTheTopRimAndClearOfTheRoute) {
  const SpiralRoute& route = *world->spiral;
  const std::vector<eng::StaticBody*> rocks = bodies(world->_decor.get(), "LedgeRock");
  const std::vector<SpiralRoute::Keepout> keepouts = route_keepouts(*world);
  ASSERT_GT(rocks.size(), 40u);
  EXPECT_LE(rocks.size(), world->_ledge_rocks.size());
  int per_tier[LevelBuilder::TIER_COUNT] = {};
  for (eng::StaticBody* rock : rocks) {
    const Vector3 c = rock->global_position();
    const float s = hull_radius(shape_of(rock));
    // Its tier: the ledge it rests on lies 0.3 s under its centre.
    int tier = -1;
    for (int i = 0; i < LevelBuilder::TIER_COUNT; ++i)
      if (std::abs(route.top_y(i) + 0.3f * s - c.y) < 1e-3f) tier = i;
    ASSERT_GE(tier, 0) << "a rock at " << c.x << " " << c.y << " " << c.z << " on no ledge";
    ++per_tier[tier];
    const float a = std::atan2(c.x - MC.x, c.z - MC.z);
    const float r = horizontal(c - MC);
    const SpiralRoute::LedgeRadii ledge = route.ledge_radii(tier, a);
    EXPECT_GE(s, 0.3f - 1e-4f);
    if (tier < LevelBuilder::TIER_COUNT - 1) {
      EXPECT_LE(s, 0.32f * (ledge.outer - ledge.inner) + 1e-3f);
      EXPECT_NEAR(r - ledge.inner, 0.45f * s, 2e-3f) << "tier " << tier << ": against the next tier's foot";
    } else {
      EXPECT_NEAR(ledge.outer - r, 1.3f * s, 2e-3f) << "the top tier's rocks sit near its rim";
      EXPECT_LE(s, 0.32f * (ledge.outer - 4.2f) + 1e-3f);
    }
    if (tier == 0) {
      EXPECT_GE(std::abs(a), 0.55f - 1e-3f) << "tier 0 keeps its face to the start area free";
    } else if (tier == 1) {
      EXPECT_GE(std::abs(a), 0.38f - 1e-3f) << "tier 1 keeps its face to the start area free";
    }
    EXPECT_FALSE(in_keepout(keepouts, c, s + 0.4f, 4.0f)) << "tier " << tier << " at " << a;

    EXPECT_EQ(rock->collision_layer(), PhysLayers::ENVIRONMENT);
    EXPECT_EQ(shape_of(rock).kind, eng::Shape::Kind::CONVEX);
    eng::MeshInstance3D* m = mesh_of(rock);
    EXPECT_TRUE(m->is_static());
    EXPECT_EQ(outline_of(m), 0.0f);
  }
  // Rocks on every ledge below the top; the summit's keep-out of 4.6 m round the axis reaches
  // past every spot near the top tier's rim, so that ledge stays clear.
  for (int i = 0; i < LevelBuilder::TIER_COUNT - 1; ++i) EXPECT_GT(per_tier[i], 0) << "tier " << i;
  EXPECT_EQ(per_tier[LevelBuilder::TIER_COUNT - 1], 0);
}

TEST_F(DecorWorldTest, SnowDripsHangClearOfTheRouteAndTheirHullIsTheShapeDrawn) {
  const std::vector<eng::StaticBody*> drips = bodies(world->_decor.get(), "SnowDrip");
  const std::vector<SpiralRoute::Keepout> keepouts = route_keepouts(*world);
  // The route's segments and stations keep the drips off much of the faces they climb.
  ASSERT_GT(drips.size(), 12u);
  EXPECT_LE(drips.size(), world->_snow_drips.size());
  for (eng::StaticBody* drip : drips) {
    const Vector3 c = drip->global_position();
    const LevelBuilder::SnowDrip* record = nullptr;
    for (const LevelBuilder::SnowDrip& d : world->_snow_drips)
      if (glm::length(MC + d.pos - c) < 1e-3f) record = &d;
    ASSERT_NE(record, nullptr) << "a drip where none was recorded";
    const float r = record->size;
    EXPECT_FALSE(in_keepout(keepouts, c, 1.6f * r + 0.5f, 3.0f)) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(drip->collision_layer(), PhysLayers::ENVIRONMENT);
    eng::MeshInstance3D* m = mesh_of(drip);
    EXPECT_FALSE(m->cast_shadow());
    EXPECT_TRUE(m->is_static());
    EXPECT_EQ(outline_of(m), 0.0f);
    // Every corner of the drawn lobe is a point of the hull, and every hull point is drawn.
    const eng::Shape& hull = shape_of(drip);
    const eng::Transform3D drawn = m->transform();
    std::vector<Vector3> corners;
    for (const Vector3& v : m->mesh()->arrays().positions) corners.push_back(drawn.xform(v));
    auto near_any = [](const Vector3& p, const std::vector<Vector3>& in) {
      return std::any_of(in.begin(), in.end(), [&](const Vector3& q) { return glm::length(p - q) < 1e-4f; });
    };
    for (const Vector3& p : corners) ASSERT_TRUE(near_any(p, hull.points));
    for (const Vector3& p : hull.points) ASSERT_TRUE(near_any(p, corners));
    // A lobe long along its face, shallow out of it and squat: scaled first, then turned.
    const Vector3 out(std::sin(record->a), 0.0f, std::cos(record->a));
    float along_out = 0.0f, across = 0.0f, up = 0.0f;
    for (const Vector3& p : hull.points) {
      along_out = std::max(along_out, std::abs(glm::dot(p, out)));
      across = std::max(across, horizontal(p - glm::dot(p, out) * out));
      up = std::max(up, std::abs(p.y));
    }
    EXPECT_NEAR(up, 0.55f * r, 1e-3f);
    EXPECT_LE(along_out, 0.5f * r + 1e-3f);
    EXPECT_LE(across, 1.6f * r + 1e-3f);
    EXPECT_GT(across, 2.5f * along_out);
  }
}

TEST_F(DecorWorldTest, EveryCacheRowIsPlacedOrAccountedFor) {
  // Built again with the log captured: which rows the route cannot yet place, and why.
  eng::Log::Capture log;
  test::PhysicsScene own;
  auto* built = own.root()->make_child<LevelBuilder>();
  ASSERT_TRUE(built->_finds);
  EXPECT_EQ(built->_finds->name(), "Finds");
  EXPECT_GT(built->_finds->index_in_parent(), built->_mountain->index_in_parent());
  std::size_t next = 0;
  for (const GearCache& row : GearCatalog::CACHES) {
    auto* cache = dynamic_cast<LootCache*>(built->_finds->find_child(row.id));
    const std::string id(row.id);
    int warnings = 0;
    for (const auto& [level, line] : log.lines())
      if (level == Level::Warning && line.find("Тайник " + id + ":") != std::string::npos) ++warnings;
    if (cache) {
      EXPECT_EQ(warnings, 0) << id;
      EXPECT_EQ(cache->index_in_parent(), next++) << id << ": in table order";
      EXPECT_EQ(cache->cache_id, row.id);
      EXPECT_EQ(cache->item_id, row.item);
      EXPECT_EQ(cache->kind, row.kind);
      EXPECT_EQ(cache->where, row.where);
      EXPECT_EQ(cache->global_position(), cache->anchor) << id << " starts at its anchor";
      continue;
    }
    ASSERT_FALSE(row.anchor_is_position) << id << ": a point anchor always places";
    if (row.anchor_text.starts_with("camp:")) {
      EXPECT_EQ(built->spiral->camp_record(std::stoi(std::string(row.anchor_text.substr(5)))), nullptr) << id;
      EXPECT_EQ(warnings, 0) << id << ": a camp-less tier skips silently";
    } else {
      EXPECT_EQ(built->spiral->find_waypoint(row.anchor_text.substr(3)), nullptr) << id;
      EXPECT_EQ(warnings, 1) << id;
      EXPECT_TRUE(log.contains(Level::Warning, "Тайник " + id + ": нет точки маршрута «" +
                                                    std::string(row.anchor_text.substr(3)) + "»"));
    }
  }
  for (const char* id : {"g_tent", "g_mine", "g_boulder"}) EXPECT_NE(built->_finds->find_child(id), nullptr) << id;
}

TEST(DecorSaveTest, ACacheFoundInTheSaveShowsOpenFromTheStart) {
  SaveGame::reset_for_tests();
  SaveGame::reset_memory();
  SaveGame::mark_found("g_mine");
  test::PhysicsScene scene;
  auto* world = scene.root()->make_child<LevelBuilder>();
  auto* mine = dynamic_cast<LootCache*>(world->_finds->find_child("g_mine"));
  auto* tent = dynamic_cast<LootCache*>(world->_finds->find_child("g_tent"));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(tent, nullptr);
  EXPECT_TRUE(mine->is_open());
  EXPECT_FALSE(mine->marker()->is_visible());
  EXPECT_FALSE(tent->is_open());
  SaveGame::reset_for_tests();
}

// Where rocks, drips and caches end up, once the caches have settled.
std::vector<Vector3> spots(int ticks) {
  test::PhysicsScene scene;
  auto* world = scene.root()->make_child<LevelBuilder>();
  scene.ticks(ticks);
  std::vector<Vector3> out;
  for (const auto& c : world->_decor->children())
    if (named(c.get(), "LedgeRock") || named(c.get(), "SnowDrip"))
      out.push_back(static_cast<eng::Node3D*>(c.get())->global_position());
  for (LootCache* cache : test::children_of<LootCache>(world->_finds.get())) {
    EXPECT_TRUE(cache->placed);
    out.push_back(cache->global_position());
    out.push_back(cache->global_transform().basis.z());
  }
  return out;
}

TEST(DecorRepeatTest, TwoBuildsPutRocksDripsAndSettledCachesInTheSamePlaces) {
  SaveGame::reset_for_tests();
  const std::vector<Vector3> a = spots(3);
  const std::vector<Vector3> b = spots(3);
  EXPECT_GT(a.size(), 60u);
  EXPECT_EQ(a, b);
}

// --- on a route the test lays out ---------------------------------------------------------------

// A builder outside any tree with a two-tier mountain of its own: tier 0 of radius 10 and
// height 5, tier 1 (the top) of radius r1, eight sides, both unturned, so the middle of face 0
// looks along pi/8 and its ledge there is (10 - r1) cos(pi/8) wide.
struct Fixture {
  explicit Fixture(float r1) : lb("World") {
    lb._decor = eng::Handle<eng::Node3D>(lb.make_child<eng::Node3D>("Decor"));
    lb.spiral = std::make_unique<SpiralRoute>(lb);
    lb.spiral->use_mountain(MC,
                            {{10.0f, 5.0f, 8, eng::Color(0.6f, 0.5f, 0.4f), eng::Color(0.5f, 0.7f, 0.4f)},
                             {r1, 5.0f, 8, eng::Color(0.6f, 0.5f, 0.4f), eng::Color(0.5f, 0.7f, 0.4f)}},
                            {0.0f, 0.0f}, {0.0f, 5.0f});
  }
  std::vector<eng::StaticBody*> made(std::string_view base) const { return bodies(lb._decor.get(), base); }
  LevelBuilder lb;
};

constexpr float kFaceMiddle = kPi / 8.0f;
const float kCos8 = std::cos(kPi / 8.0f);

TEST(LedgeRockTest, ALedgeTooNarrowForARockGetsNoneAndAWideEnoughOneGetsOneCappedToItsWidth) {
  struct Case {
    const char* what;
    bool top;     // on the top tier (inner radius 4.2) or against tier 1's foot
    float width;  // of the ledge along the rock's direction
    float drawn;  // the size drawn for the rock
    float size;   // the rock's size on the ledge, 0 for none
  };
  const Case cases[] = {
      {"narrow ledge", false, 0.9f, 2.0f, 0.0f},
      {"just wide enough", false, 0.95f, 2.0f, 0.304f},
      {"wide ledge caps a big rock", false, 4.0f, 2.0f, 1.28f},
      {"wide ledge keeps a small rock", false, 4.0f, 1.0f, 1.0f},
      {"wide ledge, rock drawn too small", false, 4.0f, 0.29f, 0.0f},
      {"narrow top ledge", true, 0.9f, 2.0f, 0.0f},
      {"top ledge", true, 1.5f, 2.0f, 0.48f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float r1 = c.top ? (4.2f + c.width) / (0.94f * kCos8) : 10.0f - c.width / kCos8;
    Fixture f(r1);
    const int tier = c.top ? 1 : 0;
    const SpiralRoute::LedgeRadii ledge = f.lb.spiral->ledge_radii(tier, kFaceMiddle);
    ASSERT_NEAR(ledge.outer - (c.top ? 4.2f : ledge.inner), c.width, 1e-3f);
    f.lb._ledge_rocks = {{tier, kFaceMiddle, c.drawn, Vector3(10.0f, 30.0f, 0.0f), eng::Color(0.5f, 0.4f, 0.3f)}};
    f.lb._build_ledge_decor();
    const std::vector<eng::StaticBody*> rocks = f.made("LedgeRock");
    if (c.size == 0.0f) {
      EXPECT_TRUE(rocks.empty());
      continue;
    }
    ASSERT_EQ(rocks.size(), 1u);
    const eng::StaticBody* rock = rocks[0];
    const float s = hull_radius(shape_of(rock));
    EXPECT_NEAR(s, c.size, 1e-3f);
    const Vector3 at = rock->global_position();
    const float r = c.top ? ledge.outer - 1.3f * s : ledge.inner + 0.45f * s;
    const float y = f.lb.spiral->top_y(tier) + 0.3f * s;
    EXPECT_NEAR(glm::length(at - (MC + Vector3(r * std::sin(kFaceMiddle), y, r * std::cos(kFaceMiddle)))), 0.0f, 1e-3f);
    // Tilted 10 degrees, turned 30: its up axis leans away from vertical by the tilt.
    EXPECT_NEAR(std::acos(rock->global_transform().basis.y().y), 10.0f * kPi / 180.0f, 1e-3f);
  }
}

TEST(LedgeRockTest, AKeepOutNearTheRockOrTheDripLeavesItOutAndOneFarAboveDoesNot) {
  // The rock on a 4 m ledge: size 1.28 at 0.45 s from tier 1's foot; the drip under the top cap.
  const float r1 = 10.0f - 4.0f / kCos8;
  struct Case {
    const char* what;
    Vector3 offset;  // of the keep-out from the piece's centre
    float radius;
    bool rock_left, drip_left;
  };
  const Case cases[] = {
      {"no keep-out", Vector3(1000.0f, 0.0f, 0.0f), 1.0f, true, true},
      {"keep-out on it", Vector3(0.0f), 0.5f, false, false},
      {"keep-out beside, within both reaches", Vector3(0.0f, 0.0f, 2.5f), 1.0f, false, false},
      {"keep-out beside, within the drip's reach only", Vector3(0.0f, 0.0f, 2.9f), 1.0f, true, false},
      {"keep-out beside, out of reach", Vector3(0.0f, 0.0f, 6.0f), 1.0f, true, true},
      {"keep-out over the rock, beyond the drip's band", Vector3(0.0f, 3.5f, 0.0f), 1.0f, false, true},
      {"keep-out far above", Vector3(0.0f, 4.5f, 0.0f), 1.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(r1);
    f.lb._ledge_rocks = {{0, kFaceMiddle, 2.0f, Vector3(0.0f), eng::Color(0.5f, 0.4f, 0.3f)}};
    const float s = 1.28f;
    const float r = f.lb.spiral->ledge_radii(0, kFaceMiddle).inner + 0.45f * s;
    const Vector3 rock_at = MC + Vector3(r * std::sin(kFaceMiddle), 5.0f + 0.3f * s, r * std::cos(kFaceMiddle));
    // A drip of size 1 where the rock sits: it reaches 2.1 m within 3 m of its height, the
    // rock 1.68 m within 4 m.
    f.lb._snow_drips = {{1, kFaceMiddle, 1.0f, rock_at - MC, eng::Color(1.0f, 1.0f, 1.0f)}};
    f.lb.spiral->keepout(rock_at + c.offset, c.radius);
    f.lb._build_ledge_decor();
    EXPECT_EQ(f.made("LedgeRock").size(), c.rock_left ? 1u : 0u);
    EXPECT_EQ(f.made("SnowDrip").size(), c.drip_left ? 1u : 0u);
  }
}

// --- anchors -------------------------------------------------------------------------------------

TEST(CacheAnchorTest, EachAnchorFormGivesItsSpotOrASkip) {
  LevelBuilder lb("World");
  SpiralRoute route(lb);
  const Vector3 wp_pos(3.0f, 40.72f, -50.0f);
  route.waypoint("3.3 над водопадом", Vector3(0.0f), 0.0f);  // an earlier one of the same name
  route.waypoint("3.3 над водопадом", wp_pos, 0.5f * kPi);
  route.camp_info[3] = SpiralRoute::CampRecord{{}, Vector3(1.0f, 42.0f, -30.0f), Vector3(2.0f, 42.0f, -28.0f), "Лагерь"};

  struct Case {
    const char* anchor;  // nullptr: the point (1, 0, 2)
    std::optional<LevelBuilder::CacheSpot> spot;
    int warnings;
  };
  const Vector3 wp_floor = wp_pos - Vector3(0.0f, 0.72f, 0.0f);
  const Case cases[] = {
      {nullptr, LevelBuilder::CacheSpot{Vector3(1.0f, 0.0f, 2.0f), Vector3(0.0f, 0.0f, 20.0f), 0.0f, 2.4f}, 0},
      {"camp:3", LevelBuilder::CacheSpot{Vector3(1.0f, 42.0f, -30.0f), Vector3(2.0f, 42.0f, -28.0f), 0.0f, 1.6f}, 0},
      {"camp:4", std::nullopt, 0},
      {"camp:-1", std::nullopt, 0},
      // Yaw pi/2 looks along -x: the cache faces 3 m that way from the floor under the point.
      {"wp:3.3 над водопадом", LevelBuilder::CacheSpot{wp_floor, wp_floor + Vector3(-3.0f, 0.0f, 0.0f), 1.2f, 2.6f}, 0},
      {"wp:3.3 над водопадом ", std::nullopt, 1},
      {"wp:", std::nullopt, 1},
      {"camp:", std::nullopt, 1},
      {"camp:3x", std::nullopt, 1},
      {"camp: 3", std::nullopt, 1},
      {"camp:99999999999999999999", std::nullopt, 1},
      {"camp", std::nullopt, 1},
      {"wp", std::nullopt, 1},
      {"w", std::nullopt, 1},
      {"", std::nullopt, 1},
      {"3.3 над водопадом", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor ? c.anchor : "point");
    GearCache row{"x_test", "pack", "hat_frog", "где-то", c.anchor == nullptr, Vector3(1.0f, 0.0f, 2.0f),
                  c.anchor ? c.anchor : ""};
    eng::Log::Capture log;
    const std::optional<LevelBuilder::CacheSpot> got = LevelBuilder::_cache_spot(row, &route);
    ASSERT_EQ(got.has_value(), c.spot.has_value());
    if (got) {
      EXPECT_NEAR(glm::length(got->anchor - c.spot->anchor), 0.0f, 1e-4f);
      EXPECT_NEAR(glm::length(got->face_to - c.spot->face_to), 0.0f, 1e-4f);
      EXPECT_FLOAT_EQ(got->search_min, c.spot->search_min);
      EXPECT_FLOAT_EQ(got->search_max, c.spot->search_max);
    }
    ASSERT_EQ(static_cast<int>(log.lines().size()), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(log.lines()[0].first, Level::Warning);
      EXPECT_TRUE(log.lines()[0].second.starts_with("Тайник x_test: ")) << log.lines()[0].second;
    }
  }
  eng::Log::Capture log;
  GearCache missing{"l_fall3", "pack", "gloves_sticky", "", false, Vector3(0.0f), "wp:3.3 под водопадом"};
  EXPECT_FALSE(LevelBuilder::_cache_spot(missing, &route));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].second, "Тайник l_fall3: нет точки маршрута «3.3 под водопадом»");
}

TEST(CacheAnchorTest, AFullRoutePlacesAllSixteenAndOneMissingWaypointLeavesFifteen) {
  for (bool drop_one : {false, true}) {
    SCOPED_TRACE(drop_one ? "one waypoint missing" : "full route");
    LevelBuilder lb("World");
    lb.spiral = std::make_unique<SpiralRoute>(lb);
    SpiralRoute& route = *lb.spiral;
    float x = 0.0f;
    for (const GearCache& row : GearCatalog::CACHES) {
      x += 2.0f;
      if (row.anchor_text.starts_with("camp:"))
        route.camp_info[std::stoi(std::string(row.anchor_text.substr(5)))] =
            SpiralRoute::CampRecord{{}, Vector3(x, 50.0f, -40.0f), Vector3(x, 50.0f, -30.0f), "Лагерь"};
      else if (row.anchor_text.starts_with("wp:") && !(drop_one && row.id == "l_cabins"))
        route.waypoint(row.anchor_text.substr(3), Vector3(x, 60.72f, -40.0f), 0.0f);
    }
    eng::Log::Capture log;
    lb._build_caches();
    const std::vector<LootCache*> caches = test::children_of<LootCache>(lb._finds.get());
    ASSERT_EQ(caches.size(), drop_one ? 15u : 16u);
    std::size_t i = 0;
    for (const GearCache& row : GearCatalog::CACHES) {
      if (drop_one && row.id == "l_cabins") continue;
      EXPECT_EQ(caches[i++]->cache_id, row.id) << "in table order";
    }
    if (drop_one) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].second, "Тайник l_cabins: нет точки маршрута «4.6 верх кабин»");
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

}  // namespace
}  // namespace tez
