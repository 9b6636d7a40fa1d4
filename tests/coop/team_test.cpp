// The live team and the slot colours.
#include "coop/team.h"

#include <gtest/gtest.h>

#include "coop/team_handle.h"
#include "core/phys_layers.h"
#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

// The active team follows membership of the scene tree: joining sets it, and leaving, by removal
// or by being freed, clears it back to null.
TEST(TeamTest, TheActiveTeamIsTheOneInTheScene) {
  EXPECT_EQ(Team::get_active(), nullptr);
  {
    eng::SceneTree tree;
    auto* team = tree.root()->make_child<Team>();
    EXPECT_EQ(Team::get_active(), team);
    // remove_child hands back ownership, so the same object lives on in out and the team pointer
    // is still valid when it rejoins.
    std::unique_ptr<eng::Node> out = tree.root()->remove_child(team);
    EXPECT_EQ(Team::get_active(), nullptr);
    tree.root()->add_child(std::move(out));
    EXPECT_EQ(Team::get_active(), team);
    team->queue_free();
    // queue_free only defers the deletion and the flush carries it out, so the null check has to
    // come after it.
    tree.flush_frees();
    EXPECT_EQ(Team::get_active(), nullptr);
    // A team left outside the scene is no team either.
    Team loose;
    EXPECT_EQ(Team::get_active(), nullptr);
  }
  EXPECT_EQ(Team::get_active(), nullptr);
}

TEST(TeamTest, SlotColoursClampTheSlot) {
  const struct {
    int slot;
    eng::Color color;
  } cases[] = {
      {-3, eng::Color(1.0f, 0.56f, 0.2f)},  {0, eng::Color(1.0f, 0.56f, 0.2f)},   {1, eng::Color(0.35f, 0.74f, 1.0f)},
      {2, eng::Color(0.5f, 0.9f, 0.38f)},   {3, eng::Color(0.96f, 0.46f, 0.86f)}, {9, eng::Color(0.96f, 0.46f, 0.86f)},
  };
  // Slots below 0 take the colour of slot 0 and slots above 3 that of slot 3: -3 gives orange, 9
  // gives pink.
  for (const auto& c : cases) EXPECT_EQ(Team::color_of(c.slot), c.color) << c.slot;
}

TEST(TeamTest, AHandleGripsLikeASolidHoldWithoutRest) {
  TeamHandle handle;
  EXPECT_EQ(handle.collision_layer(), PhysLayers::TEAM);
  EXPECT_EQ(handle.collision_mask(), 0u);
  EXPECT_FLOAT_EQ(handle.get_grip_multiplier(), 1.15f);
  const SurfaceInfo info = handle.get_surface_info();
  EXPECT_EQ(info.surface, 0);
  EXPECT_FLOAT_EQ(info.drain, 1.15f);
  EXPECT_EQ(info.slide, 0.0f);
  EXPECT_FALSE(info.rest);
}

}  // namespace
}  // namespace tez
