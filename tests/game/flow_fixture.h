// A small main scene run as the game itself: the player rig, three campfires (the base camp,
// "t2" and "t3"), a recording overlay named "HUD", the effects node and the game flow, over a
// scratch data folder and a silent audio service. Stepped by hand, a tick and a frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/difficulty.h"
#include "core/juice.h"
#include "core/save_game.h"
#include "core/touch_mode.h"
#include "engine/audio/audio_server.h"
#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/game_flow.h"
#include "player/climber.h"
#include "player/input/default_bindings.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "player/player_scene.h"
#include "tests/core/temp_data_dir.h"
#include "tests/support/physics_scene.h"
#include "tests/world/camp_fixture.h"
#include "ui/i_hud.h"
#include "ui/i_hud_modes.h"
#include "ui/main_menu.h"
#include "world/campfire.h"
#include "world/i_unlock_banner.h"

namespace tez::test {

class HudRecorder : public eng::Node, public IHud, public IHudModes, public IUnlockBanner {
 public:
  HudRecorder() : eng::Node("HUD") { add_to_group("hud"); }
  void show_event(std::string_view text, float seconds) override { lines.push_back(eng::fmt("toast %s|%.1f", text, seconds)); }
  void show_title() override { lines.emplace_back("title"); }
  void set_menu_mode(bool on) override { menu_mode = on; }
  bool is_menu_mode() const override { return menu_mode; }
  bool is_finale() const override { return finale; }
  void show_unlock(std::string_view item, std::string_view source) override {
    lines.push_back(eng::fmt("unlock %s|%s", item, source));
  }

  bool menu_mode = false;
  bool finale = false;
  std::vector<std::string> lines;
};

class FlowFixture : public ::testing::Test {
 public:
  static constexpr eng::Vector3 BASE_FIRE{5.5f, 0.0f, 17.0f};
  static constexpr eng::Vector3 T2_FIRE{12.0f, 20.0f, -20.0f};
  static constexpr eng::Vector3 T3_FIRE{-14.0f, 40.0f, -30.0f};

  void SetUp() override {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
    OrbitCamera::pause_opens_menu = false;
    input = scene.tree.add_service(std::make_unique<eng::Input>(&scene.tree));
    input->set_map(default_bindings());
    eng::AudioServer::Options audio;
    audio.output = eng::AudioServer::Output::NONE;
    scene.tree.add_service(std::make_unique<eng::AudioServer>(audio));
    scene.tree.add_service(eng::Renderer::create_null());
  }
  void TearDown() override {
    OrbitCamera::pause_opens_menu = false;
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
  }

  // Takes the scene out and starts again from a fresh save and data folder (tables of cases).
  void reset() {
    if (flow) scene.root()->remove_child(flow->parent());
    flow = nullptr;
    player = nullptr;
    climber = nullptr;
    hud = nullptr;
    base = t2 = t3 = nullptr;
    scene.tree.set_paused(false);
    OrbitCamera::pause_opens_menu = false;
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir.file(""), ec))
      std::filesystem::remove_all(entry.path(), ec);
  }

  struct Options {
    bool real_run = true;
    bool player = true;
    bool hud = true;
    bool fires = true;
  };

  // Builds the scene (made the running scene before it enters, as the game does, unless
  // real_run is off) and runs the first tick, which finishes the flow's set-up.
  GameFlow* build(Options o) {
    auto main = std::make_unique<eng::Node3D>("Main");
    if (o.player) {
      std::unique_ptr<PlayerRoot> made = PlayerScene::instantiate("Player");
      auto* c = made->get_node_as<Climber>("Climber");
      c->config.gravity_scale = 0.0f;
      c->set_position(GameFlow::BASE_SPAWN);
      player = main->add_child(std::move(made));
    }
    if (o.fires) {
      base = main->add_child(make_fire("base", BASE_FIRE, 0, true));
      t2 = main->add_child(make_fire("t2", T2_FIRE, 2, false));
      t3 = main->add_child(make_fire("t3", T3_FIRE, 3, false));
    }
    if (o.hud) hud = main->add_child(std::make_unique<HudRecorder>());
    main->make_child<Juice>("Juice");
    flow = main->make_child<GameFlow>("Game");
    if (o.real_run) scene.tree.set_current_scene(main.get());
    scene.root()->add_child(std::move(main));
    step_ticks(1);
    if (player) climber = player->climber.get();
    return flow;
  }
  GameFlow* build() { return build(Options{}); }

  // The camp tests' fire (titled after its id, its spawn 1.5 m in front), on a tier.
  static std::unique_ptr<Campfire> make_fire(const std::string& id, const eng::Vector3& at, int tier, bool lit) {
    std::unique_ptr<Campfire> f = CampFixture::make_fire(id, at, lit);
    f->tier = tier;
    return f;
  }

  void step_ticks(int n) {
    for (int i = 0; i < n; ++i) scene.tree.tick();
  }
  // A tick and a frame per 1/60 s.
  void run(double seconds) {
    const int n = int(seconds * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) {
      scene.tree.tick();
      scene.tree.frame(1.0 / 60.0);
    }
  }
  // Frames only (what the run timer and the music follow).
  void frames(double seconds, double dt = 1.0 / 60.0) {
    const int n = int(seconds / dt + 0.5);
    for (int i = 0; i < n; ++i) scene.tree.frame(dt);
  }
  void press(eng::Key k) {
    input->feed_event(eng::InputEvent::make_key(k, true));
    input->feed_event(eng::InputEvent::make_key(k, false));
  }
  void press_pad(eng::PadButton b) {
    input->feed_event(eng::InputEvent::make_pad_button(0, b, true));
    input->feed_event(eng::InputEvent::make_pad_button(0, b, false));
  }

  std::filesystem::path save_file() const { return data_dir.file(std::string(SaveGame::FILE_NAME)); }
  bool saved() const { return std::filesystem::exists(save_file()); }
  void forget_save_file() const {
    std::error_code ec;
    std::filesystem::remove(save_file(), ec);
  }
  // A climb started from the title menu and its fade run out: the game is in play.
  void to_play() {
    flow->start_new();
    run(1.2);
    if (hud) hud->lines.clear();
  }

  TempDataDir data_dir;
  PhysicsScene scene;
  eng::Input* input = nullptr;
  GameFlow* flow = nullptr;
  PlayerRoot* player = nullptr;
  Climber* climber = nullptr;
  HudRecorder* hud = nullptr;
  Campfire* base = nullptr;
  Campfire* t2 = nullptr;
  Campfire* t3 = nullptr;
};

}  // namespace tez::test
