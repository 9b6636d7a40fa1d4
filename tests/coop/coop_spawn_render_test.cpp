// A headless picture of a host's co-op climb just begun: four climbers in team jackets stand
// side by side in front of a lit campfire, facing the camera, each in its place's colour, the
// three others with their name tags (this machine's own climber has none over the network).
// The PNG goes to /tmp/coop_four_at_camp.png.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/juice.h"
#include "core/save_game.h"
#include "engine/core/math_funcs.h"
#include "engine/text/font_service.h"
#include "player/player_scene.h"
#include "tests/coop/coop_fixture.h"
#include "tests/player/figure_picture.h"
#include "tests/support/image_count.h"
#include "tests/support/physics_scene.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 480;
constexpr int H = 300;

bool orange(const Color& c) { return c.r > 0.55f && c.g > 0.25f && c.g < 0.6f && c.b < 0.3f; }
bool blue(const Color& c) { return c.b > 0.6f && c.r < 0.45f && c.g > 0.4f && c.g < c.b; }
bool green(const Color& c) { return c.g > 0.55f && c.g > c.r + 0.2f && c.g > c.b + 0.25f; }
bool pink(const Color& c) { return c.r > 0.65f && c.b > 0.55f && c.g < c.b - 0.15f; }

class CoopSpawnRenderTest : public test::FigurePictureTest {};

TEST_F(CoopSpawnRenderTest, FourClimbersSetOffSideBySideAtACamp) {
  test::PhysicsScene s;
  std::string error;
  auto fonts = eng::FontService::create_default(&error);
  ASSERT_NE(fonts, nullptr) << error;
  s.tree.add_service(std::move(fonts));
  eng::Renderer* renderer = add_renderer(s.tree, W, H, 1024);
  ASSERT_NE(renderer, nullptr);
  test::figure_stage(s.tree, renderer, Vector3(0.0f, 1.7f, 4.8f), Vector3(0.0f, 0.75f, -0.4f));
  test::HoldWall::rock(s.root(), Vector3(0.0f, -0.5f, 0.0f), Vector3(20.0f, 1.0f, 20.0f));
  WorldKit::add_mesh(s.root(), WorldKit::box(Vector3(20.0f, 0.2f, 20.0f)), WorldKit::xf(Vector3(0.0f, -0.1f, 0.0f)),
                     Color(0.42f, 0.5f, 0.36f));
  s.root()->make_child<Juice>();
  SaveGame::unlock("jacket_team");
  SaveGame::equip("jacket_team");

  // The fire behind the row; its climbers face +z, toward the camera.
  auto fire = test::CampFixture::make_fire("t4", Vector3(0.0f, 0.0f, -1.6f), true);
  fire->spawn_point = Vector3(0.0f, 0.7f, 0.0f);
  fire->spawn_yaw = eng::kPi;
  Campfire* camp = s.root()->add_child(std::move(fire));
  PlayerRoot* own = s.root()->add_child(PlayerScene::instantiate("Player"));
  auto* flow = s.root()->add_child(std::make_unique<test::FlowStub>());
  auto* net = flow->add_child(std::make_unique<test::FakeNet>());
  auto made = std::make_unique<CoopSession>();
  made->setup(s.root(), own, flow);
  made->net = eng::Handle<CoopNet>(net);
  CoopSession* session = s.root()->add_child(std::move(made));

  ASSERT_EQ(session->begin_host(), CoopNet::Error::OK);
  const char* names[] = {"", "Сова", "Ёж", "Лиса"};
  for (int slot = 1; slot < 4; ++slot)
    session->set_slot(slot, test::CoopFixture::entry(names[slot], "net", {{"jacket", "jacket_team"}}));
  session->start_camp = "t4";
  session->start_game();
  s.ticks(40);

  auto* cam = dynamic_cast<eng::Camera3D*>(s.root()->find_descendant("Camera3D"));
  ASSERT_NE(cam, nullptr);
  cam->make_current();
  const eng::Image img = draw(s.tree, renderer, "coop_four_at_camp.png", 30);
  ASSERT_EQ(img.width(), W);

  bool (*const colour[4])(const Color&) = {orange, blue, green, pink};
  float x_prev = W + 1.0f;
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    const Climber* c = session->climber_at(slot);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->grounded);
    // Place 0 stands at the fire's right, which from the camera's side is the picture's right.
    const Vector2 chest = cam->unproject_position(c->global_position() + Vector3(0, 0.15f, 0), Vector2(W, H));
    EXPECT_LT(chest.x, x_prev);
    x_prev = chest.x;
    const int mine = test::count_in(img, int(chest.x), int(chest.y), 22, 26, colour[slot]);
    EXPECT_GT(mine, 150) << "a jacket in the place's colour";
    for (int other = 0; other < 4; ++other) {
      if (other == slot) continue;
      EXPECT_LT(test::count_in(img, int(chest.x), int(chest.y), 22, 26, colour[other]), mine / 4) << "other " << other;
    }
    const Vector2 tag = cam->unproject_position(c->global_position() + Vector3(0, 1.05f, 0), Vector2(W, H));
    const Color tag_colour = Team::color_of(slot).lerp(Color(1, 1, 1), 0.3f);
    const int lit = test::count_in(img, int(tag.x), int(tag.y), 40, 10,
                                   [&](const Color& px) { return test::near_rgb(px, tag_colour, 0.08f); });
    if (slot == 0) {
      EXPECT_LT(lit, 3) << "no tag over this machine's own climber";
    } else {
      EXPECT_GT(lit, 15) << "a name tag in the place's colour";
    }
  }
  EXPECT_TRUE(camp->lit);
}

}  // namespace
}  // namespace tez
