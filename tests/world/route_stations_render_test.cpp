// Headless pictures of the stations on the built route: a camp with its lit fire, plaque, flag,
// bench and crates; a kicked-down ladder and a tied cradle seen from the foot of their tiers;
// a counterweight lift; a team cache with its two levers; and the summit as a climber arriving
// at its checkpoint sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/directional_light_3d.h"
#include "tests/support/image_count.h"
#include "tests/support/world_picture.h"
#include "world/campfire.h"
#include "world/level_builder.h"
#include "world/loot_cache.h"
#include "world/mech/cargo_cradle.h"
#include "world/mech/counterweight_lift.h"
#include "world/mech/rope_ladder.h"
#include "world/mech/team_cache.h"
#include "world/spiral_route.h"
#include "world/summit/summit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 560;
constexpr int H = 400;
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);

// The plaques' board in the light: pale orange, well warmer than the rock behind it.
bool board(const Color& c) { return c.r > 0.8f && c.r > c.b + 0.3f && c.g > c.b + 0.1f && c.g <= c.r; }
// Flames and glowing lantern cores: bright, warm.
bool flame(const Color& c) { return c.r > 0.9f && c.g > 0.45f && c.b < c.g; }
// Wood of logs, crates, rungs and the cradle's car.
bool wood(const Color& c) { return c.r > 0.25f && c.r > c.g * 1.2f && c.g > c.b * 1.15f; }
// Rope-ladder rungs: far warmer than the rock they hang on.
bool rung(const Color& c) { return c.r > 0.6f && c.r > c.b + 0.45f && c.g > c.b + 0.15f; }
// The levers' team colours.
bool orange(const Color& c) { return c.r > 0.85f && c.r > c.b + 0.4f && c.g > c.b + 0.15f && c.g < c.r - 0.15f; }
bool blue(const Color& c) { return c.b > 0.6f && c.b > c.r + 0.2f && c.g > c.r + 0.1f; }
// The observatory's stone and its green dome.
bool dome(const Color& c) { return c.g > c.r + 0.1f && c.b > c.r + 0.05f && c.g > 0.35f; }

class RouteStationsRenderTest : public test::WorldPicture {
 protected:
  RouteStationsRenderTest() : test::WorldPicture(W, H, 62.0f, 3) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::WorldPicture::SetUp());
    ASSERT_NE(world->spiral, nullptr);
    route = world->spiral.get();
  }
  // Each station is lit from behind the camera: the route's segments decide on which side of
  // the mountain it stands, and so whether the sun reaches it. The cloud sea's puffs, which
  // drift round the mountain's middle wherever the draws before them put them, stay out.
  eng::Image look(const Vector3& from, const Vector3& at, const std::string& file) {
    if (auto* sea = world->get_node_as<eng::Node3D>("Decor/BiomeDecor/CloudSea")) sea->set_visible(false);
    if (eng::DirectionalLight3D* sun = world->sun_light.get()) {
      sun->set_position(from + kUp * 20.0f);
      sun->look_at(at);
    }
    return test::WorldPicture::look(from, at, file);
  }
  template <class T>
  T* station(std::string_view kind, const std::string& group) const {
    for (eng::Node* n : route->mechs_of(kind))
      if (n->parent() && n->parent()->name() == group) return dynamic_cast<T*>(n);
    return nullptr;
  }

  SpiralRoute* route = nullptr;
};

TEST_F(RouteStationsRenderTest, ACampShowsItsFirePlaqueFlagBenchAndCrates) {
  auto* fire = dynamic_cast<Campfire*>(route->camp_record(2)->fire.get());
  ASSERT_NE(fire, nullptr);
  fire->set_lit(true);
  const float b = fire->spawn_yaw;
  const Vector3 u = SpiralRoute::radial(b);
  const Vector3 tg = SpiralRoute::tangent(b);
  const Vector3 f = fire->global_position();
  const eng::Image img = look(f + u * 5.5f + kUp * 2.4f + tg * 0.6f, f + tg * 0.6f + kUp * 0.9f, "station_camp.png");

  EXPECT_GE(around(img, f + kUp * 0.3f, 14, flame), 15) << "the fire burns";
  const FaceFrame fw = route->face_at_angle(3, b);
  const float y = route->top_y(2);
  const Vector3 plaque = fw.p(fw.x_at_angle(b, y) + 0.6f, y + 1.75f, 0.04f);
  EXPECT_GE(around(img, plaque, 20, board), 200) << "the plaque";
  const auto lr = route->ledge_radii(2, b);
  const Vector3 crate = route->ledge_point(2, b, lr.inner + 0.4f) + tg * 3.3f + kUp * 0.3f;
  EXPECT_GE(around(img, crate, 10, wood), 60) << "the crates";
  const Vector3 bench = route->ledge_point(2, b, lr.inner + 0.42f) + tg * 0.9f + kUp * 0.2f;
  EXPECT_GE(around(img, bench, 6, wood), 40) << "the bench";
  // Up close the plaque reads the camp's name, height and what comes next.
  look(plaque + fw.nh * 2.2f, plaque, "station_camp_plaque.png");
}

TEST_F(RouteStationsRenderTest, AKickedDownLadderAndATiedCradleSeenFromTheFootOfTheirTiers) {
  RopeLadder* ladder = station<RopeLadder>("ladder", "T3_shortcut_ladder");
  ASSERT_NE(ladder, nullptr);
  ladder->start();
  for (int i = 0; i < 200 && !ladder->unrolled; ++i) tree.tick();
  ASSERT_TRUE(ladder->unrolled);
  const Vector3 out = ladder->global_transform().basis.z();
  const Vector3 top = ladder->global_position();
  const Vector3 foot = top - ladder->global_transform().basis.y() * ladder->length;
  const Vector3 right = ladder->global_transform().basis.x();
  const eng::Image img =
      look(foot + out * 4.0f - right * 1.2f + kUp * 1.2f, foot + right * 0.6f + kUp * 3.0f, "station_ladder.png");
  // Rungs from the foot up, and the plaque beside the foot.
  EXPECT_GE(around(img, foot + right * 1.3f + kUp * 1.7f, 16, board), 100) << "the plaque";
  EXPECT_GE(around(img, foot + (top - foot) * 0.14f, 40, rung), 150) << "rungs up the lower part";

  CargoCradle* cradle = station<CargoCradle>("cargo", "T2_shortcut_cradle");
  ASSERT_NE(cradle, nullptr);
  const Vector3 bottom = cradle->to_global(cradle->bottom);
  const Vector3 car = cradle->to_global(cradle->car_point());
  const eng::Image img2 = look(bottom + cradle->out * 11.0f - cradle->right * 1.0f + kUp * 1.5f,
                              bottom + cradle->right * 1.0f + kUp * 7.0f, "station_cradle.png");
  EXPECT_GE(around(img2, car + kUp * 0.3f, 16, wood), 30) << "the car tied at the top";
  EXPECT_GE(around(img2, bottom + cradle->right * 2.1f + kUp * 1.7f, 18, board), 100) << "the plaque at the foot";
}

TEST_F(RouteStationsRenderTest, ACounterweightLiftStandsAtTheFootOfItsTier) {
  auto* lift = station<CounterweightLift>("counterweight", "T2_counterweight");
  ASSERT_NE(lift, nullptr);
  const Vector3 o = lift->global_position();
  const Vector3 r = lift->right;
  const Vector3 out = lift->out;
  const eng::Image img =
      look(o + out * 8.0f + r * 2.2f + kUp * 2.2f, o + r * 2.2f + kUp * 3.2f, "station_counterweight.png");
  EXPECT_GE(around(img, lift->to_global(lift->platform_point()) + kUp * 0.1f, 20, wood), 30) << "the platform";
  EXPECT_GE(around(img, lift->to_global(lift->bottom) + r * 4.6f + kUp * 2.75f - out * 0.7f, 20, board), 100)
      << "the plaque";
}

TEST_F(RouteStationsRenderTest, ATeamCacheShowsItsChestAndTwoColouredLevers) {
  auto* cache = station<TeamCache>("team_cache", "T3_team_cache");
  ASSERT_NE(cache, nullptr);
  const Vector3 o = cache->global_position();
  const Vector3 out = cache->chest_out;
  const eng::Image img = look(o + out * 5.0f + kUp * 2.4f, o + kUp * 1.8f, "station_team_cache.png");
  EXPECT_GE(around(img, o + kUp * 0.35f, 20, wood), 40) << "the chest";
  const auto lever = [&](int i) { return o + cache->lever_wall[std::size_t(i)] - kUp * 0.9f; };
  EXPECT_GE(around(img, lever(0), 30, orange) + around(img, lever(1), 30, orange), 15) << "the orange lever";
  // The levers hang on ropes and sway a little: the blue one is looked for a little wider.
  EXPECT_GE(around(img, lever(0), 50, blue) + around(img, lever(1), 50, blue), 15) << "the blue lever";
}

TEST_F(RouteStationsRenderTest, ArrivingAtTheSummitTheObservatoryStandsAhead) {
  auto* obs = dynamic_cast<Summit*>(route->summit.get());
  ASSERT_NE(obs, nullptr);
  const SpiralRoute::Waypoint* wp = route->find_waypoint("Вершина · Обсерватория");
  ASSERT_NE(wp, nullptr);
  // Walking in over the edge toward the axis.
  const Vector3 outward = obs->global_transform().basis.z();
  const Vector3 eye = wp->pos + kUp * 0.9f + outward * 2.0f;
  const eng::Image img = look(eye, obs->global_position() + kUp * 2.5f, "station_summit.png");
  EXPECT_GE(around(img, obs->to_global(Vector3(0.0f, Summit::TOWER_H + 1.0f, -0.7f)), 30, dome), 150) << "the dome";
}

}  // namespace
}  // namespace tez
