// The menu layer on its own in a tree with fonts, input (the game's bindings), the interface
// service at 1280 x 720 and a silent audio service, under a recording flow that owns three
// campfires ("base", "t2" at 20 m on tier 2, "t3" at 40 m on tier 3). A fresh save in memory
// over a scratch data folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/difficulty.h"
#include "engine/input/input.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_service.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/big_button.h"
#include "ui/i_coop_menu_flow.h"
#include "ui/i_menu_flow.h"
#include "ui/main_menu.h"
#include "world/campfire.h"

namespace tez::test {

// Stands in for the game behind the menu: each menu request is written to calls as a line of text
// with its arguments, and the co-op entry points also return the stored answer. The fixture then
// builds the tree in a fixed order: services, this flow, its three campfires, and last the menu as
// a child of the flow. The helpers feed input events and run frames, so a test can press, click or
// open a screen and then read calls or the focused control. A test that needs a co-op failure sets
// answer before it acts.
class RecordingFlow : public eng::Node3D, public IMenuFlow, public ICoopMenuFlow {
 public:
  CoopNet::Error coop_host() override {
    calls.emplace_back("coop_host");
    return answer;
  }
  CoopNet::Error coop_join(std::string_view text) override {
    calls.push_back("coop_join " + std::string(text));
    return answer;
  }
  CoopNet::Error coop_join_room(std::string_view ip, int port) override {
    calls.push_back("coop_join_room " + std::string(ip) + ":" + std::to_string(port));
    return answer;
  }
  void coop_local() override { calls.emplace_back("coop_local"); }
  void coop_leave_lobby() override { calls.emplace_back("coop_leave_lobby"); }
  void coop_start() override { calls.emplace_back("coop_start"); }
  // What the co-op entry points answer.
  CoopNet::Error answer = CoopNet::Error::OK;
  RecordingFlow() : eng::Node3D("Flow") {}
  void resume() override { calls.emplace_back("resume"); }
  void start_new() override { calls.emplace_back("start_new"); }
  void continue_last() override { calls.emplace_back("continue_last"); }
  void travel_to(std::string_view id) override { calls.push_back("travel_to " + std::string(id)); }
  void open_main_menu() override { calls.emplace_back("open_main_menu"); }
  void quit_game() override { calls.emplace_back("quit_game"); }
  // Goes by this list of ids rather than by child order, so the result is base, t2, t3 with
  // missing ones left out. A fire added under another id is found by find_fire but does not appear
  // here.
  std::vector<Campfire*> fires() const override {
    std::vector<Campfire*> out;
    for (const char* id : {"base", "t2", "t3"})
      if (Campfire* f = find_fire(id)) out.push_back(f);
    return out;
  }
  // The menu is a child of the flow too, so the cast is what skips it. With two fires of one id,
  // the first added wins.
  Campfire* find_fire(std::string_view id) const override {
    for (const auto& c : children())
      if (auto* f = dynamic_cast<Campfire*>(c.get()); f && f->camp_id == id) return f;
    return nullptr;
  }
  std::vector<std::string> calls;
};

class MenuFixture : public UiServicesFixture {
 public:
  void SetUp() override {
    UiServicesFixture::SetUp();
    // A fatal failure here leaves SetUp at once, with flow and menu still null.
    ASSERT_NO_FATAL_FAILURE(add_ui_services(tree));
    flow = tree.root()->make_child<RecordingFlow>();
    add_fire("base", "Базовый лагерь", 0, eng::Vector3(5.5f, 0.0f, 17.0f));
    add_fire("t2", "Лагерь «Скальный»", 2, eng::Vector3(10.0f, 20.2f, -20.0f));
    add_fire("t3", "Лагерь «Ледовый»", 3, eng::Vector3(-10.0f, 39.6f, -30.0f));
    // The menu gets its flow handle while still outside the tree, so it is already set when
    // add_child brings the menu in.
    auto m = std::make_unique<MainMenu>();
    m->flow = eng::Handle<eng::Node>(flow);
    menu = flow->add_child(std::move(m));
  }
  Campfire* add_fire(const std::string& id, const std::string& title, int tier, const eng::Vector3& at) {
    auto f = std::make_unique<Campfire>("Campfire_" + id);
    f->camp_id = id;
    f->title = title;
    f->tier = tier;
    f->lit = id == "base";
    f->set_position(at);
    return flow->add_child(std::move(f));
  }

  // Rendered frames of 1/60 s (fades, deferred focus, layout).
  void frames(double seconds = 1.0 / 60.0) {
    // Rounds to whole frames with a floor of one: 1.5 s gives int(90.5) = 90 frames, and 0 s still
    // runs one.
    const int n = std::max(1, int(seconds * 60.0 + 0.5));
    for (int i = 0; i < n; ++i) tree.frame(1.0 / 60.0);
  }
  // Opens the layer and lets its first fade clear.
  void open(bool in_game, std::string_view screen = "main") {
    menu->open(in_game, screen);
    frames(1.5);
  }
  // Down and up both arrive before the frame runs, so this is a tap and cannot stand for a held
  // key.
  void press(eng::Key k) {
    input->feed_event(eng::InputEvent::make_key(k, true));
    input->feed_event(eng::InputEvent::make_key(k, false));
    frames();
  }
  void press_pad(eng::PadButton b) {
    input->feed_event(eng::InputEvent::make_pad_button(0, b, true));
    input->feed_event(eng::InputEvent::make_pad_button(0, b, false));
    frames();
  }
  void click(const eng::Control* c) {
    // The centre is taken once, from the layout of the last frame, so press and release share a
    // point. A control that has not been laid out yet needs a frame first.
    const eng::Vector2 at = c->global_rect().position + c->global_rect().size * 0.5f;
    input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, true, at));
    input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, false, at));
    frames();
  }
  eng::Control* focused() const { return ui->focus_owner(); }
  std::string focused_name() const { return focused() ? focused()->name() : std::string("(none)"); }

  eng::SceneTree tree;
  RecordingFlow* flow = nullptr;
  MainMenu* menu = nullptr;
};

}  // namespace tez::test
