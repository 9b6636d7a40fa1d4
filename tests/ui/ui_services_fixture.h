// What the interface fixtures stand on: a fresh save in memory over a scratch data folder and
// touch mode off around each test, and in a tree the services of the interface: fonts, input
// with the game's bindings, the interface service at 1280 x 720 and a silent audio service.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/save_game.h"
#include "core/touch_mode.h"
#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/ui_service.h"
#include "player/input/default_bindings.h"
#include "tests/core/temp_data_dir.h"

namespace tez::test {

class UiServicesFixture : public ::testing::Test {
 public:
  static constexpr float W = 1280.0f;
  static constexpr float H = 720.0f;

  void SetUp() override {
    SaveGame::reset_for_tests();
    SaveGame::reset_memory();
    TouchMode::reset_for_tests();
  }
  void TearDown() override {
    SaveGame::reset_for_tests();
    TouchMode::reset_for_tests();
  }

  // Fonts, input, the interface service and silent audio, in that order.
  void add_ui_services(eng::SceneTree& tree) {
    std::string error;
    auto f = eng::FontService::create_default(&error);
    ASSERT_TRUE(f) << error;
    fonts = tree.add_service(std::move(f));
    input = tree.add_service(std::make_unique<eng::Input>(&tree));
    input->set_map(default_bindings());
    ui = tree.add_service(std::make_unique<eng::UiService>(tree));
    ui->set_view_size(eng::Vector2(W, H));
    eng::AudioServer::Options audio;
    audio.output = eng::AudioServer::Output::NONE;
    tree.add_service(std::make_unique<eng::AudioServer>(audio));
  }

  TempDataDir data_dir;
  eng::FontService* fonts = nullptr;
  eng::Input* input = nullptr;
  eng::UiService* ui = nullptr;
};

}  // namespace tez::test
