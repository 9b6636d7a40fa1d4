// A scene tree with fonts, input and the interface service, and one layer of 800 x 600.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_service.h"

namespace tez_test {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto fonts = eng::FontService::create_default(&error);
    ASSERT_TRUE(fonts) << error;
    this->fonts = tree.add_service(std::move(fonts));
    input = tree.add_service(std::make_unique<eng::Input>(&tree));
    ui = tree.add_service(std::make_unique<eng::UiService>(tree));
    ui->set_view_size(eng::Vector2(800, 600));
    layer = tree.root()->make_child<eng::UiLayer>("Layer", 1);
  }

  void layout() { ui->update_layout(); }
  // Feeds an event the way the window would; true when anything consumed it.
  bool feed(const eng::InputEvent& ev) { return input->feed_event(ev); }
  bool click(eng::Vector2 at) {
    const bool down = feed(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, true, at));
    feed(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, false, at));
    return down;
  }
  bool key(eng::Key k) {
    const bool down = feed(eng::InputEvent::make_key(k, true));
    feed(eng::InputEvent::make_key(k, false));
    return down;
  }

  eng::SceneTree tree;
  eng::FontService* fonts = nullptr;
  eng::Input* input = nullptr;
  eng::UiService* ui = nullptr;
  eng::UiLayer* layer = nullptr;
};

}  // namespace tez_test
