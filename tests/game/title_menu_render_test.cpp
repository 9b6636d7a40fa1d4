// Headless pictures of the title menu over the generated world at 1280 x 720, one per camera
// shot (the camp, the mountain, the summit): the menu column on the shaded left, the shot's
// subject to the right of it. The PNGs land in /tmp (title_shot_*.png).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/juice.h"
#include "core/save_game.h"
#include "core/touch_mode.h"
#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_3d.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scene/node3d.h"
#include "engine/text/font_service.h"
#include "engine/ui/ui_service.h"
#include "coop/coop_session.h"
#include "engine/core/format.h"
#include "game/game_flow.h"
#include "player/hero_doll.h"
#include "player/climber.h"
#include "player/input/default_bindings.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "player/player_scene.h"
#include "tests/core/temp_data_dir.h"
#include "tests/support/gl_test_context.h"
#include "ui/big_button.h"
#include "ui/main_menu.h"
#include "world/level_builder.h"

namespace tez {
namespace {

constexpr int W = 1280;
constexpr int H = 720;

float luma(const eng::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Distinct colours (to 1/8 per channel) in a box: a subject has many, an empty sky few.
int colours_in(const eng::Image& img, eng::Vector2 centre, int half) {
  std::vector<bool> seen(512, false);
  int n = 0;
  for (int y = int(centre.y) - half; y <= int(centre.y) + half; ++y) {
    for (int x = int(centre.x) - half; x <= int(centre.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
      const eng::Color c = img.pixel(x, y);
      const int key = std::min(7, int(c.r * 8.0f)) * 64 + std::min(7, int(c.g * 8.0f)) * 8 + std::min(7, int(c.b * 8.0f));
      if (!seen[std::size_t(key)]) {
        seen[std::size_t(key)] = true;
        ++n;
      }
    }
  }
  return n;
}

class TitleMenuRenderTest : public eng::GlTestContext {
 protected:
  void SetUp() override {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
    ASSERT_NE(context, nullptr);
    renderer = add_renderer(tree, W, H, 1024);
    ASSERT_NE(renderer, nullptr);
    std::string error;
    auto fonts = eng::FontService::create_default(&error);
    ASSERT_TRUE(fonts) << error;
    tree.add_service(std::move(fonts));
    tree.add_service(std::make_unique<eng::PhysicsWorld>());
    auto* input = tree.add_service(std::make_unique<eng::Input>(&tree));
    input->set_map(default_bindings());
    tree.add_service(std::make_unique<eng::UiService>(tree));
    eng::AudioServer::Options audio;
    audio.output = eng::AudioServer::Output::NONE;
    tree.add_service(std::make_unique<eng::AudioServer>(audio));

    auto main = std::make_unique<eng::Node3D>("Main");
    main->make_child<LevelBuilder>("World");
    std::unique_ptr<PlayerRoot> player = PlayerScene::instantiate("Player");
    player->get_node_as<Climber>("Climber")->set_position(GameFlow::BASE_SPAWN);
    main->add_child(std::move(player));
    main->make_child<Juice>("Juice");
    flow = main->make_child<GameFlow>("Game");
    tree.set_current_scene(main.get());
    tree.root()->add_child(std::move(main));
    tree.tick();
    // The first fade clears in a few long frames.
    for (int i = 0; i < 3; ++i) tree.frame(0.5);
  }
  void TearDown() override {
    OrbitCamera::pause_opens_menu = false;
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
  }

  TempDataDir data_dir;
  eng::SceneTree tree;
  eng::Renderer* renderer = nullptr;
  GameFlow* flow = nullptr;
};

TEST_F(TitleMenuRenderTest, EachShotKeepsItsSubjectRightOfTheMenu) {
  ASSERT_EQ(flow->mode, GameFlow::Mode::MENU);
  ASSERT_FLOAT_EQ(flow->menu()->fade_alpha(), 0.0f);
  const double times[3] = {4.0, 12.0, 5.0};
  for (int shot = 0; shot < 3; ++shot) {
    SCOPED_TRACE(shot);
    flow->shot = shot;
    flow->shot_time = times[shot];
    const eng::Image img = draw(tree, renderer, "title_shot_" + std::to_string(shot) + ".png");
    ASSERT_FLOAT_EQ(flow->menu()->fade_alpha(), 0.0f);
    // The title in gold at the top of the column.
    const eng::Rect2 title = flow->menu()->title_label()->global_rect();
    int gold = 0;
    for (int y = int(title.position.y); y < int(title.end().y); ++y)
      for (int x = int(title.position.x); x < int(title.end().x); ++x) {
        const eng::Color c = img.pixel(x, y);
        gold += c.r > 0.7f && c.g > 0.5f && c.b < 0.45f ? 1 : 0;
      }
    EXPECT_GT(gold, 800);
    // The shade darkens the left edge against the open right of the screen.
    float left = 0.0f, right = 0.0f;
    for (int y = 40; y < H - 40; y += 20) {
      left += luma(img.pixel(8, y));
      right += luma(img.pixel(W - 8, y));
    }
    EXPECT_LT(left, right * 0.6f);
    // The subject stands where the shot's framing puts it, and it is not empty sky.
    const eng::Vector3 f = flow->menu_fire();
    const GameFlow::Shot s = GameFlow::menu_shot(shot, times[shot], f, GameFlow::seat_for(f));
    const eng::Vector2 at = flow->menu_camera()->unproject_position(s.look, eng::Vector2(W, H));
    EXPECT_NEAR(at.x, W * 0.5f * (1.0f + s.k), 8.0f);
    if (s.k > 0.0f) {
      EXPECT_GE(at.x, 670.0f) << "clear of the menu column";
    }
    // The camp shot's seated hero is a busy little figure; the mountain fills the other two
    // shots below their look point, unlike the sky at the top right.
    if (shot == 0) {
      EXPECT_GT(colours_in(img, at, 60), 12);
    } else {
      const eng::Color sky = img.pixel(W - 4, 4);
      const eng::Color rock = img.pixel(int(at.x), std::min(H - 1, int(at.y) + 140));
      EXPECT_GT(std::abs(rock.r - sky.r) + std::abs(rock.g - sky.g) + std::abs(rock.b - sky.b), 0.15f);
    }
  }
}

TEST_F(TitleMenuRenderTest, TheLobbySeatsEachPlayerByTheFire) {
  flow->coop_local();
  CoopSession* session = flow->coop();
  for (int device : {0, 1}) {
    eng::Dictionary pad{{"name", eng::fmt("Игрок %d", device + 2)},
                        {"kind", std::string(CoopSession::KIND_PAD)},
                        {"device", std::int64_t(device)},
                        {"outfit", eng::Dictionary{{"jacket", device == 0 ? "jacket_gold" : "jacket_mint"}}}};
    session->set_slot(session->free_slot(), pad);
  }
  flow->menu()->show_screen("lobby");
  for (int i = 0; i < 3; ++i) tree.frame(0.5);
  const eng::Image img = draw(tree, renderer, "coop_lobby_view.png");
  const std::vector<HeroDoll*> dolls = flow->lobby_dolls();
  ASSERT_EQ(dolls.size(), 4u);
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(dolls[std::size_t(slot)]->is_visible(), slot < 3);
    if (slot >= 3) continue;
    // Each seated figure is on screen, right of the column's buttons, and busy with colour.
    const eng::Vector3 seat = flow->lobby_seats()[std::size_t(slot)] + eng::Vector3(0.0f, 0.5f, 0.0f);
    const eng::Vector2 at = flow->menu_camera()->unproject_position(seat, eng::Vector2(W, H));
    EXPECT_GT(at.x, MainMenu::COLUMN_LEFT + BigButton::MIN_WIDTH);
    EXPECT_LT(at.x, float(W));
    EXPECT_GT(at.y, 0.0f);
    EXPECT_LT(at.y, float(H));
    EXPECT_GT(colours_in(img, at, 25), 8);
  }
}

}  // namespace
}  // namespace tez
