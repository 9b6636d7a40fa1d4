// The biome decoration of the built world: its free-space test, props that keep clear of the
// start area's side, the route's keep-outs and each other, the capped lights, the adits' numbers,
// the rim icicles and the cloud sea, the draw budget, and the same props in every build.
#include "world/biome_decor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/static_body.h"
#include "engine/physics/trigger_volume.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "tests/support/node_query.h"
#include "tests/support/physics_scene.h"
#include "world/cloud_sea.h"
#include "world/level_builder.h"
#include "world/mech/icicle.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Vector3;

constexpr float kTierTop0 = 12.0f;

class BiomeDecorTest : public ::testing::Test {
 protected:
  BiomeDecorTest() { world = scene.root()->make_child<LevelBuilder>(); }
  eng::Node3D* decor_root() const { return world->get_node_as<eng::Node3D>("Decor/BiomeDecor"); }
  // The props under the decoration's root by node name (siblings of one name are numbered
  // from the second on: "Pine", "Pine2", ...).
  std::vector<eng::StaticBody*> props(const std::string& name) const {
    std::vector<eng::StaticBody*> out;
    for (auto* b : test::children_of<eng::StaticBody>(decor_root())) {
      const std::string& n = b->name();
      if (n.starts_with(name) && n.find_first_not_of("0123456789", name.size()) == std::string::npos) out.push_back(b);
    }
    return out;
  }
  // The height of the highest ledge at or below y.
  float ledge_below(float y) const {
    float top = 0.0f;
    for (int t = 0; t < LevelBuilder::TIER_COUNT; ++t)
      if (world->spiral->top_y(t) <= y + 0.01f) top = world->spiral->top_y(t);
    return top;
  }
  test::PhysicsScene scene;
  LevelBuilder* world = nullptr;
};

// A prop kind: its node name, its count's key and the most that its tries allow.
struct Kind {
  const char* node;
  const char* key;
  int most;
};
constexpr Kind KINDS[] = {
    {"Barrel", "barrel", 18}, {"OrePile", "ore", 15}, {"LampPost", "lamp", 9}, {"SnowDrift", "drift", 16},
};

TEST_F(BiomeDecorTest, EveryPassPlacesWhatItCountsUpToItsTriesOnItsOwnTiers) {
  ASSERT_NE(decor_root(), nullptr);
  const std::map<std::string, int>& placed = world->decor_stats;
  for (const Kind& k : KINDS) {
    ASSERT_TRUE(placed.count(k.key)) << k.key;
    EXPECT_EQ(static_cast<int>(props(k.node).size()), placed.at(k.key)) << k.node;
    EXPECT_GT(placed.at(k.key), 0) << k.key;
    EXPECT_LE(placed.at(k.key), k.most) << k.key;
  }
  // Pines: the foot's and the snowy ones share the node name; crystals and ice spikes too.
  const int pines = static_cast<int>(props("Pine").size());
  EXPECT_EQ(pines, placed.at("pine") + placed.at("snow_pine"));
  EXPECT_LE(placed.at("pine"), 10 + 12 + 14);
  EXPECT_LE(placed.at("snow_pine"), 18);
  EXPECT_EQ(static_cast<int>(props("IceCrystal").size()), placed.at("crystal") + placed.at("ice_spike"));
  EXPECT_LE(placed.at("bush"), 36);
  EXPECT_LE(placed.at("adit"), 6);
  EXPECT_LE(placed.at("wall_pipe"), 6);
  EXPECT_EQ(static_cast<int>(props("WallPipe").size()), placed.at("wall_pipe"));
  // Tiers by zone: the foot's on 0-2, the mine's on 3-5, the snow's on 6-7.
  struct Band {
    const char* node;
    int lo, hi;
  };
  const Band bands[] = {{"Barrel", 3, 5}, {"OrePile", 3, 5}, {"LampPost", 3, 5}, {"SnowDrift", 6, 7},
                        {"IceCrystal", 6, 7}};
  for (const Band& b : bands)
    for (eng::StaticBody* p : props(b.node)) {
      const float ledge = ledge_below(p->global_position().y);
      EXPECT_GE(ledge, world->spiral->top_y(b.lo)) << b.node << " at " << p->global_position().y;
      EXPECT_LE(ledge, world->spiral->top_y(b.hi)) << b.node << " at " << p->global_position().y;
    }
}

TEST_F(BiomeDecorTest, NoPropOfTheFirstTwoTiersStandsOnTheStartAreasSide) {
  int checked = 0;
  auto off_front = [](const Vector3& p) {
    const Vector3 d = p - LevelBuilder::MOUNTAIN_CENTER;
    return std::abs(std::atan2(d.x, d.z));
  };
  for (eng::StaticBody* pine : props("Pine")) {
    const float y = pine->global_position().y;
    if (y > 26.0f + 1.0f + 0.81f) continue;  // the body's origin is s up, s at most 0.8
    ++checked;
    EXPECT_GE(off_front(pine->global_position()), BiomeDecor::FRONT_CLEAR) << "pine at " << y;
  }
  // Bushes are drawn only: their balls sit 0.3 s above the ledges of tiers 0 and 1.
  auto* balls = decor_root()->get_node_as<eng::MultiMeshInstance3D>("Balls");
  ASSERT_NE(balls, nullptr);
  for (int i = 0; i < balls->multimesh()->instance_count(); ++i) {
    const Vector3 at = balls->multimesh()->instance_transform(i).origin;
    const bool low_ledge = (at.y > kTierTop0 && at.y < kTierTop0 + 0.2f) || (at.y > 26.0f && at.y < 26.2f);
    if (!low_ledge) continue;
    ++checked;
    EXPECT_GE(off_front(at), BiomeDecor::FRONT_CLEAR) << "bush at " << at.y;
  }
  EXPECT_GT(checked, 20);
}

TEST_F(BiomeDecorTest, PropsKeepOutOfTheRoutesCirclesAndTheirColumnsTouchNoHoldMechanismOrTrigger) {
  // Each kind with the radius its spot was tested with.
  struct Tested {
    const char* node;
    float radius;
  };
  const Tested tested[] = {{"Barrel", 0.4f}, {"OrePile", 0.55f}, {"LampPost", 0.3f}, {"SnowDrift", 0.6f}};
  int checked = 0;
  for (const Tested& t : tested)
    for (eng::StaticBody* p : props(t.node)) {
      Vector3 ledge = p->global_position();
      ledge.y = ledge_below(ledge.y);
      EXPECT_FALSE(world->_blocked(ledge, t.radius + 0.3f, 4.0f)) << t.node << " at " << ledge.x << ", " << ledge.z;
      ++checked;
    }
  EXPECT_GT(checked, 20);
  // No prop body overlaps a hold, a mechanism or a trigger volume.
  eng::QueryParams params;
  params.mask = PhysLayers::HOLDS | PhysLayers::MECHANISMS | PhysLayers::TRIGGERS;
  params.include_triggers = true;
  std::array<eng::OverlapHit, 4> hits;
  for (auto* body : test::children_of<eng::StaticBody>(decor_root())) {
    EXPECT_EQ(scene.world->overlap_sphere(body->global_position(), 0.3f, params, hits), 0u) << body->name();
  }
}

TEST_F(BiomeDecorTest, TheFreeSpaceTestSeesKeepOutsBodiesAndTriggersButNotTheTiers) {
  BiomeDecor decor(*world);
  SpiralRoute& sp = *world->spiral;
  // A bare spot on tier 3's ledge, well inside it.
  Vector3 p;
  bool found = false;
  for (int i = 0; i < 64 && !found; ++i) {
    const float phi = 0.1f * static_cast<float>(i);
    const SpiralRoute::LedgeRadii lr = sp.ledge_radii(3, phi);
    p = sp.ledge_point(3, phi, 0.5f * (lr.inner + lr.outer));
    found = decor.is_free(p, 0.5f, 2.0f);
  }
  ASSERT_TRUE(found) << "a free spot to start from";
  eng::Node3D* parent = scene.root()->make_child<eng::Node3D>("Fixtures");
  struct Case {
    const char* what;
    std::function<void()> add;
    bool free;
  };
  const Vector3 up(0.0f, 1.0f, 0.0f);
  std::vector<eng::Node*> made;
  const Case cases[] = {
      {"a rock 1.5 m above", [&] { made.push_back(WorldKit::solid_box(parent, Vector3(0.3f), WorldKit::xf(p + up * 1.5f), {})); },
       false},
      {"a rock named like a tier",
       [&] {
         auto* b = WorldKit::solid_box(parent, Vector3(0.3f), WorldKit::xf(p + up * 1.5f), {});
         b->set_name("TierRock");
         made.push_back(b);
       },
       true},
      {"a trigger volume",
       [&] {
         auto* v = parent->make_child<eng::TriggerVolume>("Zone");
         v->set_collision_layer(PhysLayers::TRIGGERS);
         v->set_position(p + up * 0.5f);
         v->make_child<eng::CollisionShape>("CollisionShape", eng::Shape::box(Vector3(0.5f)));
         made.push_back(v);
       },
       false},
      {"a rock 2.5 m above, over a short column", [&] {
         made.push_back(WorldKit::solid_box(parent, Vector3(0.3f), WorldKit::xf(p + up * 2.9f), {}));
       }, true},
      {"a keep-out 1 m away", [&] { sp.keepout(p + Vector3(1.0f, 0.0f, 0.0f), 0.4f); }, false},
      {"a keep-out 1 m away but 5 m higher", [&] { sp.keepout(p + Vector3(1.0f, 5.0f, 0.0f), 0.4f); }, true},
  };
  for (const Case& c : cases) {
    c.add();
    EXPECT_EQ(decor.is_free(p, 0.5f, 2.0f), c.free) << c.what;
    for (eng::Node* n : made) parent->remove_child(n);
    made.clear();
    if (!sp.keepouts.empty() && std::abs(sp.keepouts.back().point.x - p.x - 1.0f) < 1e-4f) sp.keepouts.pop_back();
  }
}

TEST_F(BiomeDecorTest, AtMostNineLightsAndTheAditsAndLampsBeyondThemHaveNone) {
  const auto lights = test::descendants_of<eng::OmniLight3D>(decor_root());
  const int adits = world->decor_stats.at("adit");
  const int lamps = world->decor_stats.at("lamp");
  EXPECT_EQ(static_cast<int>(lights.size()), std::min(BiomeDecor::MAX_LIGHTS, adits + lamps));
  EXPECT_GT(adits + lamps, BiomeDecor::MAX_LIGHTS) << "enough lamp places that the cap bites";
}

// The adits under a root: their numbers by tier, read from the group names.
std::map<int, std::vector<int>> adit_numbers(const eng::Node* root) {
  std::map<int, std::vector<int>> out;
  for (const auto& c : root->children()) {
    int n = 0;
    if (std::sscanf(c->name().c_str(), "Adit%d", &n) == 1) out[n / 10].push_back(n % 10);
  }
  return out;
}

TEST_F(BiomeDecorTest, AditsAreNumberedByTierInOrderEvenWhenTheirFirstAnglesFail) {
  const auto first = adit_numbers(decor_root());
  int total = 0;
  for (const auto& [tier, numbers] : first) {
    EXPECT_GE(tier, 3);
    EXPECT_LE(tier, 5);
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1) << "tier " << tier;
    total += static_cast<int>(numbers.size());
  }
  EXPECT_EQ(total, world->decor_stats.at("adit"));
  EXPECT_GE(total, 4);
  // A second pass over the same world finds the first pass's adits and props in the way, so
  // many of its angles fail: the numbers still start at the tier's first.
  BiomeDecor again(*world);
  again.build();
  const auto second = adit_numbers(again.root);
  for (const auto& [tier, numbers] : second)
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1) << "tier " << tier;
  // Each adit closes its mouth, carries its cart and keeps later props off its ledge.
  for (const auto& c : decor_root()->children()) {
    if (!c->name().starts_with("Adit")) continue;
    EXPECT_NE(c->get_node("MineCart"), nullptr) << c->name();
    EXPECT_GE(test::children_of<eng::StaticBody>(c.get()).size(), 2u) << "the barred mouth and the cart";
  }
}

TEST_F(BiomeDecorTest, RimIciclesHangRoundTheSummitWhereNoSnowDripFillsTheirPlace) {
  // The summit's keep-out clears the snow drips off the top tier's faces and the icicles hang
  // there: counted and registered. Of the two places on each of the eight faces, the summit's
  // platform, mast and arrival, the stations on the ledge below and the segments up the top
  // tier take all but a few.
  const auto icicles = test::children_of<Icicle>(decor_root());
  EXPECT_EQ(static_cast<int>(icicles.size()), world->decor_stats.at("rim_icicle"));
  EXPECT_EQ(world->spiral->mechs_of("icicle_rim").size(), icicles.size());
  EXPECT_GE(icicles.size(), 2u);
  EXPECT_LE(icicles.size(), 16u);
  for (Icicle* i : icicles) {
    const Vector3 root = i->global_position();
    EXPECT_NEAR(root.y, world->spiral->top_y(8) - 0.02f, 1e-3f);
    EXPECT_GE(i->length, 1.8f);
    EXPECT_LT(i->length, 2.6f);
    EXPECT_NEAR(i->global_transform().basis.y().y, 1.0f, 1e-5f) << "hung upright from the rim";
    const SpiralRoute::LedgeRadii lr = world->spiral->ledge_radii(8, std::atan2(root.x - LevelBuilder::MOUNTAIN_CENTER.x,
                                                                                root.z - LevelBuilder::MOUNTAIN_CENTER.z));
    const float r = std::hypot(root.x - LevelBuilder::MOUNTAIN_CENTER.x, root.z - LevelBuilder::MOUNTAIN_CENTER.z);
    EXPECT_GT(r, lr.outer - 0.05f) << "just outside the rim";
    EXPECT_LT(r, lr.outer + 0.45f);
  }
}

TEST_F(BiomeDecorTest, TheCloudSeaTurnsSlowlyWithOneSharedMaterialInOneDraw) {
  auto* sea = decor_root()->get_node_as<CloudSea>("CloudSea");
  ASSERT_NE(sea, nullptr);
  EXPECT_FLOAT_EQ(sea->speed_deg, 0.35f);
  EXPECT_EQ(sea->global_position(), LevelBuilder::MOUNTAIN_CENTER);
  ASSERT_NE(sea->mat, nullptr);
  EXPECT_FLOAT_EQ(sea->mat->param_color("albedo").a, 0.62f);
  EXPECT_EQ(sea->mat->blend, eng::Material::Blend::ALPHA);
  EXPECT_EQ(sea->mat->cull, eng::Material::Cull::BACK);
  EXPECT_GT(sea->mat->param_float("emission_energy"), 0.0f);
  const auto puffs = test::descendants_of<eng::MultiMeshInstance3D>(sea);
  ASSERT_EQ(puffs.size(), 1u) << "one draw for the whole sea";
  EXPECT_EQ(puffs[0]->material(), sea->mat);
  const int n = puffs[0]->multimesh()->instance_count();
  EXPECT_EQ(n, world->decor_stats.at("cloud_puffs"));
  EXPECT_GE(n, 46 * 3);
  EXPECT_LE(n, 46 * 5);
  for (int i = 0; i < n; ++i) {
    const Vector3 at = puffs[0]->multimesh()->instance_transform(i).origin;
    EXPECT_GT(at.y, 52.0f - 1.01f);
    EXPECT_LT(at.y, 68.0f + 1.01f);
    EXPECT_LT(std::hypot(at.x, at.z), 125.0f + 2.5f * 1.1f * 8.5f);
  }
}

TEST_F(BiomeDecorTest, ThePropsAreDrawnAsAFewMultimeshesWithCollisionPerProp) {
  const auto batches = test::children_of<eng::MultiMeshInstance3D>(decor_root());
  EXPECT_LE(batches.size(), 9u);
  int instances = 0;
  for (auto* b : batches) instances += b->multimesh()->instance_count();
  EXPECT_GT(instances, 500) << "pines, bushes, barrels, adits, drifts and crystals are instances";
  // No mesh of its own anywhere but on the icicles, which fall and grow back.
  std::function<void(const eng::Node&)> check = [&](const eng::Node& node) {
    if (dynamic_cast<const Icicle*>(&node)) return;
    EXPECT_EQ(dynamic_cast<const eng::MeshInstance3D*>(&node), nullptr) << node.path();
    for (const auto& c : node.children()) check(*c);
  };
  check(*decor_root());
  // Every solid prop keeps a body of its own.
  const int bodies = static_cast<int>(test::children_of<eng::StaticBody>(decor_root()).size());
  const std::map<std::string, int>& n = world->decor_stats;
  EXPECT_EQ(bodies, n.at("pine") + n.at("snow_pine") + n.at("barrel") + n.at("ore") + n.at("lamp") + n.at("drift") +
                        n.at("crystal") + n.at("ice_spike") + n.at("wall_pipe"));
}

// Every prop's name and place, and every instance's transform, in build order.
std::vector<std::string> layout(const eng::Node3D* root) {
  std::vector<std::string> out;
  for (const auto& c : root->children()) {
    if (auto* n = dynamic_cast<const eng::Node3D*>(c.get())) {
      const Vector3 p = n->global_position();
      char line[160];
      std::snprintf(line, sizeof line, "%s %.5f %.5f %.5f", n->name().c_str(), p.x, p.y, p.z);
      out.emplace_back(line);
    }
    if (auto* mm = dynamic_cast<const eng::MultiMeshInstance3D*>(c.get()))
      for (int i = 0; i < mm->multimesh()->instance_count(); ++i) {
        const eng::Transform3D t = mm->multimesh()->instance_transform(i);
        char line[200];
        std::snprintf(line, sizeof line, "%s#%d %.5f %.5f %.5f %.5f %.5f", mm->name().c_str(), i, t.origin.x,
                      t.origin.y, t.origin.z, t.basis.x().x, t.basis.y().y);
        out.emplace_back(line);
      }
  }
  return out;
}

TEST(BiomeDecorBuildsTest, TwoBuildsPlaceTheSamePropsAndCounts) {
  std::map<std::string, int> counts[2];
  std::vector<std::string> places[2];
  for (int i = 0; i < 2; ++i) {
    test::PhysicsScene scene;
    auto* world = scene.root()->make_child<LevelBuilder>();
    counts[i] = world->decor_stats;
    places[i] = layout(world->get_node_as<eng::Node3D>("Decor/BiomeDecor"));
  }
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_GT(places[0].size(), 100u);
  EXPECT_EQ(places[0], places[1]);
}

}  // namespace
}  // namespace tez
