// A player rig in a physics world with camps around it: a recording overlay ("hud"), climbing
// team ("team"), save listener and game flow ("game_flow"), the effects node, and a fresh
// in-memory save over a scratch data folder. Builders for fires and checkpoints.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coop/i_team_camps.h"
#include "core/i_save_listener.h"
#include "core/juice.h"
#include "core/save_game.h"
#include "engine/core/format.h"
#include "game/i_game_flow.h"
#include "tests/support/rig_fixture.h"
#include "ui/i_hud.h"
#include "world/campfire.h"
#include "world/checkpoint.h"

namespace tez::test {

class CampRecorder : public eng::Node, public IHud, public ITeamCamps, public ISaveListener, public IGameFlow {
 public:
  CampRecorder() : eng::Node("CampRecorder") {
    add_to_group("hud");
    add_to_group("team");
    add_to_group(SaveGame::LISTENERS);
    add_to_group(IGameFlow::GROUP);
  }
  void show_event(std::string_view text, float seconds) override { toasts.push_back(eng::fmt("%s|%.1f", text, seconds)); }
  void on_camp_lit(Campfire& fire, Climber& climber) override {
    camp_lit.push_back(fire.camp_id + (climber.is_inside_tree() ? "" : "?"));
  }
  void on_save_changed(std::string_view what) override { saves.emplace_back(what); }
  bool menu_available() const override { return menu; }
  void open_camps_menu(std::string_view camp_id) override {
    menus.push_back(eng::fmt("%s%s", camp_id, tree()->in_physics_tick() ? " (inside the step)" : ""));
  }
  void open_pause_menu(std::string_view screen) override { menus.push_back(eng::fmt("pause %s", screen)); }

  bool menu = true;
  std::vector<std::string> toasts;
  std::vector<std::string> camp_lit;
  std::vector<std::string> saves;
  std::vector<std::string> menus;
};

class CampFixture : public RigFixture {
 public:
  void SetUp() override {
    RigFixture::SetUp();
    SaveGame::reset_for_tests();
    SaveGame::reset_memory();
    SaveGame::persist = true;
    recorder = scene.root()->add_child(std::make_unique<CampRecorder>());
    juice = scene.root()->add_child(std::make_unique<Juice>());
  }
  void TearDown() override {
    SaveGame::reset_for_tests();
    RigFixture::TearDown();
  }

  // A fire of that camp on the ground at position as its maker sets it up, titled after its
  // id, its spawn 1.5 m in front of it.
  static std::unique_ptr<Campfire> make_fire(const std::string& camp_id, const eng::Vector3& position, bool lit = false,
                                             bool big = false) {
    auto f = std::make_unique<Campfire>("Campfire_" + camp_id);
    f->camp_id = camp_id;
    f->title = camp_id == "base" ? "Базовый лагерь" : "Лагерь «" + camp_id + "»";
    f->lit = lit;
    f->big = big;
    f->set_position(position);
    f->spawn_point = position + eng::Vector3(0.0f, 0.7f, 1.5f);
    f->spawn_yaw = 0.5f;
    return f;
  }
  // Such a fire under parent (the scene's root by default), its ignited events recorded.
  Campfire* add_fire(const std::string& camp_id, const eng::Vector3& position = eng::Vector3(0.0f), bool lit = false,
                     bool big = false, eng::Node* parent = nullptr) {
    Campfire* fire = (parent ? parent : scene.root())->add_child(make_fire(camp_id, position, lit, big));
    fire->ignited.connect([this](Campfire* who) { ignited.push_back(who->camp_id); });
    return fire;
  }

  CampRecorder* recorder = nullptr;
  Juice* juice = nullptr;
  std::vector<std::string> ignited;
};

}  // namespace tez::test
