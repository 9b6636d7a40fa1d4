/*
 * Checks the handle bodies a climber gets from enable_team_handles(): one for each body part,
 * placed where get_part_world() says the part is. They must sit on the team layer yet be excluded
 * from the climber's own queries. The test then moves the climber without running a tick, so the
 * handles follow through the explicit place() call, and finally switches them off.
 */
#include "coop/team_handles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/phys_layers.h"
#include "engine/physics/physics_world.h"
#include "player/climber.h"
#include "tests/support/physics_scene.h"

namespace tez {
namespace {

TEST(TeamHandles, FollowTheClimbersPartsAndStayOutOfItsOwnQueries) {
  test::PhysicsScene scene;
  auto* climber = scene.root()->make_child<Climber>("Climber");
  climber->set_global_position(eng::Vector3(2.0f, 1.0f, -3.0f));
  // A turned climber shows up part offsets that were not rotated with the body.
  climber->facing_yaw = 0.7f;
  climber->enable_team_handles();
  climber->enable_team_handles();  // once only
  ASSERT_TRUE(climber->handles);
  auto* handles = dynamic_cast<TeamHandles*>(climber->handles.get());
  ASSERT_NE(handles, nullptr);
  EXPECT_EQ(handles->name(), "TeamHandles");
  // Looks for the name a second set of handles would have got.
  EXPECT_EQ(climber->find_child("TeamHandles2"), nullptr);

  const std::vector<eng::ObjectId> ids = handles->rids();
  ASSERT_EQ(ids.size(), 5u);
  for (eng::ObjectId id : ids) {
    // Otherwise a climber's own queries could hit the handles on its own body.
    const auto& ex = climber->query_exclusions();
    EXPECT_NE(std::find(ex.begin(), ex.end(), id), ex.end());
  }
  for (int part = 0; part < TeamHandles::PART_COUNT; ++part) {
    TeamHandle* body = handles->handle(part);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->name(), "Handle" + std::to_string(part));
    EXPECT_EQ(static_cast<int>(body->part), part);
    EXPECT_EQ(body->climber.get(), climber);
    EXPECT_EQ(body->collision_layer(), PhysLayers::TEAM);
    const eng::Vector3 want = climber->get_part_world(part);
    EXPECT_NEAR(glm::distance(body->global_position(), want), 0.0f, 1e-4f) << part;
  }
  EXPECT_EQ(handles->handle(5), nullptr);
  EXPECT_EQ(handles->handle(-1), nullptr);
  EXPECT_EQ(TeamHandles::part_name(2), "за рюкзак");
  EXPECT_TRUE(TeamHandles::part_name(7).empty());

  // The handles follow a moved climber on place(), and can be switched off the team layer.
  climber->set_global_position(eng::Vector3(0.0f, 4.0f, 0.0f));
  handles->place();
  EXPECT_NEAR(glm::distance(handles->handle(TeamHandle::PACK)->global_position(),
                            climber->get_part_world(TeamHandle::PACK)), 0.0f, 1e-4f);
  // On layer 0 no collision mask matches the bodies, though they still exist.
  handles->set_enabled(false);
  EXPECT_EQ(handles->handle(0)->collision_layer(), 0u);
}

}  // namespace
}  // namespace tez
