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

}  // namespace
}  // namespace tez
