// Headless pictures of the summit, saved under /tmp to be looked at: the observatory from the
// arrival, the viewing platform, the flag in a calm and in a gust, a binocular frame and an
// orbit frame of the finale with its beads. Each checks what must show, never exact pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/directional_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "player/climber.h"
#include "tests/support/asset_scene.h"
#include "world/env/wind_zone.h"
#include "world/summit/binoculars.h"
#include "world/summit/finale.h"
#include "world/summit/summit.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

constexpr int W = 640;
constexpr int H = 400;
constexpr Color kSky{0.55f, 0.72f, 0.92f};
const Vector3 kCenter(0.0f, 0.0f, -62.0f);
constexpr float kTop = 162.0f;

template <class F>
int count_in(const eng::Image& img, int x0, int y0, int x1, int y1, F&& pred) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x)
      if (pred(img.pixel(x, y))) ++n;
  return n;
}
template <class F>
int count_all(const eng::Image& img, F&& pred) {
  return count_in(img, 0, 0, img.width(), img.height(), pred);
}

bool is_warm(const Color& c) { return c.r > 0.85f && c.g > 0.55f && c.g < 0.9f && c.b < 0.55f; }
bool is_flag_red(const Color& c) { return c.r > 0.45f && c.g < 0.3f && c.b < 0.3f && c.r > 2.0f * c.g; }
bool is_gold(const Color& c) { return c.r > 0.85f && c.g > 0.5f && c.b < 0.45f && c.r > c.b + 0.4f; }

class SummitRenderTest : public test::AssetScene {
 protected:
  SummitRenderTest() : test::AssetScene(W, H, 1024, true) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::AssetScene::SetUp());
    renderer->environment().clear_color = kSky;
    renderer->environment().ambient_from_sky = false;
    renderer->environment().ambient_color = Color(0.72f, 0.76f, 0.86f);
    renderer->environment().ambient_energy = 0.55f;
    auto* sun = world->make_child<eng::DirectionalLight3D>("Sun");
    sun->look_at(Vector3(0.4f, -0.75f, -0.55f));
    sun->shadow_enabled = true;
    sun->shadow_max_distance = 40.0f;
  }

  // The summit on a snowy top face, at the origin or on top of a mountain of tiers.
  Summit* add_summit(const Vector3& at, float yaw = 0.0f, WindZone* zone = nullptr) {
    auto s = std::make_unique<Summit>();
    s->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), yaw), at + Vector3(0, 0.01f, 0)));
    if (zone) s->wind = zone;
    Summit* summit = world->add_child(std::move(s));
    summit->build();
    return summit;
  }
  void add_plateau(const Vector3& at, float radius) {
    WorldKit::add_mesh(world, WorldKit::cylinder(radius, 1.0f, 24), WorldKit::xf(at - Vector3(0, 0.5f, 0)),
                       Color(0.9f, 0.92f, 0.97f));
  }
  // A stepped mountain around kCenter up to kTop, and a path spiralling up it.
  std::vector<Vector3> add_mountain() {
    const float tiers = 9.0f;
    for (int t = 0; t < 9; ++t) {
      const float r = 40.0f - float(t) * 3.9f;
      const float y0 = kTop * float(t) / tiers, y1 = kTop * float(t + 1) / tiers;
      auto* m = WorldKit::add_mesh(world, WorldKit::faceted(*WorldKit::cylinder(r, y1 - y0, 9, r - 2.5f)),
                                   WorldKit::xf(kCenter + Vector3(0, (y0 + y1) * 0.5f, 0), Vector3(0, float(t) * 17.0f, 0)),
                                   t < 3 ? Color(0.5f, 0.62f, 0.4f) : (t < 6 ? Color(0.56f, 0.52f, 0.5f) : Color(0.7f, 0.76f, 0.86f)));
      m->set_static(true);
    }
    WorldKit::add_mesh(world, WorldKit::cylinder(400.0f, 1.0f, 24), WorldKit::xf(Vector3(0, -0.5f, 0)),
                       Color(0.45f, 0.6f, 0.35f));
    std::vector<Vector3> path;
    for (int i = 0; i <= 60; ++i) {
      const float y = kTop * float(i) / 60.0f;
      const float r = 42.5f - 0.2167f * y;  // just outside the tiers
      const float a = float(i) * 0.32f;
      path.push_back(kCenter + Vector3(r * std::sin(a), y + 0.5f, r * std::cos(a)));
    }
    return path;
  }
};

TEST_F(SummitRenderTest, TheObservatoryFromTheArrival) {
  add_plateau(Vector3(0), 12.0f);
  Summit* summit = add_summit(Vector3(0));
  eng::Camera3D* cam = add_camera(Vector3(0.6f, 1.7f, 8.8f), Vector3(0.0f, 2.6f, 0.0f), 62.0f);
  const eng::Image img = draw("summit_arrival.png", 2);
  // Its still pieces are merged, so the whole observatory costs a couple of dozen draw calls,
  // its shadows included.
  const int with = renderer->stats().draw_calls;
  summit->hide();
  draw(nullptr, 2);
  EXPECT_LE(with - renderer->stats().draw_calls, 25);
  summit->show();
  // The windows, the lantern and the lamps glow warm; the door leaf stands in front of its
  // lit doorway.
  EXPECT_GT(count_all(img, is_warm), 300);
  const eng::Vector2 door = cam->unproject_position(Vector3(0, 1.0f, 1.6f), eng::Vector2(W, H));
  const auto wood = [](const Color& c) { return c.r > 0.4f && c.r < 0.8f && c.g > 0.2f && c.g < 0.5f && c.b < 0.3f; };
  EXPECT_GT(count_in(img, int(door.x) - 10, int(door.y) - 20, int(door.x) + 10, int(door.y) + 20, wood), 300);
}

TEST_F(SummitRenderTest, ThePlatformAndItsView) {
  add_plateau(Vector3(0), 12.0f);
  Summit* summit = add_summit(Vector3(0));
  add_camera(Vector3(1.2f, 2.4f, 3.6f), Vector3(4.3f, 0.8f, -1.0f), 60.0f);
  const eng::Image platform = draw("summit_platform.png", 2);
  // The binoculars' yellow body shows on the deck.
  const auto yellow = [](const Color& c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.35f; };
  EXPECT_GT(count_all(platform, yellow), 150);

  // From the view spot, over the binoculars and the outer rail.
  const Vector3 spot = summit->world(Summit::view_spot()) + Vector3(0, 1.55f, 0);
  add_camera(spot, spot + Vector3(6.0f, -1.6f, 0.0f), 62.0f);
  draw("summit_platform_view.png", 2);
}

TEST_F(SummitRenderTest, TheFlagHangsInACalmAndStreamsInAGust) {
  auto z = std::make_unique<WindZone>();
  z->half = Vector3(50.0f);
  z->dir = Vector3(1, 0, 0);
  WindZone* zone = world->add_child(std::move(z));
  add_plateau(Vector3(0), 12.0f);
  Summit* summit = add_summit(Vector3(0), 0.0f, zone);
  const Vector3 flag = Summit::MAST_P + Vector3(0.9f, 5.4f, 0.0f);
  eng::Camera3D* cam = add_camera(flag + Vector3(1.2f, 0.3f, 4.2f), flag, 40.0f);
  int red[2] = {0, 0};
  float reach[2] = {0, 0};
  const float levels[2] = {0.0f, 1.0f};
  const char* names[2] = {"summit_flag_calm.png", "summit_flag_gust.png"};
  for (int i = 0; i < 2; ++i) {
    zone->level = levels[i];
    const eng::Image img = draw(names[i], 3);
    EXPECT_NEAR(summit->flag_mat->param_float("wind"), i == 0 ? 0.32f : 1.0f, 1e-4f);
    red[i] = count_all(img, is_flag_red);
    // How far toward the free edge the cloth reaches, on screen.
    for (int x = W - 1; x >= 0 && reach[i] == 0; --x)
      for (int y = 0; y < H; ++y)
        if (is_flag_red(img.pixel(x, y))) {
          reach[i] = float(x);
          break;
        }
  }
  EXPECT_GT(red[0], 2000);
  EXPECT_GT(red[1], 2000);
  const float pole = cam->unproject_position(Summit::MAST_P + Vector3(0, 5.4f, 0), eng::Vector2(W, H)).x;
  EXPECT_GT(reach[1] - pole, (reach[0] - pole) * 1.03f) << "the gust straightens the flag";
}

// The finale over a mountain: the binocular frame, then the orbit with its beads.
TEST_F(SummitRenderTest, TheFinaleLooksThroughTheBinocularsThenFliesRoundWithBeads) {
  std::vector<Vector3> path = add_mountain();
  const Vector3 top = kCenter + Vector3(0, kTop, 0);
  Summit* summit = add_summit(top, 0.6f);
  auto c = std::make_unique<Climber>();
  c->config.gravity_scale = 0.0f;
  c->set_position(summit->world(Summit::view_spot()) + Vector3(0, 0.7f, 0));
  world->add_child(std::move(c));
  Finale* finale = world->make_child<Finale>();
  finale->center = kCenter;
  finale->fallback_path = path;
  finale->binoculars = summit->binoculars;
  summit->binoculars->finale = finale;
  summit->finale = finale;
  tree.tick();
  finale->start();
  ASSERT_TRUE(finale->active);
  // Frames of a fifth of a second: every one is drawn, and the sequence follows its clock.
  for (int i = 0; i < 15; ++i) tree.frame(0.2);
  const eng::Image bino = draw("summit_binoculars.png", 2);
  EXPECT_EQ(finale->phase, Finale::Phase::BINOCULARS);
  EXPECT_LT(finale->camera()->global_position().y, top.y + 2.0f);
  EXPECT_EQ(count_all(bino, is_gold), 0) << "no beads yet";
  const auto sky = [](const Color& c) { return std::abs(c.r - kSky.r) < 0.03f && std::abs(c.b - kSky.b) < 0.03f; };
  EXPECT_LT(count_all(bino, sky), W * H / 20) << "it looks down onto the mountain";

  // Late in the flight, when most of the line is out and the camera stands far off.
  for (int i = 0; i < 65; ++i) tree.frame(0.2);
  ASSERT_EQ(finale->phase, Finale::Phase::ORBIT);
  const eng::Image orbit = draw("summit_orbit.png", 2);
  EXPECT_GT(finale->beads()->multimesh()->visible_instance_count(), 20);
  EXPECT_GT(count_all(orbit, is_gold), 150);
}

}  // namespace
}  // namespace tez
