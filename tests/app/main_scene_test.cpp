// The scene the game starts in: the generated world first, then the player at the base camp,
// the effects node and the game flow; the save is loaded and kept, the game opens on the
// title menu, and the hidden climber ends up standing at the base spawn facing the mountain.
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
  ASSERT_EQ(main->child_count(), 4u);
  EXPECT_NE(dynamic_cast<LevelBuilder*>(main->child(0)), nullptr);
  EXPECT_EQ(main->child(0)->name(), "World");
  auto* player = dynamic_cast<PlayerRoot*>(main->child(1));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name(), "Player");
  EXPECT_NE(dynamic_cast<Juice*>(main->child(2)), nullptr);
  auto* flow = dynamic_cast<GameFlow*>(main->child(3));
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
}

}  // namespace
}  // namespace tez
