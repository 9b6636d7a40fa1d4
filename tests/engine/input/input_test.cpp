/*
 * Drives the input service with synthetic SDL events, direct feed_event calls and presses made
 * from code, and checks what game code would see of them. In the edge tests events go into SDL's
 * queue, a frame of the main loop lets the pump hand them to Input, and a node in the tree reads
 * the action state on each physics tick. The dispatch tests feed events straight to Input and
 * record the order in which consumers and nodes hear them. The touch and text tests use neither
 * tree nor loop: they poll a pump of their own and inspect the converted events.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/event_pump.h"
#include "engine/platform/main_loop.h"
#include "engine/scene/scene_tree.h"
#include "tests/engine/input/game_bindings.h"
#include "tests/engine/input/sdl_session.h"

namespace {

using eng::Input;
using eng::InputEvent;
using eng::Key;
using test_input::SdlSession;

// Writes what the "jump" action showed on every tick: P just pressed, H held / - not,
// R just released.
struct TickRecorder : eng::Node {
  Input* input;
  std::vector<std::string> log;
  // Physics processing is switched on here so that the tree calls the method below; the log
  // depends on it.
  explicit TickRecorder(Input* i) : Node("Recorder"), input(i) { set_physics_process(true); }
  void _physics_process(double) override {
    // The letters are added in a fixed order: the first tick of a press reads "PH", a later held
    // tick "H", the release tick "-R" and an idle one "-".
    std::string s;
    if (input->is_action_just_pressed("jump")) s += "P";
    s += input->is_action_pressed("jump") ? "H" : "-";
    if (input->is_action_just_released("jump")) s += "R";
    log.push_back(s);
  }
};

// A tree driven by the main loop, with the pump feeding the input service.
struct Rig {
  // The tree stands before the loop because the loop is built from it; members are destroyed in
  // reverse order, so the loop also goes first.
  eng::SceneTree tree;
  eng::EventPump* pump;
  Input* input;
  TickRecorder* recorder;
  eng::MainLoop loop{tree, {}};
  Rig() {
    // The tree owns both services and the recorder, so the raw pointers kept here last as long as
    // the Rig does.
    pump = tree.add_service(std::make_unique<eng::EventPump>());
    input = tree.add_service(std::make_unique<Input>(&tree));
    input->set_map(test_input::game_bindings());
    input->listen(*pump);
    recorder = tree.root()->make_child<TickRecorder>(input);
  }
  // One rendered frame that holds exactly `ticks` physics ticks.
  void frame(int ticks) { EXPECT_EQ(loop.iterate(ticks / 60.0), ticks); }
};

using InputEdges = SdlSession;

// Pins down the latch between frames and ticks: a press or release stays pending until a tick has
// shown it, and a change behind it waits for the next tick. With "dudu" before a frame of 4 ticks,
// the four key events come out one per tick as PH, -R, PH, -R.
TEST_F(InputEdges, PressAndReleaseShowOnExactlyOneTickWhateverTheFrameHolds) {
  // Each step: the keys pushed before a frame (d = Space down, u = Space up), then the
  // number of ticks that frame runs.
  struct Step {
    const char* keys;
    int ticks;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"press in a frame without ticks waits for the next tick", {{"d", 0}, {"", 1}, {"", 1}}, {"PH", "H"}},
      {"three ticks in the press frame see one press", {{"d", 3}, {"u", 1}, {"", 1}}, {"PH", "H", "H", "-R", "-"}},
      {"a tap inside one frame is one press held one tick", {{"du", 3}}, {"PH", "-R", "-"}},
      {"release in a frame without ticks waits too", {{"d", 1}, {"u", 0}, {"", 2}}, {"PH", "-R", "-"}},
      {"two taps in one frame are two presses", {{"dudu", 4}, {"", 1}}, {"PH", "-R", "PH", "-R", "-"}},
      {"key repeats are no new presses", {{"d", 1}, {"r", 1}, {"rr", 1}}, {"PH", "H", "H"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case keeps a held key or a pending edge of one case out of the next.
    Rig rig;
    for (const Step& s : c.steps) {
      // Any letter but u is a key down, and r also sets the repeat flag.
      for (const char* k = s.keys; *k; ++k) push_key(SDL_SCANCODE_SPACE, *k != 'u', *k == 'r');
      rig.frame(s.ticks);
    }
    // The log has one entry per tick, so its length is checked too: steps of 3, 1 and 1 ticks must
    // give five entries, and a frame of 0 ticks adds none.
    EXPECT_EQ(rig.recorder->log, c.expected);
  }
}

// Presses made from code follow the same latch as keys. The parts share one rig, so the state and
// the recorder's log carry over from one part to the next.
TEST_F(InputEdges, ProgrammaticPressesAreLatchedUntilATickTakesThem) {
  Rig rig;
  Input& in = *rig.input;
  // A touch button holds the warp for three frames: one press.
  int presses = 0;
  struct Warp : eng::Node {
    Input* in;
    int* presses;
    // A local struct cannot capture the test's variables, so the input and the counter come in as
    // pointers.
    Warp(Input* i, int* p) : Node("Warp"), in(i), presses(p) { set_physics_process(true); }
    void _physics_process(double) override { *presses += in->is_action_just_pressed("team_warp") ? 1 : 0; }
  };
  rig.tree.root()->make_child<Warp>(&in, &presses);
  for (int f = 0; f < 3; ++f) {
    // Pressing an action that is already held must not make a new edge, so three calls over three
    // ticks count as one press.
    in.action_press("team_warp");
    rig.frame(1);
  }
  in.action_release("team_warp");
  rig.frame(2);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(in.is_action_pressed("team_warp"));

  // Pressed and released before any tick: still one tick pressed and held.
  in.action_press("jump");
  in.action_release("jump");
  // The release has already been called, but no tick has seen the press yet, so the action still
  // reads as held.
  EXPECT_TRUE(in.is_action_pressed("jump"));
  // A frame without ticks must not use up the pending press; the first tick of the next frame
  // shows it.
  rig.frame(0);
  rig.frame(3);
  // The first five entries are the 3 + 2 ticks of the warp part, in which jump was idle; the last
  // three come from the tap.
  EXPECT_EQ(rig.recorder->log, (std::vector<std::string>{"-", "-", "-", "-", "-", "PH", "-R", "-"}));

  // Code and a key hold the same action: it stays held until both let go.
  in.action_press("pull_up", 0.7f);
  // The event goes straight into the service and past SDL's queue. The key counts as full
  // strength, so together with 0.7 from code the action reads 1.0 and not 1.7.
  in.feed_event(InputEvent::make_key(Key::LSHIFT, true));
  rig.frame(1);
  EXPECT_FLOAT_EQ(in.action_strength("pull_up"), 1.0f);
  in.feed_event(InputEvent::make_key(Key::LSHIFT, false));
  rig.frame(1);
  EXPECT_TRUE(in.is_action_pressed("pull_up"));
  // Letting the key go uncovers the strength set from code, which is still 0.7.
  EXPECT_FLOAT_EQ(in.action_raw_strength("pull_up"), 0.7f);
  in.action_release("pull_up");
  rig.frame(1);
  EXPECT_TRUE(in.is_action_just_released("pull_up"));

  // Unknown actions are ignored.
  in.action_press("no_such_action");
  rig.frame(1);
  EXPECT_FALSE(in.is_action_pressed("no_such_action"));
  EXPECT_FALSE(in.is_action_just_pressed("no_such_action"));
}

TEST_F(InputEdges, MoveVectorIsLimitedToLengthOneAndFocusLossLetsKeysGo) {
  Rig rig;
  Input& in = *rig.input;
  // Each pair names the negative side first, so right and forward are the positive directions.
  auto move = [&] { return in.vector("move_left", "move_right", "move_back", "move_forward"); };
  push_key(SDL_SCANCODE_W, true);
  push_key(SDL_SCANCODE_D, true);
  // Two keys give (1, 1) with length 1.414; scaling that to length 1 leaves 0.7071 on each axis.
  rig.frame(1);
  EXPECT_NEAR(move().x, 0.7071f, 1e-4f);
  EXPECT_NEAR(move().y, 0.7071f, 1e-4f);
  push_key(SDL_SCANCODE_W, false);
  push_key(SDL_SCANCODE_A, true);  // left and right cancel
  push_key(SDL_SCANCODE_S, true);
  // D is still down from the first frame, so A brings x to 0, while S alone gives y = -1.
  rig.frame(1);
  EXPECT_FLOAT_EQ(move().x, 0.0f);
  EXPECT_FLOAT_EQ(move().y, -1.0f);
  EXPECT_FLOAT_EQ(in.axis("move_left", "move_right"), 0.0f);

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(focus);
  rig.frame(1);
  // No key up was pushed for S, A or D: losing the focus releases them by itself, and the actions
  // they held get a normal release edge.
  EXPECT_FALSE(in.is_key_pressed(Key::S));
  EXPECT_TRUE(in.is_action_just_released("move_back"));
  EXPECT_EQ(move(), glm::vec2(0.0f));
}

// --- dispatch --------------------------------------------------------------------------

struct Listener : eng::Node {
  std::vector<std::string>* log;
  // Public and not const, so that a test can change the answer of a node that is already in the
  // tree.
  bool consume;
  Listener(std::string name, std::vector<std::string>* l, bool c) : Node(std::move(name)), log(l), consume(c) {
    set_process_unhandled_input(true);
  }
  bool _unhandled_input(const InputEvent&) override {
    log->push_back(name());
    // True ends the event's way through the handlers; false passes it on to the next one.
    return consume;
  }
};

TEST(InputDispatch, InterfaceFirstThenUnhandledHandlersInTreeOrderUntilConsumed) {
  eng::SceneTree tree;
  Input* in = tree.add_service(std::make_unique<Input>(&tree));
  in->set_map(test_input::game_bindings());
  std::vector<std::string> log;
  auto* a = tree.root()->make_child<Listener>("A", &log, false);
  a->make_child<Listener>("A1", &log, false);
  auto* b = tree.root()->make_child<Listener>("B", &log, false);
  bool ui_takes_escape = true;
  // This consumer is added first but heard second, because the order number decides and not the
  // time of adding: the lower number runs earlier.
  in->add_consumer([&](const InputEvent&) { log.push_back("late"); return false; }, 10);
  in->add_consumer(
      [&](const InputEvent& e) {
        log.push_back("ui");
        return ui_takes_escape && e.is_key_press(Key::ESCAPE);
      },
      Input::INTERFACE_ORDER);

  // The result of feed_event tells whether somebody consumed the event. Here nobody does, so the
  // log shows the full path, with parent A before its child A1 and both before sibling B.
  EXPECT_FALSE(in->feed_event(InputEvent::make_key(Key::F3, true)));
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "late", "A", "A1", "B"}));

  log.clear();
  EXPECT_TRUE(in->feed_event(InputEvent::make_key(Key::ESCAPE, true)));
  EXPECT_EQ(log, (std::vector<std::string>{"ui"}));
  // A consumed event still moves the action state.
  EXPECT_TRUE(in->is_action_pressed("pause"));

  log.clear();
  // B would consume as well, but A1 stands before it in tree order, so B must not appear in the
  // log.
  b->consume = true;
  b->get_node_as<Listener>("../A/A1")->consume = true;
  EXPECT_TRUE(in->feed_event(InputEvent::make_key(Key::SPACE, true)));
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "late", "A", "A1"}));

  // A consumer with an owner goes with it; a removed consumer hears nothing more.
  log.clear();
  auto owner = std::make_unique<eng::Node>("Owner");
  // Order -2000 comes before the interface, and this consumer takes everything, so "ui" is not
  // logged either.
  const int id = in->add_consumer([&](const InputEvent&) { log.push_back("owned"); return true; }, -2000, owner.get());
  in->feed_event(InputEvent::make_text("x"));
  EXPECT_EQ(log, (std::vector<std::string>{"owned"}));
  owner.reset();
  log.clear();
  // The consumer has already gone with its owner; removing it by its old id must leave the others
  // in place.
  in->remove_consumer(id);
  a->set_process_unhandled_input(false);
  in->feed_event(InputEvent::make_text("y"));
  // Switching A off does not silence its child. A1 still consumes from the step before, which is
  // why B is missing.
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "late", "A1"}));
}

// These questions are answered from the event and the action map alone: nothing is fed in, and the
// service needs no tree.
TEST(InputDispatch, EventsTellTheirActionWithRepeatsExcludedByDefault) {
  Input in;
  in.set_map(test_input::game_bindings());
  const InputEvent f3 = InputEvent::make_key(Key::F3, true);
  const InputEvent f3_repeat = InputEvent::make_key(Key::F3, true, true);
  EXPECT_TRUE(in.event_is_action_pressed(f3, "toggle_debug"));
  EXPECT_FALSE(in.event_is_action_pressed(f3_repeat, "toggle_debug"));
  EXPECT_TRUE(in.event_is_action_pressed(f3_repeat, "toggle_debug", true));
  EXPECT_FALSE(in.event_is_action_pressed(f3, "toggle_help"));
  EXPECT_TRUE(in.event_is_action_released(InputEvent::make_key(Key::F3, false), "toggle_debug"));
  EXPECT_TRUE(in.event_is_action_pressed(InputEvent::make_mouse_button(eng::MouseButton::RIGHT, true), "grab_right"));
  // event_is_action matches a press and a release alike, so a key up is enough.
  EXPECT_TRUE(in.event_is_action(InputEvent::make_key(Key::SPACE, false), "ui_accept"));
  EXPECT_FALSE(in.event_is_action(InputEvent::make_key(Key::SPACE, false), "no_such_action"));
}

// --- touch, text, mouse ----------------------------------------------------------------

using InputDevices = SdlSession;

TEST_F(InputDevices, TouchesGetTheLowestFreeFingerIndexAndWindowPixels) {
  eng::EventPump pump;
  Input in;
  in.listen(pump);
  // SDL gives finger positions as fractions from 0 to 1; this size turns them into pixels.
  in.set_view_size(glm::vec2(800.0f, 600.0f));
  std::vector<InputEvent> seen;
  in.add_consumer([&](const InputEvent& e) { seen.push_back(e); return false; });
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    e.tfinger.dy = dy;
    e.tfinger.pressure = 1.0f;
    push(e);
  };
  finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 200, 0.75f, 0.5f);
  // With a view of 800 by 600, (0.80, 0.25) becomes (640, 150) and the step (0.05, -0.25) becomes
  // (40, -150).
  finger(SDL_FINGERMOTION, 200, 0.80f, 0.25f, 0.05f, -0.25f);
  finger(SDL_FINGERUP, 100, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 300, 0.1f, 0.1f);
  finger(SDL_FINGERUP, 999, 0.1f, 0.1f);  // never went down: dropped
  // A mouse click that SDL made up from a touch is not a mouse click.
  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONDOWN;
  fake.button.which = SDL_TOUCH_MOUSEID;
  fake.button.button = SDL_BUTTON_LEFT;
  push(fake);
  pump.poll();

  // Seven events were pushed; the finger up without a down and the click made from a touch are
  // dropped.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, InputEvent::Kind::TOUCH);
  EXPECT_TRUE(seen[0].pressed);
  EXPECT_EQ(seen[0].finger, 0);
  EXPECT_EQ(seen[0].position, glm::vec2(200.0f, 300.0f));
  EXPECT_EQ(seen[1].finger, 1);
  EXPECT_EQ(seen[2].kind, InputEvent::Kind::DRAG);
  EXPECT_EQ(seen[2].finger, 1);
  EXPECT_EQ(seen[2].position, glm::vec2(640.0f, 150.0f));
  EXPECT_EQ(seen[2].relative, glm::vec2(40.0f, -150.0f));
  EXPECT_FALSE(seen[3].pressed);
  EXPECT_EQ(seen[3].finger, 0);
  EXPECT_EQ(seen[4].finger, 0);  // the freed index is reused
  EXPECT_TRUE(in.is_touch_down(0));
  EXPECT_TRUE(in.is_touch_down(1));
  EXPECT_EQ(in.touches_down(), 2u);
  // Finger 1 has not been lifted, so its position is still the one from the drag.
  EXPECT_EQ(in.touch_position(1), glm::vec2(640.0f, 150.0f));
  EXPECT_FALSE(in.is_mouse_button_pressed(eng::MouseButton::LEFT));
}

TEST_F(InputDevices, TextKeysWheelAndMotionArriveAsTheirEvents) {
  eng::EventPump pump;
  Input in;
  in.listen(pump);
  std::vector<InputEvent> seen;
  // Returning false makes this a mere observer. The events are copied, as the checks run after the
  // poll.
  in.add_consumer([&](const InputEvent& e) { seen.push_back(e); return false; });
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  const char* word = "Привет «ё»";  // 19 bytes of UTF-8
  // The text field of an SDL event is a fixed array, so the copy is bounded by its size.
  std::snprintf(text.text.text, sizeof(text.text.text), "%s", word);
  push(text);
  push_key(SDL_SCANCODE_Q, true);
  push_key(SDL_SCANCODE_Q, true, true);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  wheel.wheel.preciseY = -1.0f;
  push(wheel);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 20;
  motion.motion.xrel = -3;
  motion.motion.yrel = 4;
  push(motion);
  pump.poll();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, InputEvent::Kind::TEXT);
  EXPECT_EQ(seen[0].text, word);
  EXPECT_TRUE(seen[1].is_key_press(Key::Q));
  EXPECT_TRUE(seen[2].echo);
  // The repeat arrives as an event with echo set, yet it does not count as a key press.
  EXPECT_FALSE(seen[2].is_key_press(Key::Q));
  EXPECT_EQ(seen[3].kind, InputEvent::Kind::MOUSE_WHEEL);
  EXPECT_EQ(seen[3].relative.y, -1.0f);
  EXPECT_EQ(seen[4].kind, InputEvent::Kind::MOUSE_MOTION);
  EXPECT_EQ(seen[4].relative, glm::vec2(-3.0f, 4.0f));
  EXPECT_EQ(in.mouse_position(), glm::vec2(10.0f, 20.0f));
  EXPECT_TRUE(in.is_key_pressed(Key::Q));
}

// The service remembers the mode that was asked for, even when set_mouse_mode returns false. SDL's
// own relative mode is therefore compared only after a successful capture, while leaving the
// capture must find it off in either case.
TEST_F(InputDevices, MouseModeIsKeptAndQueriedEvenWhereTheWindowSystemRefuses) {
  Input in;
  EXPECT_EQ(in.mouse_mode(), Input::MouseMode::VISIBLE);
  const bool taken = in.set_mouse_mode(Input::MouseMode::CAPTURED);
  EXPECT_TRUE(in.is_mouse_captured());
  if (taken) {
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
  }
  in.set_mouse_mode(Input::MouseMode::HIDDEN);
  EXPECT_FALSE(in.is_mouse_captured());
  EXPECT_EQ(in.mouse_mode(), Input::MouseMode::HIDDEN);
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

}  // namespace
