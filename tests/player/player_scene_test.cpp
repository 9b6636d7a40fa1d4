// The player scene's tree and the rig's wiring: names and classes, the climber's tether, the
// camera's target, frames pushed every tick only while local input is on, the debug overlay
// on F3, and a second rig from the same factory.
#include "player/player_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/rig_fixture.h"

namespace tez::test {
namespace {

using eng::Key;
using eng::Vector3;

using PlayerSceneTest = RigFixture;

// The wiring checks need a spawned rig. The second rig further down must tie its climber to its
// own rope, not share the first one's.
TEST_F(PlayerSceneTest, TheRigHasItsNamedTreeAndWiresItsPartsOnceReady) {
  spawn();
  EXPECT_TRUE(PlayerScene::has_expected_tree(*root));
  EXPECT_EQ(root->name(), "Player");
  EXPECT_EQ(climber->tether.get(), rope);
  EXPECT_EQ(rope->climber.get(), climber);
  EXPECT_EQ(rig->target.get(), climber);
  EXPECT_EQ(source->camera_rig.get(), rig);
  EXPECT_EQ(source->touch->climber.get(), climber);
  EXPECT_EQ(source->touch->camera_rig.get(), rig);
  EXPECT_EQ(root->debug_draw->climber.get(), climber);
  EXPECT_FALSE(root->debug_draw->is_visible()) << "the overlay starts hidden";
  EXPECT_EQ(scene.tree.first_node_in_group(LocalInputSource::GROUP), source);
  // The collision capsule is the climber's own child.
  EXPECT_NE(climber->find_child("CollisionShape"), nullptr);
  // Co-op instances the same scene again.
  auto* second = scene.root()->add_child(PlayerScene::instantiate("Player2"));
  EXPECT_TRUE(PlayerScene::has_expected_tree(*second));
  EXPECT_EQ(second->climber->tether.get(), second->belay_rope.get());
  EXPECT_NE(second->climber.get(), climber);
}

// These rigs come straight from the factory and are never added to a scene, so the test sees the
// tree before the climber's own setup has run.
TEST_F(PlayerSceneTest, TheRootHoldsExactlyItsFiveNamedPartsAndAMissingOneIsNoticed) {
  std::unique_ptr<PlayerRoot> made = PlayerScene::instantiate();
  std::vector<std::string> names;
  for (const auto& child : made->children()) names.push_back(child->name());
  // Comparing whole vectors pins the order as well as the names, and an extra child fails too.
  EXPECT_EQ(names, (std::vector<std::string>{"Climber", "InputSource", "CameraRig", "DebugDraw", "BelayRope"}));
  std::vector<std::string> under_climber;
  for (const auto& child : made->get_node("Climber")->children()) under_climber.push_back(child->name());
  EXPECT_EQ(under_climber, std::vector<std::string>{"Visual"}) << "the climber adds its capsule itself";
  // The same check also passes on the spawned rig, whose climber has gained its capsule by then,
  // so that additional child does not upset it.
  EXPECT_TRUE(PlayerScene::has_expected_tree(*made));
  // One direct child of the root, one node deep in the camera chain and one child of the climber.
  // Each pass starts from a fresh rig, so a false result comes from that single removal.
  for (const char* path : {"DebugDraw", "CameraRig/Pitch/SpringArm/Camera", "Climber/Visual"}) {
    std::unique_ptr<PlayerRoot> broken = PlayerScene::instantiate();
    eng::Node* n = broken->get_node(path);
    ASSERT_NE(n, nullptr) << path;
    n->parent()->remove_child(n);
    EXPECT_FALSE(PlayerScene::has_expected_tree(*broken)) << path;
  }
}

TEST_F(PlayerSceneTest, FramesArePushedEveryTickOnlyWhileLocalInputIsOn) {
  spawn();
  key(Key::W, true);
  scene.ticks(1);
  // The serial tells frames apart even when their contents match: W stays held across both ticks,
  // so comparing move alone could not show a second push.
  const std::uint64_t first = climber->last_input.serial();
  EXPECT_NEAR(climber->last_input.move.y, 1.0f, 1e-5f);
  scene.ticks(1);
  EXPECT_NE(climber->last_input.serial(), first) << "a new frame each tick";
  root->use_local_input = false;
  EXPECT_FALSE(root->takes_local_input());
  // Taken after the switch with no tick in between, so a push during the three ticks below would
  // change it.
  const std::uint64_t kept = climber->last_input.serial();
  key(Key::W, false);
  scene.ticks(3);
  EXPECT_EQ(climber->last_input.serial(), kept);
}

TEST_F(PlayerSceneTest, F3FlipsTheDebugOverlayAndKeyRepeatsDoNot) {
  spawn();
  ClimberDebugDraw* dd = root->debug_draw.get();
  key(Key::F3, true);
  EXPECT_TRUE(dd->is_visible());
  // The last argument marks the event as a repeat; a flip here would hide the overlay again.
  input->feed_event(eng::InputEvent::make_key(Key::F3, true, true));  // repeat
  EXPECT_TRUE(dd->is_visible());
  // Releasing first makes the next press a new one, which flips the overlay from shown back to
  // hidden.
  key(Key::F3, false);
  key(Key::F3, true);
  EXPECT_FALSE(dd->is_visible());
}

}  // namespace
}  // namespace tez::test
