// Headless pictures of the built world: from the base camp toward the mountain, and from 150 m
// out and 60 m up. Checked for sky above, warm rock on the lower tiers and cold blue rock and
// snow near the top, the grass and the stream in front, and the clouds around the mountain.
// Then a high ledge seen from above its rim, with loose rocks against the next tier's foot and
// snow drips hanging over the rim, and the cache behind the base camp settled on the grass.
#include "world/level_builder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body.h"
#include "engine/render/camera_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/world_picture.h"
#include "world/biome_director.h"
#include "tests/support/image_count.h"
#include "tests/support/node_query.h"
#include "world/loot_cache.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 640;
constexpr int H = 360;
const Vector3 MC = LevelBuilder::MOUNTAIN_CENTER;

bool sky(const Color& c) { return c.b > c.r + 0.1f && c.b > 0.6f; }
bool warm_rock(const Color& c) { return c.r > c.b + 0.08f && c.r > c.g; }
bool cold(const Color& c) { return c.b > c.r + 0.06f && c.b > 0.55f; }
bool grass(const Color& c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; }
bool water(const Color& c) { return c.b > c.r + 0.15f && c.g > c.r; }
bool white(const Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
// Tier 6's rock in the light of the heights, its snow in shade, the caches' wood and sparkles.
bool blue_rock(const Color& c) { return c.r < 0.45f && c.b > c.r + 0.3f; }
bool snow(const Color& c) { return c.r > 0.55f && c.g > 0.72f && c.b > 0.85f; }
bool wood(const Color& c) { return c.r > 0.3f && c.r > c.g * 1.2f && c.g > c.b * 1.15f; }
bool glow(const Color& c) { return c.r > 0.85f && c.g > 0.75f && c.b < c.r; }

class LevelBuilderRenderTest : public test::WorldPicture {
 protected:
  LevelBuilderRenderTest() : test::WorldPicture(W, H, 60.0f, 2) {}
};

TEST_F(LevelBuilderRenderTest, FromTheBaseCampTheMountainRisesBehindTheStream) {
  // The cloud sea's puffs drift round the mountain's middle wherever the draws before them
  // put them; the sky beside the mountain is checked without them.
  world->get_node_as<eng::Node3D>("Decor/BiomeDecor/CloudSea")->set_visible(false);
  const eng::Image img = look(Vector3(0.0f, 2.3f, 24.0f), Vector3(0.0f, 14.0f, -62.0f), "world_base_camp.png");
  EXPECT_GT(test::share_around(img, Vector2(W - 40, 80), 20, sky), 0.9) << "sky right of the mountain";
  // Tier 0's front face left and right of the start area's stations, and tier 1 above it.
  for (float x : {-20.0f, 20.0f})
    EXPECT_GT(test::share_around(img, pixel(Vector3(x, 6.0f, world->cliff_z)), 8, warm_rock), 0.8) << "tier 0 at x " << x;
  EXPECT_GT(test::share_around(img, pixel(LevelBuilder::_f1(0.0f, 19.0f)), 8, warm_rock), 0.8) << "tier 1";
  EXPECT_GT(test::share_around(img, pixel(Vector3(-6.0f, 0.0f, 14.0f)), 6, grass), 0.8) << "grass in front";
  // The stream shows between the stations, props and bank stones along its line.
  int water_seen = 0;
  for (float x = -30.0f; x <= 30.0f; x += 2.0f)
    if (test::share_around(img, pixel(Vector3(x, 0.07f, 1.6f)), 2, water) > 0.8) ++water_seen;
  EXPECT_GE(water_seen, 2) << "the stream";
}

TEST_F(LevelBuilderRenderTest, From150MetresOutTheTiersRunFromWarmRockToSnowAmongClouds) {
  // At 60 m the eye sits in the cloud sea's band: the height-zone director would thicken the
  // fog there and the sea's puffs would stand in front. This picture is of the tiers and the
  // builder's own clouds, so both stay out of it.
  world->biome->set_process(false);
  world->get_node_as<eng::Node3D>("Decor/BiomeDecor/CloudSea")->set_visible(false);
  const Vector3 eye(0.0f, 60.0f, -62.0f + 150.0f);
  const eng::Image img = look(eye, Vector3(0.0f, 78.0f, -62.0f), "world_far.png");
  const Vector3 c = LevelBuilder::MOUNTAIN_CENTER;
  // Toward the camera, on the middle of the face of tiers 2 and 7 whose normal looks most at it.
  auto toward = [&](int tier, float up) {
    const float r = LevelBuilder::TIERS[static_cast<std::size_t>(tier)].radius * 0.8f;
    return c + Vector3(0.0f, world->tier_base[tier] + up, r);
  };
  EXPECT_GT(test::share_around(img, pixel(toward(2, 8.0f)), 6, warm_rock), 0.7) << "tier 2";
  EXPECT_GT(test::share_around(img, pixel(toward(6, 12.0f)), 4, cold), 0.7) << "tier 6";
  EXPECT_GT(test::share_around(img, pixel(c + Vector3(0.0f, 175.0f, 0.0f)), 6, sky), 0.9) << "sky over the summit";
  // Clouds: most puffs in view beside the mountain show white (the rest are far in the haze or
  // turn their shaded side this way).
  auto* puffs = world->get_node_as<eng::MultiMeshInstance3D>("Decor/Clouds/Puffs");
  ASSERT_NE(puffs, nullptr);
  const eng::Transform3D ring = puffs->global_transform();
  const Vector3 forward = -camera->global_transform().basis.z();
  int in_view = 0, seen = 0;
  for (int i = 0; i < puffs->multimesh()->instance_count(); ++i) {
    const Vector3 at = ring.xform(puffs->multimesh()->instance_transform(i).origin);
    const Vector2 p = pixel(at);
    if (glm::dot(at - eye, forward) < 0.0f || p.x < 10 || p.y < 10 || p.x > W - 10 || p.y > H - 10) continue;
    if (std::abs(p.x - W / 2) < 120) continue;  // the mountain may stand in front
    ++in_view;
    if (test::share_around(img, p, 1, white) > 0.5) ++seen;
  }
  EXPECT_GE(in_view, 3);
  // Where the clouds float follows every earlier draw of the main stream, the start area's
  // included: the share of them that turns its lit side this way varies with the draw.
  EXPECT_GE(seen * 5, in_view * 2) << seen << " of " << in_view;
}

TEST_F(LevelBuilderRenderTest, AHighLedgeShowsItsRocksAgainstTheNextTierAndDripsOverItsRim) {
  // Tier 6's first rock, and the drip of the face it stands on.
  const int tier = 6;
  const float top = world->spiral->top_y(tier);
  eng::StaticBody* rock = nullptr;
  for (eng::StaticBody* b : test::children_of<eng::StaticBody>(world->_decor.get()))
    if (b->name().starts_with("LedgeRock") && std::abs(b->global_position().y - top) < 1.0f) {
      rock = b;
      break;
    }
  ASSERT_NE(rock, nullptr);
  const Vector3 rp = rock->global_position() - MC;
  const float a = std::atan2(rp.x, rp.z);
  const float face = float(eng::kTau) / float(LevelBuilder::TIERS[tier].sides);
  eng::StaticBody* drip = nullptr;
  for (eng::StaticBody* b : test::children_of<eng::StaticBody>(world->_decor.get())) {
    if (!b->name().starts_with("SnowDrip") || std::abs(b->global_position().y - (top - 0.45f)) > 1e-3f) continue;
    const Vector3 d = b->global_position() - MC;
    if (std::abs(eng::wrap_angle(std::atan2(d.x, d.z) - a)) < 0.5f * face + 1e-3f) drip = b;
  }
  ASSERT_NE(drip, nullptr) << "the rock's face keeps its drip";

  // From 9 m out beyond the rim and 7 m above the ledge, looking in at the rock.
  const Vector3 out(std::sin(a), 0.0f, std::cos(a));
  const Vector3 eye = MC + out * (world->spiral->ledge_radii(tier, a).outer + 9.0f) + Vector3(0.0f, top + 7.0f, 0.0f);
  const eng::Image img = look(eye, rock->global_position(), "world_ledge_decor.png");
  EXPECT_GT(around(img, rock->global_position(), 6, blue_rock), 100) << "the rock";
  EXPECT_GT(around(img, rock->global_position() + out * 2.0f, 4, snow), 60) << "the ledge's snow in front of it";
  // Under the cap the face shows blue, except where a drip hangs down over it.
  const Vector3 dp = drip->global_position();
  float low = 0.0f;
  for (const Vector3& p : test::children_of<eng::CollisionShape>(drip).at(0)->shape().points) low = std::min(low, p.y);
  EXPECT_GT(around(img, dp + Vector3(0.0f, 0.7f * low, 0.0f), 4, snow), 60) << "the drip over the face";
  const Vector3 d = dp - MC;
  const Vector3 along = SpiralRoute::tangent(std::atan2(d.x, d.z)) * 4.6f;
  const Vector3 side = glm::length(pixel(dp + along) - Vector2(W / 2, H / 2)) <
                               glm::length(pixel(dp - along) - Vector2(W / 2, H / 2))
                           ? dp + along
                           : dp - along;
  EXPECT_GT(around(img, side + Vector3(0.0f, 0.7f * low, 0.0f), 4, blue_rock), 60) << "the bare face beside the drip";
}

TEST_F(LevelBuilderRenderTest, TheCacheBehindTheBaseCampSettlesOnTheGrassFacingTheCamp) {
  auto* cache = dynamic_cast<LootCache*>(world->_finds->find_child("g_tent"));
  ASSERT_NE(cache, nullptr);
  const Vector3 anchor(10.4f, 0.0f, 22.6f);
  const Vector3 to_camp = glm::normalize(LevelBuilder::CACHE_FACE_TO - anchor);
  for (int i = 0; i < 3; ++i) tree.tick();
  const eng::Image img = look(anchor + to_camp * 3.0f + Vector3(0.0f, 1.4f, 0.0f), anchor + Vector3(0.0f, 0.3f, 0.0f),
                              "world_cache_tent.png");
  ASSERT_TRUE(cache->placed);
  EXPECT_NEAR(cache->global_position().y, 0.0f, 0.03f) << "on the ground";
  EXPECT_LT(glm::length(cache->global_position() - anchor), 2.45f);
  EXPECT_GT(glm::dot(cache->global_transform().basis.z(), to_camp), 0.95f) << "its front looks at the camp";
  EXPECT_GT(around(img, cache->global_position() + Vector3(0.0f, 0.25f, 0.0f), 30, wood), 800) << "the chest";
  EXPECT_GT(around(img, cache->global_position() + Vector3(0.0f, 0.6f, 0.0f), 60, glow), 5) << "its sparkles";
}

}  // namespace
}  // namespace tez
