// The in-game overlay over a player rig in a real physics world, with fonts, input (the game's
// bindings), the interface service at 1280 x 720 and a silent audio service, over a fresh save
// in memory and a scratch data folder. Frames are stepped by hand; ticks only where a test
// wants the climber to move. A drawing suite adds its renderer first (see add_services).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/difficulty.h"
#include "core/touch_mode.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_service.h"
#include "game/i_game_flow.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/input/touch_input.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "player/player_scene.h"
#include "tests/support/physics_scene.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/game_hud.h"
#include "ui/i_team_hud.h"
#include "ui/i_touch_controls.h"

namespace tez::test {

// A game flow that records the pause menus asked of it.
class FlowRecorder : public eng::Node, public IGameFlow {
 public:
  FlowRecorder() : eng::Node("FlowRecorder") { add_to_group(IGameFlow::GROUP); }
  bool menu_available() const override { return available; }
  void open_camps_menu(std::string_view id) override { menus.push_back("camps " + std::string(id)); }
  void open_pause_menu(std::string_view screen) override { menus.push_back("pause " + std::string(screen)); }
  bool available = true;
  std::vector<std::string> menus;
};

// A team overlay that answers as told.
class TeamHudStub : public eng::Node, public ITeamHud {
 public:
  TeamHudStub() : eng::Node("TeamHudStub") { add_to_group(ITeamHud::GROUP); }
  void show_finale(const TeamSummary&) override { finale = true; }
  void hide_finale() override { finale = false; }
  bool is_finale_open() const override { return finale; }
  bool is_over_ui(const eng::Vector2& p) const override { return over.has_point(p); }
  bool finale = false;
  eng::Rect2 over{0.0f, 0.0f, 0.0f, 0.0f};
};

// Touch controls that only hand out an assistant and remember being suspended.
class TouchControlsStub : public eng::Control, public ITouchControls {
 public:
  TouchControlsStub() : eng::Control("TouchControls") { mouse_filter = MouseFilter::IGNORE; }
  void set_suspended(bool on) override { suspended = on; }
  TouchInput* touch_assistant() const override { return assistant; }
  bool suspended = false;
  TouchInput* assistant = nullptr;
};

class HudFixture : public UiServicesFixture {
 public:
  void SetUp() override {
    UiServicesFixture::SetUp();
    OrbitCamera::pause_opens_menu = false;
    add_services();
    add_ui_services(scene.tree);
  }
  // Services that must come before the interface service (a renderer).
  virtual void add_services() {}

  // The rig with its climber at a position (no gravity), and the overlay after it.
  void build(const eng::Vector3& at = eng::Vector3(0.0f, 1.0f, 0.0f)) {
    spawn(at);
    hud = scene.root()->make_child<GameHUD>("HUD");
    frames(2);  // binds the climber, then hooks its rope
  }
  // A rig; a second one (not primary) stands for a teammate on this machine.
  Climber* spawn(const eng::Vector3& at, bool primary = true) {
    std::unique_ptr<PlayerRoot> made = PlayerScene::instantiate("Player");
    auto* c = made->get_node_as<Climber>("Climber");
    c->config.gravity_scale = 0.0f;
    c->set_position(at);
    c->is_primary = primary;
    if (!primary) return scene.root()->add_child(std::move(made))->climber.get();
    player = scene.root()->add_child(std::move(made));
    climber = player->climber.get();
    rope = player->belay_rope.get();
    return climber;
  }

  void frames(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) scene.tree.frame(dt);
  }
  // Touch mode switched the way the game does it (stored, listeners told).
  void set_touch(bool on) { TouchMode::set_enabled(on, &scene.tree); }

  // A click with the pointer free (a captured pointer steers the camera).
  void click(const eng::Control* c) {
    input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);
    const eng::Vector2 at = c->global_rect().center();
    input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, true, at));
    input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, false, at));
    frames();
  }
  void tap(const eng::Control* c) {
    const eng::Vector2 at = c->global_rect().center();
    input->feed_event(eng::InputEvent::make_touch(0, true, at));
    input->feed_event(eng::InputEvent::make_touch(0, false, at));
    frames();
  }
  void press(eng::Key k) {
    input->feed_event(eng::InputEvent::make_key(k, true));
    input->feed_event(eng::InputEvent::make_key(k, false));
    frames();
  }

  PhysicsScene scene;
  PlayerRoot* player = nullptr;
  Climber* climber = nullptr;
  BelayRope* rope = nullptr;
  GameHUD* hud = nullptr;
};

}  // namespace tez::test
