// Camps in the built world: a lit camp survives into the next build through the saved file,
// and starting the game with the climber standing at the base spawn, inside the base camp's
// checkpoint, never moves the camp a continued climb returns to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/toon.h"
#include "game/game_flow.h"
#include "tests/world/camp_fixture.h"
#include "world/level_builder.h"

namespace tez {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;

class CampWorldTest : public test::CampFixture {
 protected:
  LevelBuilder* build_world() { return scene.root()->make_child<LevelBuilder>(); }
  // A camp fire on the world's route.
  Campfire* add_camp(LevelBuilder* world, const std::string& id, const Vector3& at, bool big = false, bool lit = false) {
    return add_fire(id, at, lit, big, world->_route.get());
  }
  // The save as the game reads it when it starts.
  static std::string saved_last_camp() {
    const std::string in_memory = SaveGame::last_camp;
    const auto lit = SaveGame::lit_camps;
    SaveGame::reset_memory();
    EXPECT_TRUE(SaveGame::load_from_disk());
    const std::string on_disk = SaveGame::last_camp;
    SaveGame::last_camp = in_memory;
    SaveGame::lit_camps = lit;
    return on_disk;
  }
};

TEST_F(CampWorldTest, AFireLitInOneBuildBurnsInTheNextOnceTheSaveIsRead) {
  LevelBuilder* world = build_world();
  Campfire* fire = add_camp(world, "t3", Vector3(30.0f, 0.0f, 30.0f));
  Checkpoint* cp = world->_checkpoint("Лагерь «t3»", Vector3(30.0f, 0.0f, 34.0f), Vector3(3.0f, 2.5f, 3.0f));
  cp->campfire = eng::Handle<Campfire>(fire);
  spawn(Vector3(30.0f, 0.7f, 45.0f));
  scene.ticks(1);
  climber->teleport(Vector3(30.0f, 0.7f, 34.0f), 0.0f);
  scene.ticks(2);
  ASSERT_TRUE(fire->lit);
  EXPECT_EQ(saved_last_camp(), "t3");

  // The next start of the game: the save is read before the world is built.
  scene.root()->remove_child(world);
  SaveGame::reset_memory();
  ASSERT_TRUE(SaveGame::load_from_disk());
  LevelBuilder* again = build_world();
  Campfire* burning = add_camp(again, "t3", Vector3(30.0f, 0.0f, 30.0f));
  Campfire* cold = add_camp(again, "t4", Vector3(40.0f, 0.0f, 30.0f));
  EXPECT_TRUE(burning->lit);
  EXPECT_TRUE(burning->flames()->is_visible());
  EXPECT_FALSE(burning->embers()->is_visible());
  EXPECT_FLOAT_EQ(burning->growth(), 1.0f);
  EXPECT_FALSE(cold->lit);
}

TEST_F(CampWorldTest, StartingAtTheBaseSpawnKeepsTheSavedCampUntilTheClimberWalksBackIn) {
  SaveGame::light_camp("t3");
  SaveGame::save();
  SaveGame::reset_memory();
  ASSERT_TRUE(SaveGame::load_from_disk());

  // The world's own base camp: its fire and the checkpoint round the base spawn.
  LevelBuilder* world = build_world();
  Campfire* base = world->base_fire.get();
  Checkpoint* cp = world->base_checkpoint.get();
  ASSERT_TRUE(base && cp);
  ASSERT_EQ(cp->campfire.get(), base);
  ASSERT_NE(cp->flag_mesh.get(), nullptr);
  const auto grey = cp->flag_mesh->material();
  spawn(GameFlow::BASE_SPAWN, 1.0f);
  root->use_local_input = false;

  scene.ticks(120);
  ASSERT_TRUE(cp->overlaps(climber));
  EXPECT_EQ(SaveGame::last_camp, "t3");
  EXPECT_EQ(saved_last_camp(), "t3");
  EXPECT_EQ(climber->camp_title, "");
  EXPECT_EQ(cp->flag_mesh->material(), grey);
  EXPECT_TRUE(recorder->saves.empty());

  // Arriving at the base spawn from elsewhere arrives at the base camp.
  climber->teleport(Vector3(0.0f, 0.7f, 30.0f), 0.0f);
  scene.ticks(5);
  climber->teleport(GameFlow::BASE_SPAWN, 0.0f);
  scene.ticks(5);
  EXPECT_EQ(climber->checkpoint_name, "Базовый лагерь");
  EXPECT_EQ(SaveGame::last_camp, "base");
  EXPECT_EQ(saved_last_camp(), "base");
  EXPECT_EQ(climber->camp_title, "Базовый лагерь");
  EXPECT_EQ(cp->flag_mesh->material(), Toon::material(Checkpoint::C_FLAG_REACHED, Checkpoint::FLAG_OUTLINE));
  EXPECT_THAT(recorder->saves, ElementsAre("camps"));
  EXPECT_TRUE(recorder->toasts.empty());
}

TEST_F(CampWorldTest, TheCheckpointFlagStandsInsideTheBoxEdgeWithItsTipPointingAway) {
  LevelBuilder* world = build_world();
  Checkpoint* cp = world->_checkpoint("Первая полка", Vector3(2.0f, 12.0f, -5.0f), Vector3(6.0f, 2.5f, 3.0f));
  EXPECT_EQ(cp->parent(), world->_route.get());
  EXPECT_EQ(cp->checkpoint_name, "Первая полка");
  EXPECT_EQ(cp->size, Vector3(6.0f, 2.5f, 3.0f));
  EXPECT_EQ(cp->basis().get_scale(), Vector3(1.0f));
  eng::MeshInstance3D* cloth = cp->flag_mesh.get();
  ASSERT_NE(cloth, nullptr);
  // The prism's apex (top of its triangle) is the flag's tip.
  const Vector3 tip = cloth->global_transform().xform(Vector3(0.0f, 0.35f, 0.0f));
  const Vector3 pole_foot(2.0f + 3.0f - 0.3f, 12.0f, -5.0f);
  EXPECT_NEAR(tip.x, pole_foot.x + 0.36f + 0.35f, 1e-4f);
  EXPECT_NEAR(tip.y, pole_foot.y + 1.9f, 1e-4f);
  EXPECT_NEAR(tip.z, pole_foot.z, 1e-4f);
}

}  // namespace
}  // namespace tez
