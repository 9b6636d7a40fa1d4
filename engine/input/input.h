// The input facility of a scene tree: turns SDL's events into InputEvents, keeps the held
// state of keys, mouse buttons, gamepads and touches, answers the named actions of its
// InputMap, and routes every event to the interface first and then to the scene's
// unhandled-input handlers in tree order. Events are routed as they are polled (once per
// rendered frame, before its ticks); the action state follows every event, consumed or not.
//
// Action edges: a press or release becomes visible on the next tick (its on_tick_input), and
// "just pressed" / "just released" stay true for exactly that one tick, however many ticks
// a rendered frame runs (none, one or several). Several edges waiting for one tick are
// shown one per tick, so a tap that comes and goes within one frame is still one press,
// held for one tick.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/input/input_map.h"
#include "engine/scene/tree_service.h"

union SDL_Event;

namespace eng {

class EventPump;
class SceneTree;

class Input : public TreeService {
 public:
  enum class MouseMode { VISIBLE, HIDDEN, CAPTURED };
  // An event consumer; returns true to consume the event.
  using Consumer = std::function<bool(const InputEvent&)>;
  // Consumer order of the 2D interface: ahead of everything else.
  static constexpr int INTERFACE_ORDER = -1000;

  // Events reach tree's unhandled-input handlers (none without a tree).
  explicit Input(SceneTree* tree = nullptr);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // --- the action map ---------------------------------------------------------------------
  InputMap& map() { return _map; }
  const InputMap& map() const { return _map; }
  void set_map(InputMap map);

  // --- feeding events ---------------------------------------------------------------------
  // Registers with the pump so every polled SDL event reaches handle_sdl_event. Safe if
  // either side is destroyed first.
  void listen(EventPump& pump, int order = 0);
  // Translates one SDL event, updates the state and dispatches what it became.
  void handle_sdl_event(const SDL_Event& event);
  // Updates the state from ev and dispatches it. Returns whether anything consumed it.
  bool feed_event(const InputEvent& ev);

  // --- dispatch ---------------------------------------------------------------------------
  // Consumers hear every event before the scene; lower order first, equal orders in the
  // order added. With an owner, the consumer dies with it. Returns an id.
  int add_consumer(Consumer consumer, int order = 0, const Object* owner = nullptr);
  void remove_consumer(int id);

  // --- actions ----------------------------------------------------------------------------
  // Held. Inside a tick: as that tick shows it (from the tick of the press to the tick of
  // the release). Between ticks also while a press or release waits for its tick.
  bool is_action_pressed(std::string_view action) const;
  // True on exactly one tick per press / release (from that tick's input step to the next
  // tick's). Per-frame code that must not miss or repeat a press reads events instead.
  bool is_action_just_pressed(std::string_view action) const;
  bool is_action_just_released(std::string_view action) const;
  // 0..1 beyond the dead zone (rescaled so the dead zone's edge reads 0).
  float action_strength(std::string_view action) const;
  // 0..1 as the devices give it, no dead zone.
  float action_raw_strength(std::string_view action) const;
  // positive - negative strength.
  float axis(std::string_view negative, std::string_view positive) const;
  // (pos_x - neg_x, pos_y - neg_y) with a radial dead zone (the four actions' mean when
  // deadzone < 0), rescaled past it and limited to length 1.
  glm::vec2 vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y,
                   std::string_view pos_y, float deadzone = -1.0f) const;
  // Holds the action from code (touch buttons) until action_release. A press is latched:
  // even released at once, it is shown for one tick.
  void action_press(std::string_view action, float strength = 1.0f);
  void action_release(std::string_view action);
  // Whether ev belongs to / presses / releases the action (routing in handlers).
  bool event_is_action(const InputEvent& ev, std::string_view action) const { return _map.event_is_action(ev, action); }
  bool event_is_action_pressed(const InputEvent& ev, std::string_view action, bool allow_echo = false) const {
    return _map.event_is_action_pressed(ev, action, allow_echo);
  }
  bool event_is_action_released(const InputEvent& ev, std::string_view action) const {
    return _map.event_is_action_released(ev, action);
  }

  // --- devices ----------------------------------------------------------------------------
  bool is_key_pressed(Key key) const;
  bool is_mouse_button_pressed(MouseButton button) const;
  glm::vec2 mouse_position() const { return _mouse_position; }
  // Lets every held key and mouse button go (focus loss does this by itself).
  void release_keys_and_mouse();

  // Opens every game controller SDL knows and this Input does not (listen() does it once;
  // later connections arrive as events).
  void scan_pads();
  // Connected gamepads' device numbers, ascending. A new gamepad gets the lowest free one.
  std::vector<int> connected_pads() const;
  bool is_pad_connected(int device) const { return _pad(device) != nullptr; }
  // Empty for an unknown device.
  std::string pad_name(int device) const;
  // Sticks -1..1 (y positive downward), triggers 0..1; 0 for an unknown device.
  float pad_axis(int device, PadAxis axis) const;
  bool pad_button(int device, PadButton button) const;
  // A rumble of the gamepad (strengths 0..1); false when it has none.
  bool vibrate_pad(int device, float weak, float strong, int ms);
  // (device, connected) on every connection and disconnection.
  Signal<int, bool> pad_connection_changed;

  // Fingers down now (touch index -> position).
  bool is_touch_down(int finger) const;
  glm::vec2 touch_position(int finger) const;
  std::size_t touches_down() const { return _fingers.size(); }
  // Touch positions arrive as fractions of the window; they are scaled to this size
  // (the window's own size when the event names a window).
  void set_view_size(glm::vec2 size) { _view_size = size; }
  glm::vec2 view_size() const { return _view_size; }
  // Mouse events that SDL makes up from touches are dropped unless this is on.
  void set_mouse_from_touch(bool on) { _mouse_from_touch = on; }

  // Pointer: captured means hidden and reporting relative motion. Returns whether the
  // window system took it (the mode is kept either way, so game rules follow it headless).
  bool set_mouse_mode(MouseMode mode);
  MouseMode mouse_mode() const { return _mouse_mode; }
  bool is_mouse_captured() const { return _mouse_mode == MouseMode::CAPTURED; }

  // Text entry for line edits (TEXT events arrive while it is on).
  void start_text_input();
  void stop_text_input();

  // Ticks whose input step has run.
  std::uint64_t ticks_seen() const { return _tick_serial; }

  void on_tick_input(SceneTree& tree, double dt) override;
  void on_tree_shutdown(SceneTree& tree) override;

 private:
  struct ActionState {
    bool held = false;       // bindings or code, now
    bool tick_held = false;  // as the last tick showed it
    float raw = 0.0f;
    float code_strength = 0.0f;
    bool code_held = false;
    std::vector<bool> pending;  // edges waiting for a tick: true press, false release
    std::uint64_t press_tick = 0;
    std::uint64_t release_tick = 0;
  };
  struct Pad {
    int device = -1;
    std::int32_t instance = -1;  // SDL joystick instance id (-1: fed by hand)
    void* controller = nullptr;  // SDL_GameController*
    std::string name;
    std::array<float, static_cast<int>(PadAxis::COUNT)> axes{};
    std::bitset<static_cast<int>(PadButton::COUNT)> buttons;
  };
  struct ConsumerEntry {
    int id;
    int order;
    Consumer fn;
    std::shared_ptr<detail::ObjectToken> owner;  // null: not tied to an object
  };
  struct Finger {
    std::int64_t touch_id;
    std::int64_t finger_id;
    int index;
    glm::vec2 position;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void _apply(const InputEvent& ev);
  bool _dispatch(const InputEvent& ev);
  void _refresh_actions();
  float _binding_raw(const InputBinding& b) const;
  const ActionState* _state(std::string_view action) const;
  Pad* _pad(int device);
  const Pad* _pad(int device) const;
  Pad* _pad_by_instance(std::int32_t instance);
  void _open_pad(int sdl_index);
  void _close_pad(std::int32_t instance);
  int _free_device() const;
  int _finger_index(std::int64_t touch_id, std::int64_t finger_id, bool create);
  glm::vec2 _touch_scale(std::uint32_t window_id) const;

  SceneTree* _tree;
  InputMap _map;
  std::unordered_map<std::string, ActionState, NameHash, std::equal_to<>> _actions;
  std::vector<int> _keys_down;
  unsigned _mouse_buttons = 0;
  glm::vec2 _mouse_position{0.0f};
  std::vector<Pad> _pads;
  std::vector<Finger> _fingers;
  glm::vec2 _view_size{1.0f, 1.0f};
  bool _mouse_from_touch = false;
  std::vector<ConsumerEntry> _consumers;
  int _next_consumer = 1;
  MouseMode _mouse_mode = MouseMode::VISIBLE;
  std::uint64_t _tick_serial = 0;
  // Lets pump listeners find out that this Input is gone.
  std::shared_ptr<Input*> _alive;
};

}  // namespace eng
