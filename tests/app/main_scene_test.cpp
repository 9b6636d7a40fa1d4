// The scene the game starts in: the generated world first, then the player at the base camp,
// the overlay, the effects node and the game flow; the save is loaded and kept, the game opens
// on the title menu with the overlay hidden behind it, the hidden climber ends up standing at
// the base spawn facing the mountain, and a new climb brings the overlay up bound to it.
#include "main_scene.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/juice.h"
#include "core/save_game.h"
#include "core/touch_mode.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/text/font_service.h"
#include "engine/ui/ui_service.h"
#include "engine/scene/scene_tree.h"
#include "game/game_flow.h"
#include "player/climber.h"
#include "player/player_root.h"
#include "tests/core/temp_data_dir.h"
#include "ui/game_hud.h"
#include "world/level_builder.h"

namespace tez {
namespace {

class MainSceneTest : public ::testing::Test {
 protected:
  MainSceneTest() {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
    tree.add_service(std::make_unique<eng::Input>(&tree));
  }
  ~MainSceneTest() override {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
  }
  TempDataDir data_dir;
  eng::SceneTree tree;
};

TEST_F(MainSceneTest, OpensOnTheWorldWithThePlayerAtTheBaseCamp) {
  // A climb in progress on disk: the scene loads it and keeps writing it.
  SaveGame::reset_memory();
  SaveGame::persist = true;
  SaveGame::light_camp("t2");
  SaveGame::climbing = true;
  SaveGame::save();
  SaveGame::reset_for_tests();

  build_main_scene(tree);
  EXPECT_TRUE(SaveGame::persist);
  EXPECT_TRUE(SaveGame::is_lit("t2"));
  EXPECT_TRUE(SaveGame::climbing);

  eng::Node* main = tree.current_scene();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->child_count(), 5u);
  EXPECT_NE(dynamic_cast<LevelBuilder*>(main->child(0)), nullptr);
  EXPECT_EQ(main->child(0)->name(), "World");
  auto* player = dynamic_cast<PlayerRoot*>(main->child(1));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name(), "Player");
  auto* hud = dynamic_cast<GameHUD*>(main->child(2));
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->name(), "HUD");
  EXPECT_EQ(tree.nodes_in_group("hud"), std::vector<eng::Node*>{hud});
  EXPECT_NE(dynamic_cast<Juice*>(main->child(3)), nullptr);
  auto* flow = dynamic_cast<GameFlow*>(main->child(4));
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->name(), "Game");
  EXPECT_TRUE(flow->real_run);
  EXPECT_NE(tree.service<eng::PhysicsWorld>(), nullptr);

  Climber* climber = player->climber.get();
  ASSERT_NE(climber, nullptr);
  for (int i = 0; i < 120; ++i) tree.tick();
  EXPECT_EQ(flow->mode, GameFlow::Mode::MENU);
  const eng::Vector3 at = climber->global_position();
  EXPECT_EQ(climber->state, Climber::GROUNDED);
  EXPECT_NEAR(at.x, GameFlow::BASE_SPAWN.x, 0.05f);
  EXPECT_NEAR(at.z, GameFlow::BASE_SPAWN.z, 0.05f);
  EXPECT_NEAR(at.y, GameFlow::BASE_SPAWN.y, 0.25f);
  EXPECT_FLOAT_EQ(climber->facing_yaw, 0.0f);

  // Behind the title menu the overlay is hidden; a new climb shows it, bound to the climber.
  tree.frame(1.0 / 60.0);
  EXPECT_TRUE(hud->is_menu_mode());
  EXPECT_FALSE(hud->root()->is_visible_in_tree());
  flow->start_new();
  for (int i = 0; i < 90; ++i) tree.frame(1.0 / 60.0);
  EXPECT_EQ(flow->mode, GameFlow::Mode::PLAY);
  EXPECT_FALSE(hud->is_menu_mode());
  EXPECT_TRUE(hud->root()->is_visible_in_tree());
  EXPECT_EQ(hud->climber.get(), climber);
  EXPECT_EQ(hud->title_label()->text, GameHUD::TITLE);
  EXPECT_EQ(hud->state_label()->text, "На земле");
  EXPECT_NE(hud->altitude_label()->text.find("Высота: 0.0 м · Солнечное подножие"), std::string::npos)
      << hud->altitude_label()->text;
}

// The game as the player sees it once a climb starts: the world with the overlay over it (the
// height line top right, the controls and menu buttons), drawn headless to /tmp/hud_game.png.
class MainScenePictureTest : public ::testing::Test {
 protected:
  MainScenePictureTest() : context(eng::GlContext::create_headless(&error)) {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
    tree.add_service(std::make_unique<eng::Input>(&tree));
  }
  ~MainScenePictureTest() override {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
  }
  TempDataDir data_dir;
  std::string error;
  // Outlives the tree, whose renderer frees its GL objects in it.
  std::unique_ptr<eng::GlContext> context;
  eng::SceneTree tree;
};

TEST_F(MainScenePictureTest, AStartedClimbShowsTheOverlay) {
  ASSERT_NE(context, nullptr) << error;
  eng::Renderer::Settings settings;
  settings.width = 1280;
  settings.height = 720;
  eng::Renderer* renderer = tree.add_service(eng::Renderer::create_gl(settings, &error));
  ASSERT_NE(renderer, nullptr) << error;
  auto fonts = eng::FontService::create_default(&error);
  ASSERT_TRUE(fonts) << error;
  tree.add_service(std::move(fonts));
  tree.add_service(std::make_unique<eng::UiService>(tree));
  SaveGame::reset_memory();
  build_main_scene(tree);
  tree.tick();
  auto* flow = dynamic_cast<GameFlow*>(tree.current_scene()->find_child("Game"));
  auto* hud = dynamic_cast<GameHUD*>(tree.current_scene()->find_child("HUD"));
  ASSERT_NE(flow, nullptr);
  ASSERT_NE(hud, nullptr);
  flow->start_new();
  for (int i = 0; i < 15; ++i) {
    tree.tick();
    tree.frame(0.1);
  }
  ASSERT_EQ(flow->mode, GameFlow::Mode::PLAY);
  eng::Image img;
  ASSERT_TRUE(renderer->read_back(img, &error)) << error;
  img.save_png("/tmp/hud_game.png");
  auto luma = [](const eng::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
  auto count = [&](const eng::Rect2& r, auto pred) {
    int n = 0;
    for (int y = int(r.position.y); y < int(r.end().y); ++y)
      for (int x = int(r.position.x); x < int(r.end().x); ++x) n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
  };
  const auto bright = [&](const eng::Color& c) { return luma(c) > 0.85f; };
  const auto gold = [](const eng::Color& c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.45f && c.r - c.b > 0.35f; };
  EXPECT_GT(count(hud->altitude_label()->global_rect(), bright), 500);
  EXPECT_GT(count(hud->button("mode")->global_rect(), gold), 60);
  EXPECT_GT(count(hud->button("menu")->global_rect(), gold), 60);
  EXPECT_GT(count(hud->title_label()->global_rect(), bright), 2000) << "the new climb's title";
}

}  // namespace
}  // namespace tez
