// Headless pictures of the height zones: at seven heights from the foot to the summit, toward
// the mountain and outward, with the director blending the sky for the camera; and close-ups of
// an adit and a lamp post of the mining belt, a snowy ledge with its crystals, and the
// summit's rim icicles.
#include "world/biome_decor.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/format.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body.h"
#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "tests/support/image_count.h"
#include "tests/support/node_query.h"
#include "tests/support/world_picture.h"
#include "world/biome_director.h"
#include "world/level_builder.h"
#include "world/mech/icicle.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 480;
constexpr int H = 270;
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);

bool sky(const Color& c) { return c.b > c.r + 0.05f && c.b > 0.5f; }
bool white(const Color& c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; }
bool glowing(const Color& c) { return c.r > 0.85f && c.g > 0.55f && c.b < c.g; }
bool icy(const Color& c) { return c.b > 0.75f && c.b > c.r + 0.08f; }
// The snowy pines' blue-green needles, darker than the pale ice and rock.
bool teal(const Color& c) { return c.g > c.r + 0.12f && c.b > c.r + 0.1f && c.b < 0.75f; }

int count_all(const eng::Image& img, bool (*pred)(const Color&)) {
  return test::count_in(img, W / 2, H / 2, W / 2, H / 2, pred);
}

class BiomeRenderTest : public test::WorldPicture {
 protected:
  BiomeRenderTest() : test::WorldPicture(W, H, 65.0f, 3) {}
  eng::Node3D* decor() const { return world->get_node_as<eng::Node3D>("Decor/BiomeDecor"); }
  // The first prop of that name standing below that height.
  eng::StaticBody* prop(std::string_view name, float below) const {
    for (auto* b : test::children_of<eng::StaticBody>(decor()))
      if (b->name().starts_with(name) && b->global_position().y < below) return b;
    return nullptr;
  }
  // The level direction away from the mountain's axis at p.
  static Vector3 outward(const Vector3& p) {
    Vector3 out = p - LevelBuilder::MOUNTAIN_CENTER;
    out.y = 0.0f;
    return glm::normalize(out);
  }
};

TEST_F(BiomeRenderTest, FromTheFootToTheSummitTheSkyAndTheLedgesChangeWithTheZone) {
  const SpiralRoute& sp = *world->spiral;
  const Vector3 c = LevelBuilder::MOUNTAIN_CENTER;
  const float heights[] = {5.0f, 45.0f, 60.0f, 90.0f, 120.0f, 150.0f, 161.0f};
  const float phi = 0.45f;
  const Vector3 out = SpiralRoute::radial(phi);
  float last_sky_blue = 0.0f;
  for (float h : heights) {
    // Just off the face of the tier at this height.
    int tier = 0;
    while (tier + 1 < LevelBuilder::TIER_COUNT && sp.top_y(tier) <= h) ++tier;
    const float face = sp.face_at_angle(tier, phi).radius_at(h);
    const Vector3 eye = c + out * (face + 9.0f) + kUp * h;
    const Vector3 face_point = c + out * face + kUp * (h - 1.0f);
    const eng::Image toward = look(eye, c + kUp * (h - 1.0f), eng::fmt("biome_%03d_toward.png", int(h)));
    const Vector2 on_face = camera->unproject_position(face_point, Vector2(W, H));
    const eng::Image outward =
        look(eye, eye + out * 40.0f - kUp * 6.0f + SpiralRoute::tangent(phi) * 8.0f, eng::fmt("biome_%03d_out.png", int(h)));
    EXPECT_EQ(world->biome->zone, BiomeDirector::zone_at(h)) << "without a climber the camera stands in for it";
    const BiomeDirector::Key k = BiomeDirector::sky_at(h);
    EXPECT_NEAR(world->world_env->environment.sky.top_color.b, k.sky_top.b, 1e-5f) << h;
    // Outward the sky fills the top of the picture.
    EXPECT_GT(test::count_in(outward, W / 2, 12, W / 2 - 4, 10, sky), W * 8) << h << " m outward";
    // Toward the mountain its face fills the view in front, as one colour of rock.
    const Color rock = toward.pixel(int(on_face.x), int(on_face.y));
    EXPECT_GT(test::count_in(toward, int(on_face.x), int(on_face.y), 20, 15,
                             [&](const Color& p) {
                               return std::abs(p.r - rock.r) + std::abs(p.g - rock.g) + std::abs(p.b - rock.b) < 0.1f;
                             }),
              41 * 31 / 2)
        << h << " m toward (the route's pieces may stand on it)";
    last_sky_blue = k.sky_top.b;
  }
  EXPECT_LT(last_sky_blue, BiomeDirector::KEYS[0].sky_top.b) << "a deeper sky at the summit";
}

TEST_F(BiomeRenderTest, InTheCloudSeaTheViewOutwardIsMostlyWhiteCloud) {
  const Vector3 c = LevelBuilder::MOUNTAIN_CENTER;
  const Vector3 out = SpiralRoute::radial(2.2f);
  const Vector3 eye = c + out * 45.0f + kUp * 60.0f;
  const eng::Image img = look(eye, eye + out * 40.0f, "biome_060_cloud_sea.png");
  EXPECT_GT(count_all(img, white), W * H / 5);
}

TEST_F(BiomeRenderTest, AnAditShowsItsLitMouthRailsAndCart) {
  eng::Node3D* adit = nullptr;
  for (const auto& ch : decor()->children())
    if (ch->name().starts_with("Adit")) {
      adit = dynamic_cast<eng::Node3D*>(ch.get());
      break;
    }
  ASSERT_NE(adit, nullptr);
  // The cloud sea's puffs drift round the mountain at the mining belt's height, wherever the
  // draws before them put them: out of this picture, which is about the adit.
  for (const auto& ch : decor()->children())
    if (ch->name() == "CloudSea") static_cast<eng::Node3D*>(ch.get())->set_visible(false);
  const eng::Transform3D f = adit->global_transform();
  const Vector3 eye = f.xform(Vector3(1.2f, 2.2f, 6.5f));
  const eng::Image img = look(eye, f.xform(Vector3(0.0f, 1.1f, 0.5f)), "biome_adit.png");
  const Vector2 mouth = camera->unproject_position(f.xform(Vector3(-0.3f, 1.3f, 0.05f)), Vector2(W, H));
  EXPECT_GT(test::count_in(img, int(mouth.x), int(mouth.y), 6, 6, [](const Color& c) { return c.r + c.g + c.b < 1.0f; }),
            60)
      << "the dark mouth behind its bars (the haze lifts it a little)";
  EXPECT_GT(count_all(img, glowing), 20) << "the adit's lamp";
}

TEST_F(BiomeRenderTest, OnAMiningLedgeTheLampPostsLanternGlows) {
  eng::StaticBody* lamp = prop("LampPost", 1000.0f);
  ASSERT_NE(lamp, nullptr);
  const Vector3 p = lamp->global_position();
  const Vector3 out = outward(p);
  const Vector3 eye = p + out * 6.0f + kUp * 1.5f + SpiralRoute::tangent(std::atan2(out.x, out.z)) * 3.0f;
  const eng::Image img = look(eye, p, "biome_mine_ledge.png");
  const Vector2 lantern = camera->unproject_position(p + out * 0.4f + kUp * 0.85f, Vector2(W, H));
  EXPECT_GT(test::count_in(img, int(lantern.x), int(lantern.y), 6, 6, glowing), 8) << "the lit lantern";
}

TEST_F(BiomeRenderTest, ASnowyLedgeCarriesBlueGreenPinesAndIceCrystals) {
  eng::StaticBody* crystal = prop("IceCrystal", world->spiral->top_y(6) + 2.0f);
  ASSERT_NE(crystal, nullptr);
  const Vector3 p = crystal->global_position();
  const Vector3 out = outward(p);
  const Vector3 eye = p + out * 5.0f + kUp * 2.5f + SpiralRoute::tangent(std::atan2(out.x, out.z)) * 1.5f;
  const eng::Image img = look(eye, p + kUp * 0.5f, "biome_snow_ledge.png");
  EXPECT_GT(count_all(img, icy), 400);
  EXPECT_GT(count_all(img, teal), 300) << "a snowy pine";
}

TEST_F(BiomeRenderTest, IciclesHangUnderTheSummitsRim) {
  // Only the icicles of the decoration show.
  for (const auto& ch : decor()->children())
    if (auto* n = dynamic_cast<eng::Node3D*>(ch.get()); n && !dynamic_cast<Icicle*>(n)) n->set_visible(false);
  const auto icicles = test::children_of<Icicle>(decor());
  ASSERT_FALSE(icicles.empty());
  const Vector3 p = icicles.front()->global_position();
  const Vector3 out = outward(p);
  const Vector3 eye = p + out * 6.0f - kUp * 1.5f;
  const eng::Image img = look(eye, p - kUp * 1.2f, "biome_rim_icicles.png");
  const Vector2 tip = camera->unproject_position(p - kUp * 0.8f, Vector2(W, H));
  EXPECT_GT(test::count_in(img, int(tip.x), int(tip.y), 8, 8, icy), 30) << "ice below the rim";
}

}  // namespace
}  // namespace tez
