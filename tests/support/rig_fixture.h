// A player rig from the player scene in a real physics world with the input service and the
// game's default bindings, stepped by hand, over a floor; the per-user data folder points at a
// fresh temporary folder. Helpers feed keys and mouse events the way the window would.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/touch_mode.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/input/default_bindings.h"
#include "player/belay_rope.h"
#include "player/climber_debug_draw.h"
#include "player/input/local_input_source.h"
#include "player/orbit_camera.h"
#include "player/player_scene.h"
#include "tests/core/temp_data_dir.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace tez::test {

class RigFixture : public ::testing::Test {
 public:
  void SetUp() override {
    TouchMode::reset_for_tests();
    OrbitCamera::pause_opens_menu = false;
    LocalInputSource::pending_emote = 0;
    input = scene.tree.add_service(std::make_unique<eng::Input>(&scene.tree));
    input->set_map(default_bindings());
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  // The rig with its climber at position (gravity off unless given), added to the scene.
  PlayerRoot* spawn(const eng::Vector3& position = eng::Vector3(0.0f, 1.0f, 0.0f), float gravity_scale = 0.0f) {
    std::unique_ptr<PlayerRoot> made = PlayerScene::instantiate();
    auto* c = made->get_node_as<Climber>("Climber");
    c->config.gravity_scale = gravity_scale;
    c->set_position(position);
    root = scene.root()->add_child(std::move(made));
    climber = root->climber.get();
    rig = root->camera_rig.get();
    source = root->input_source.get();
    rope = root->belay_rope.get();
    return root;
  }

  void key(eng::Key k, bool down) { input->feed_event(eng::InputEvent::make_key(k, down)); }
  void mouse(eng::MouseButton b, bool down) { input->feed_event(eng::InputEvent::make_mouse_button(b, down)); }
  void motion(const eng::Vector2& rel) { input->feed_event(eng::InputEvent::make_mouse_motion(eng::Vector2(0.0f), rel)); }
  void wheel(float steps) { input->feed_event(eng::InputEvent::make_mouse_wheel(eng::Vector2(0.0f, steps))); }
  // One physics tick; returns the frame the rig pushed to the climber in it.
  const ClimbInputFrame& tick() {
    scene.ticks(1);
    return climber->last_input;
  }

  TempDataDir data_dir;
  PhysicsScene scene;
  eng::Input* input = nullptr;
  PlayerRoot* root = nullptr;
  Climber* climber = nullptr;
  OrbitCamera* rig = nullptr;
  LocalInputSource* source = nullptr;
  BelayRope* rope = nullptr;
};

}  // namespace tez::test
