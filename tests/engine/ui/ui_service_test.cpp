// Pointer routing with mouse filters, scale-aware hit testing, captures, touches that reach
// the scene, and focus: geometric navigation from keys and gamepad, accept, deferred grabs.
#include "engine/ui/ui_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "ui_fixture.h"

namespace {

using eng::Button;
using eng::Control;
using eng::InputEvent;
using eng::Rect2;
using eng::Vector2;

// A control that records what reaches it and consumes only when told to.
class Probe : public Control {
 public:
  explicit Probe(std::string name, bool consume = false) : Control(std::move(name)), consume(consume) {}
  bool consume;
  int events = 0;

 protected:
  bool _gui_input(const InputEvent& ev) override {
    if (ev.kind == InputEvent::Kind::MOUSE_BUTTON || ev.kind == InputEvent::Kind::TOUCH) ++events;
    return consume;
  }
};

// A scene node that records touches nobody in the interface took.
class TouchSink : public eng::Node {
 public:
  TouchSink() : Node("Sink") { set_process_unhandled_input(true); }
  int touches = 0;

 protected:
  bool _unhandled_input(const InputEvent& ev) override {
    if (ev.kind == InputEvent::Kind::TOUCH) ++touches;
    return false;
  }
};

class UiServiceTest : public tez_test::UiFixture {};

TEST_F(UiServiceTest, MouseFiltersDecideWhoTakesAPress) {
  auto* back = layer->make_child<Probe>("Back", false);
  back->set_rect(Rect2(0, 0, 400, 400));
  auto* front = back->make_child<Probe>("Front", false);
  front->set_rect(Rect2(50, 50, 100, 100));
  const Vector2 at(80, 80);
  struct Case {
    Control::MouseFilter front_filter, back_filter;
    bool consumed;
    int front_events, back_events;
  };
  using F = Control::MouseFilter;
  const Case cases[] = {
      {F::STOP, F::STOP, true, 1, 0},    // front stops it
      {F::PASS, F::STOP, true, 1, 1},    // front passes it on, back stops it
      {F::PASS, F::PASS, false, 1, 1},   // nobody stops it: the scene gets it
      {F::IGNORE, F::PASS, false, 0, 1}, // front is never hit
      {F::IGNORE, F::IGNORE, false, 0, 0},
  };
  for (const Case& c : cases) {
    front->mouse_filter = c.front_filter;
    back->mouse_filter = c.back_filter;
    front->events = back->events = 0;
    EXPECT_EQ(click(at), c.consumed) << int(c.front_filter) << " " << int(c.back_filter);
    EXPECT_EQ(front->events, c.front_events ? 2 : 0);  // press and release
    EXPECT_EQ(back->events, c.back_events ? 2 : 0);
  }
  // A control that uses the press consumes it even when passing.
  front->mouse_filter = F::PASS;
  back->mouse_filter = F::PASS;
  front->consume = true;
  EXPECT_TRUE(click(at));
}

TEST_F(UiServiceTest, HitTestingFollowsScaleAboutThePivotAndLayerOrder) {
  auto* box = layer->make_child<Probe>("Box", true);
  box->set_rect(Rect2(100, 100, 100, 100));
  box->pivot_offset = Vector2(50, 50);
  box->scale = Vector2(0.5f, 0.5f);  // now covers 125..175
  layout();
  EXPECT_EQ(ui->control_at(Vector2(110, 110)), nullptr);
  EXPECT_EQ(ui->control_at(Vector2(130, 170)), box);
  // A layer above wins where both have controls; one below loses.
  auto* top = tree.root()->make_child<eng::UiLayer>("Top", 5);
  auto* cover = top->make_child<Probe>("Cover", true);
  cover->set_rect(Rect2(0, 0, 140, 140));
  auto* under = tree.root()->make_child<eng::UiLayer>("Under", -1);
  auto* low = under->make_child<Probe>("Low", true);
  low->set_rect(Rect2(0, 0, 800, 600));
  layout();
  EXPECT_EQ(ui->control_at(Vector2(130, 130)), cover);
  EXPECT_EQ(ui->control_at(Vector2(150, 150)), box);
  EXPECT_EQ(ui->control_at(Vector2(500, 500)), low);
  top->visible = false;
  EXPECT_EQ(ui->control_at(Vector2(130, 130)), box);
}

TEST_F(UiServiceTest, ButtonPressesOnReleaseInsideAndIgnoringChildrenLetPressesThrough) {
  auto* button = layer->make_child<Button>("Play", "Играть");
  button->set_rect(Rect2(100, 100, 200, 60));
  auto* icon = button->make_child<eng::ColorRect>("Icon");
  icon->set_rect(Rect2(5, 5, 20, 20));
  icon->mouse_filter = Control::MouseFilter::IGNORE;
  int pressed = 0;
  button->pressed.connect([&] { ++pressed; });
  EXPECT_TRUE(click(Vector2(110, 110)));  // over the icon
  EXPECT_EQ(pressed, 1);
  // Pressed inside, let go outside: captured, but no press.
  EXPECT_TRUE(feed(InputEvent::make_mouse_button(eng::MouseButton::LEFT, true, Vector2(150, 120))));
  EXPECT_TRUE(button->is_held_down());
  EXPECT_EQ(ui->mouse_capture(), button);
  EXPECT_TRUE(feed(InputEvent::make_mouse_motion(Vector2(600, 500), Vector2(450, 380))));
  EXPECT_FALSE(button->is_held_down());
  feed(InputEvent::make_mouse_button(eng::MouseButton::LEFT, false, Vector2(600, 500)));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(ui->mouse_capture(), nullptr);
  // Disabled: takes the click, fires nothing. Toggle mode flips.
  button->set_disabled(true);
  EXPECT_TRUE(click(Vector2(150, 120)));
  EXPECT_EQ(pressed, 1);
  button->set_disabled(false);
  button->toggle_mode = true;
  std::vector<bool> toggles;
  button->toggled.connect([&](bool on) { toggles.push_back(on); });
  click(Vector2(150, 120));
  click(Vector2(150, 120));
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

TEST_F(UiServiceTest, TouchesPressButtonsAndTheRestReachTheScene) {
  auto* sink = tree.root()->make_child<TouchSink>();
  auto* button = layer->make_child<Button>("Jump", "Прыжок");
  button->set_rect(Rect2(600, 400, 150, 150));
  button->action_mode = Button::ActionMode::PRESS;
  int pressed = 0;
  button->pressed.connect([&] { ++pressed; });
  EXPECT_TRUE(feed(InputEvent::make_touch(0, true, Vector2(650, 450))));
  EXPECT_EQ(pressed, 1);  // at once
  // A second finger on empty screen goes to the scene, press and release.
  EXPECT_FALSE(feed(InputEvent::make_touch(1, true, Vector2(100, 100))));
  EXPECT_FALSE(feed(InputEvent::make_touch(1, false, Vector2(100, 100))));
  EXPECT_EQ(sink->touches, 2);
  // The button's finger stays the button's, even released elsewhere.
  EXPECT_TRUE(feed(InputEvent::make_touch(0, false, Vector2(10, 10))));
  EXPECT_EQ(sink->touches, 2);
}

TEST_F(UiServiceTest, FocusMovesGeometricallyThroughAGridWithKeysAndPad) {
  auto* grid = layer->make_child<eng::GridContainer>("Grid", 3);
  grid->h_separation = 10.0f;
  grid->v_separation = 10.0f;
  grid->set_position(Vector2(100, 100));
  std::vector<Button*> b;
  for (int i = 0; i < 6; ++i) {
    b.push_back(grid->make_child<Button>("B" + std::to_string(i)));
    b.back()->custom_minimum_size = Vector2(80, 40);
  }
  b[4]->set_disabled(true);
  layout();
  b[0]->grab_focus();
  ASSERT_EQ(ui->focus_owner(), b[0]);
  struct Step {
    InputEvent ev;
    int expect;
  };
  const Step steps[] = {
      {InputEvent::make_key(eng::Key::RIGHT, true), 1},
      {InputEvent::make_key(eng::Key::DOWN, true), 3},  // 4 is disabled: the nearest below is skipped to 3
      {InputEvent::make_pad_button(0, eng::PadButton::DPAD_RIGHT, true), 5},
      {InputEvent::make_pad_axis(0, eng::PadAxis::LEFT_Y, -0.9f), 2},
      {InputEvent::make_pad_axis(0, eng::PadAxis::LEFT_Y, -1.0f), 2},  // held: no repeat
      {InputEvent::make_key(eng::Key::LEFT, true), 1},
      {InputEvent::make_key(eng::Key::TAB, true), 2},
  };
  for (const Step& s : steps) {
    feed(s.ev);
    EXPECT_EQ(ui->focus_owner(), b[s.expect]) << "expected B" << s.expect << ", focus on "
                                              << (ui->focus_owner() ? ui->focus_owner()->name() : "nothing");
  }
  // Nothing further up: the event is not used and focus stays.
  EXPECT_FALSE(feed(InputEvent::make_key(eng::Key::UP, true)));
  EXPECT_EQ(ui->focus_owner(), b[2]);
  // Accept presses the focused button (key and pad A).
  int pressed = 0;
  b[2]->pressed.connect([&] { ++pressed; });
  key(eng::Key::RETURN);
  feed(InputEvent::make_key(eng::Key::SPACE, true));
  feed(InputEvent::make_key(eng::Key::LSHIFT, false));  // another key's release presses nothing
  EXPECT_EQ(pressed, 1);
  feed(InputEvent::make_key(eng::Key::SPACE, false));
  EXPECT_EQ(pressed, 2);
  feed(InputEvent::make_pad_button(0, eng::PadButton::A, true));
  feed(InputEvent::make_pad_button(0, eng::PadButton::A, false));
  EXPECT_EQ(pressed, 3);
  // Hiding the focused control drops the focus.
  b[2]->hide();
  EXPECT_EQ(ui->focus_owner(), nullptr);
}

TEST_F(UiServiceTest, DeferredGrabWaitsForTheEndOfTheFrame) {
  auto* a = layer->make_child<Button>("A");
  a->grab_focus_deferred();
  EXPECT_EQ(ui->focus_owner(), nullptr);
  tree.frame(1.0 / 60.0);
  EXPECT_EQ(ui->focus_owner(), a);
  auto* plain = layer->make_child<Control>("Plain");  // no focus mode
  plain->grab_focus();
  EXPECT_EQ(ui->focus_owner(), a);
  int lost = 0;
  a->focus_exited.connect([&] { ++lost; });
  a->queue_free();
  tree.frame(1.0 / 60.0);
  EXPECT_EQ(ui->focus_owner(), nullptr);
  EXPECT_EQ(lost, 1);
}

}  // namespace
