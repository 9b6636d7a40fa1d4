#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/event_pump.h"
#include "engine/scene/scene_tree.h"

namespace eng {

static_assert(static_cast<int>(Key::A) == SDL_SCANCODE_A && static_cast<int>(Key::Z) == SDL_SCANCODE_Z);
static_assert(static_cast<int>(Key::NUM_1) == SDL_SCANCODE_1 && static_cast<int>(Key::NUM_0) == SDL_SCANCODE_0);
static_assert(static_cast<int>(Key::F1) == SDL_SCANCODE_F1 && static_cast<int>(Key::F12) == SDL_SCANCODE_F12);
static_assert(static_cast<int>(Key::SPACE) == SDL_SCANCODE_SPACE && static_cast<int>(Key::ESCAPE) == SDL_SCANCODE_ESCAPE);
static_assert(static_cast<int>(Key::UP) == SDL_SCANCODE_UP && static_cast<int>(Key::KP_ENTER) == SDL_SCANCODE_KP_ENTER);
static_assert(static_cast<int>(Key::LCTRL) == SDL_SCANCODE_LCTRL && static_cast<int>(Key::RGUI) == SDL_SCANCODE_RGUI);
static_assert(static_cast<int>(Key::AC_BACK) == SDL_SCANCODE_AC_BACK);
static_assert(static_cast<int>(MouseButton::RIGHT) == SDL_BUTTON_RIGHT && static_cast<int>(MouseButton::X2) == SDL_BUTTON_X2);
static_assert(static_cast<int>(PadButton::DPAD_RIGHT) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(PadButton::COUNT) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(static_cast<int>(PadAxis::TRIGGER_RIGHT) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(static_cast<int>(PadAxis::COUNT) == SDL_CONTROLLER_AXIS_MAX);

namespace {

constexpr std::size_t MAX_PENDING_EDGES = 8;

float normalise_axis(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

bool is_trigger(PadAxis a) { return a == PadAxis::TRIGGER_LEFT || a == PadAxis::TRIGGER_RIGHT; }

// Whether a code names a gamepad button / axis of the standard layout.
bool is_pad_button(int code) { return code >= 0 && code < static_cast<int>(PadButton::COUNT); }
bool is_pad_axis(int code) { return code >= 0 && code < static_cast<int>(PadAxis::COUNT); }

// The bit of a mouse button in the held mask; 0 for a number the mask cannot hold.
unsigned button_bit(int button) { return button >= 1 && button <= 31 ? 1u << button : 0u; }

unsigned modifiers_of(Uint16 mod) {
  unsigned m = 0;
  if (mod & KMOD_SHIFT) m |= MOD_SHIFT;
  if (mod & KMOD_CTRL) m |= MOD_CTRL;
  if (mod & KMOD_ALT) m |= MOD_ALT;
  if (mod & KMOD_GUI) m |= MOD_GUI;
  return m;
}

// Strength past the dead zone, rescaled so the zone's edge reads 0 and full reads 1.
float past_deadzone(float raw, float deadzone) {
  if (raw <= deadzone) return 0.0f;
  if (deadzone >= 1.0f) return 1.0f;
  return std::clamp((raw - deadzone) / (1.0f - deadzone), 0.0f, 1.0f);
}

}  // namespace

Input::Input(SceneTree* tree) : _tree(tree), _alive(std::make_shared<Input*>(this)) {}

Input::~Input() {
  *_alive = nullptr;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
    for (Pad& p : _pads)
      if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
}

void Input::set_map(InputMap map) {
  _map = std::move(map);
  _refresh_actions();
}

// --- feeding -----------------------------------------------------------------------------

void Input::listen(EventPump& pump, int order) {
  std::weak_ptr<Input*> weak = _alive;
  pump.add_listener(
      [weak](const SDL_Event& e) {
        if (auto self = weak.lock())
          if (*self) (*self)->handle_sdl_event(e);
      },
      order);
  scan_pads();
}

void Input::scan_pads() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) _open_pad(i);
}

void Input::handle_sdl_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      InputEvent ev = InputEvent::make_key(static_cast<Key>(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                                           e.key.repeat != 0);
      ev.modifiers = modifiers_of(e.key.keysym.mod);
      feed_event(ev);
      break;
    }
    case SDL_TEXTINPUT: {
      const std::size_t n = strnlen(e.text.text, sizeof(e.text.text));
      if (n > 0) feed_event(InputEvent::make_text(std::string(e.text.text, n)));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID && !_mouse_from_touch) break;
      if (e.button.button < SDL_BUTTON_LEFT || e.button.button > SDL_BUTTON_X2) break;
      feed_event(InputEvent::make_mouse_button(static_cast<MouseButton>(e.button.button),
                                               e.type == SDL_MOUSEBUTTONDOWN,
                                               glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID && !_mouse_from_touch) break;
      feed_event(InputEvent::make_mouse_motion(
          glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
          glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel))));
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID && !_mouse_from_touch) break;
      glm::vec2 steps(e.wheel.preciseX, e.wheel.preciseY);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      feed_event(InputEvent::make_mouse_wheel(steps));
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      _open_pad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      _close_pad(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* p = _pad_by_instance(e.cbutton.which);
      if (!p || e.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) break;
      feed_event(InputEvent::make_pad_button(p->device, static_cast<PadButton>(e.cbutton.button),
                                             e.type == SDL_CONTROLLERBUTTONDOWN));
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = _pad_by_instance(e.caxis.which);
      if (!p || e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
      feed_event(InputEvent::make_pad_axis(p->device, static_cast<PadAxis>(e.caxis.axis), normalise_axis(e.caxis.value)));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const int index = _finger_index(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (index < 0) break;  // an up or a drag of a finger we never saw go down
      const glm::vec2 scale = _touch_scale(e.tfinger.windowID);
      const glm::vec2 pos = glm::vec2(e.tfinger.x, e.tfinger.y) * scale;
      if (e.type == SDL_FINGERMOTION) {
        feed_event(InputEvent::make_drag(index, pos, glm::vec2(e.tfinger.dx, e.tfinger.dy) * scale));
      } else {
        feed_event(InputEvent::make_touch(index, e.type == SDL_FINGERDOWN, pos));
      }
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_keys_and_mouse();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && e.window.data1 > 0 && e.window.data2 > 0)
        _view_size = glm::vec2(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2));
      break;
    default:
      break;
  }
}

bool Input::feed_event(const InputEvent& ev) {
  _apply(ev);
  return _dispatch(ev);
}

void Input::_apply(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::Kind::KEY: {
      if (ev.echo) return;
      const int k = static_cast<int>(ev.key);
      auto it = std::find(_keys_down.begin(), _keys_down.end(), k);
      if (ev.pressed && it == _keys_down.end()) _keys_down.push_back(k);
      if (!ev.pressed && it != _keys_down.end()) _keys_down.erase(it);
      break;
    }
    case InputEvent::Kind::MOUSE_BUTTON: {
      const unsigned bit = button_bit(static_cast<int>(ev.mouse_button));
      if (!bit) return;
      if (ev.pressed) _mouse_buttons |= bit;
      else _mouse_buttons &= ~bit;
      _mouse_position = ev.position;
      break;
    }
    case InputEvent::Kind::MOUSE_MOTION:
      _mouse_position = ev.position;
      return;
    case InputEvent::Kind::PAD_BUTTON: {
      Pad* p = _pad(ev.device);
      const int b = static_cast<int>(ev.pad_button);
      if (!p || !is_pad_button(b)) return;
      p->buttons[static_cast<std::size_t>(b)] = ev.pressed;
      break;
    }
    case InputEvent::Kind::PAD_AXIS: {
      Pad* p = _pad(ev.device);
      const int a = static_cast<int>(ev.pad_axis);
      if (!p || !is_pad_axis(a) || !std::isfinite(ev.axis_value)) return;
      p->axes[static_cast<std::size_t>(a)] = std::clamp(ev.axis_value, is_trigger(ev.pad_axis) ? 0.0f : -1.0f, 1.0f);
      break;
    }
    case InputEvent::Kind::TOUCH: {
      auto it = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.index == ev.finger; });
      if (ev.pressed) {
        if (it == _fingers.end()) _fingers.push_back(Finger{-1, ev.finger, ev.finger, ev.position});
        else it->position = ev.position;
      } else if (it != _fingers.end()) {
        _fingers.erase(it);
      }
      return;
    }
    case InputEvent::Kind::DRAG:
      for (Finger& f : _fingers)
        if (f.index == ev.finger) f.position = ev.position;
      return;
    default:
      return;
  }
  _refresh_actions();
}

bool Input::_dispatch(const InputEvent& ev) {
  // Consumers may add or remove consumers: run over a copy.
  const std::vector<ConsumerEntry> current = _consumers;
  for (const ConsumerEntry& c : current) {
    if (c.owner && !c.owner->object) continue;
    if (c.fn(ev)) return true;
  }
  std::erase_if(_consumers, [](const ConsumerEntry& c) { return c.owner && !c.owner->object; });
  return _tree ? _tree->dispatch_unhandled_input(ev) : false;
}

int Input::add_consumer(Consumer consumer, int order, const Object* owner) {
  const int id = _next_consumer++;
  auto pos = std::upper_bound(_consumers.begin(), _consumers.end(), order,
                              [](int o, const ConsumerEntry& e) { return o < e.order; });
  _consumers.insert(pos, ConsumerEntry{id, order, std::move(consumer), owner ? owner->token() : nullptr});
  return id;
}

void Input::remove_consumer(int id) {
  std::erase_if(_consumers, [id](const ConsumerEntry& c) { return c.id == id; });
}

// --- actions -----------------------------------------------------------------------------

float Input::_binding_raw(const InputBinding& b) const {
  switch (b.kind) {
    case InputBinding::Kind::KEY:
      return is_key_pressed(static_cast<Key>(b.code)) ? 1.0f : 0.0f;
    case InputBinding::Kind::MOUSE_BUTTON:
      return is_mouse_button_pressed(static_cast<MouseButton>(b.code)) ? 1.0f : 0.0f;
    case InputBinding::Kind::PAD_BUTTON: {
      if (!is_pad_button(b.code)) return 0.0f;
      for (const Pad& p : _pads)
        if ((b.device < 0 || b.device == p.device) && p.buttons[static_cast<std::size_t>(b.code)]) return 1.0f;
      return 0.0f;
    }
    case InputBinding::Kind::PAD_AXIS: {
      if (!is_pad_axis(b.code)) return 0.0f;
      float best = 0.0f;
      for (const Pad& p : _pads)
        if (b.device < 0 || b.device == p.device)
          best = std::max(best, std::clamp(p.axes[static_cast<std::size_t>(b.code)] * static_cast<float>(b.axis_sign), 0.0f, 1.0f));
      return best;
    }
  }
  return 0.0f;
}

void Input::_refresh_actions() {
  for (const InputMap::Action& a : _map.actions()) {
    auto it = _actions.find(a.name);
    if (it == _actions.end()) it = _actions.emplace(a.name, ActionState{}).first;
    ActionState& st = it->second;
    float raw = 0.0f;
    for (const InputBinding& b : a.events) raw = std::max(raw, _binding_raw(b));
    if (st.code_held) raw = std::max(raw, st.code_strength);
    st.raw = raw;
    const bool held = st.code_held || (raw > 0.0f && raw > a.deadzone);
    if (held == st.held) continue;
    st.held = held;
    if (st.pending.size() >= MAX_PENDING_EDGES) st.pending.erase(st.pending.begin(), st.pending.begin() + 2);
    st.pending.push_back(held);
  }
}

const Input::ActionState* Input::_state(std::string_view action) const {
  if (!_map.has_action(action)) return nullptr;
  auto it = _actions.find(action);
  return it == _actions.end() ? nullptr : &it->second;
}

bool Input::is_action_pressed(std::string_view action) const {
  const ActionState* st = _state(action);
  if (!st) return false;
  // A tick sees its own latched view; code between ticks also sees edges still waiting.
  if (_tree && _tree->in_physics_tick()) return st->tick_held;
  return st->held || st->tick_held || !st->pending.empty();
}

bool Input::is_action_just_pressed(std::string_view action) const {
  const ActionState* st = _state(action);
  return st && _tick_serial > 0 && st->press_tick == _tick_serial;
}

bool Input::is_action_just_released(std::string_view action) const {
  const ActionState* st = _state(action);
  return st && _tick_serial > 0 && st->release_tick == _tick_serial;
}

float Input::action_strength(std::string_view action) const {
  const ActionState* st = _state(action);
  if (!st) return 0.0f;
  if (st->held) return st->code_held ? std::clamp(st->raw, 0.0f, 1.0f) : past_deadzone(st->raw, _map.deadzone(action));
  return st->tick_held ? 1.0f : 0.0f;
}

float Input::action_raw_strength(std::string_view action) const {
  const ActionState* st = _state(action);
  if (!st) return 0.0f;
  return (!st->held && st->tick_held) ? 1.0f : st->raw;
}

float Input::axis(std::string_view negative, std::string_view positive) const {
  return action_strength(positive) - action_strength(negative);
}

glm::vec2 Input::vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y,
                        std::string_view pos_y, float deadzone) const {
  glm::vec2 v(action_raw_strength(pos_x) - action_raw_strength(neg_x),
              action_raw_strength(pos_y) - action_raw_strength(neg_y));
  if (deadzone < 0.0f)
    deadzone = 0.25f * (_map.deadzone(neg_x) + _map.deadzone(pos_x) + _map.deadzone(neg_y) + _map.deadzone(pos_y));
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (len <= deadzone || len <= 0.0f) return glm::vec2(0.0f);
  if (len > 1.0f) {
    v /= len;
    len = 1.0f;
  }
  return v * (past_deadzone(len, deadzone) / len);
}

void Input::action_press(std::string_view action, float strength) {
  if (!_map.has_action(action)) return;
  _refresh_actions();
  ActionState& st = _actions.find(action)->second;
  st.code_held = true;
  st.code_strength = std::clamp(std::isfinite(strength) ? strength : 1.0f, 0.0f, 1.0f);
  _refresh_actions();
}

void Input::action_release(std::string_view action) {
  auto it = _actions.find(action);
  if (it == _actions.end() || !it->second.code_held) return;
  it->second.code_held = false;
  it->second.code_strength = 0.0f;
  _refresh_actions();
}

void Input::on_tick_input(SceneTree& /*tree*/, double /*dt*/) {
  ++_tick_serial;
  _refresh_actions();  // the map may have changed since the last event
  for (auto& [name, st] : _actions) {
    if (st.pending.empty()) {
      st.tick_held = st.held;
      continue;
    }
    const bool press = st.pending.front();
    st.pending.erase(st.pending.begin());
    st.tick_held = press;
    (press ? st.press_tick : st.release_tick) = _tick_serial;
  }
}

void Input::on_tree_shutdown(SceneTree& /*tree*/) {
  _tree = nullptr;
  _consumers.clear();
}

// --- devices -----------------------------------------------------------------------------

bool Input::is_key_pressed(Key key) const {
  return std::find(_keys_down.begin(), _keys_down.end(), static_cast<int>(key)) != _keys_down.end();
}

bool Input::is_mouse_button_pressed(MouseButton button) const {
  return (_mouse_buttons & button_bit(static_cast<int>(button))) != 0;
}

void Input::release_keys_and_mouse() {
  _keys_down.clear();
  _mouse_buttons = 0;
  _refresh_actions();
}

Input::Pad* Input::_pad(int device) {
  for (Pad& p : _pads)
    if (p.device == device) return &p;
  return nullptr;
}

const Input::Pad* Input::_pad(int device) const {
  for (const Pad& p : _pads)
    if (p.device == device) return &p;
  return nullptr;
}

Input::Pad* Input::_pad_by_instance(std::int32_t instance) {
  for (Pad& p : _pads)
    if (p.instance == instance) return &p;
  return nullptr;
}

int Input::_free_device() const {
  int d = 0;
  while (_pad(d)) ++d;
  return d;
}

void Input::_open_pad(int sdl_index) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  if (sdl_index < 0 || sdl_index >= SDL_NumJoysticks() || !SDL_IsGameController(sdl_index)) return;
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(sdl_index);
  if (instance < 0 || _pad_by_instance(instance)) return;
  SDL_GameController* gc = SDL_GameControllerOpen(sdl_index);
  if (!gc) return;
  Pad p;
  p.device = _free_device();
  p.instance = instance;
  p.controller = gc;
  const char* name = SDL_GameControllerName(gc);
  p.name = name ? name : "";
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
    p.axes[static_cast<std::size_t>(a)] = normalise_axis(SDL_GameControllerGetAxis(gc, static_cast<SDL_GameControllerAxis>(a)));
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    p.buttons[static_cast<std::size_t>(b)] = SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(b)) != 0;
  const int device = p.device;
  _pads.push_back(std::move(p));
  std::sort(_pads.begin(), _pads.end(), [](const Pad& a, const Pad& b) { return a.device < b.device; });
  _refresh_actions();
  pad_connection_changed.emit(device, true);
}

void Input::_close_pad(std::int32_t instance) {
  auto it = std::find_if(_pads.begin(), _pads.end(), [&](const Pad& p) { return p.instance == instance; });
  if (it == _pads.end()) return;
  const int device = it->device;
  if (it->controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
  _pads.erase(it);
  _refresh_actions();
  pad_connection_changed.emit(device, false);
}

std::vector<int> Input::connected_pads() const {
  std::vector<int> out;
  for (const Pad& p : _pads) out.push_back(p.device);
  return out;
}

std::string Input::pad_name(int device) const {
  const Pad* p = _pad(device);
  return p ? p->name : std::string();
}

float Input::pad_axis(int device, PadAxis axis) const {
  const Pad* p = _pad(device);
  const int a = static_cast<int>(axis);
  if (!p || !is_pad_axis(a)) return 0.0f;
  return p->axes[static_cast<std::size_t>(a)];
}

bool Input::pad_button(int device, PadButton button) const {
  const Pad* p = _pad(device);
  const int b = static_cast<int>(button);
  if (!p || !is_pad_button(b)) return false;
  return p->buttons[static_cast<std::size_t>(b)];
}

bool Input::vibrate_pad(int device, float weak, float strong, int ms) {
  const Pad* p = _pad(device);
  if (!p || !p->controller || ms <= 0 || SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
  auto level = [](float s) { return static_cast<Uint16>(std::clamp(std::isfinite(s) ? s : 0.0f, 0.0f, 1.0f) * 65535.0f); };
  return SDL_GameControllerRumble(static_cast<SDL_GameController*>(p->controller), level(weak), level(strong),
                                  static_cast<Uint32>(ms)) == 0;
}

int Input::_finger_index(std::int64_t touch_id, std::int64_t finger_id, bool create) {
  for (const Finger& f : _fingers)
    if (f.touch_id == touch_id && f.finger_id == finger_id) return f.index;
  if (!create) return -1;
  int index = 0;
  while (is_touch_down(index)) ++index;
  _fingers.push_back(Finger{touch_id, finger_id, index, glm::vec2(0.0f)});
  return index;
}

glm::vec2 Input::_touch_scale(std::uint32_t window_id) const {
  if (window_id != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0)
    if (SDL_Window* w = SDL_GetWindowFromID(window_id)) {
      int width = 0, height = 0;
      SDL_GetWindowSize(w, &width, &height);
      if (width > 0 && height > 0) return glm::vec2(static_cast<float>(width), static_cast<float>(height));
    }
  return _view_size;
}

bool Input::is_touch_down(int finger) const {
  return std::any_of(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.index == finger; });
}

glm::vec2 Input::touch_position(int finger) const {
  for (const Finger& f : _fingers)
    if (f.index == finger) return f.position;
  return glm::vec2(0.0f);
}

// --- pointer and text --------------------------------------------------------------------

bool Input::set_mouse_mode(MouseMode mode) {
  _mouse_mode = mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const bool relative_ok = SDL_SetRelativeMouseMode(mode == MouseMode::CAPTURED ? SDL_TRUE : SDL_FALSE) == 0;
  SDL_ShowCursor(mode == MouseMode::VISIBLE ? SDL_ENABLE : SDL_DISABLE);
  return relative_ok;
}

void Input::start_text_input() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StartTextInput();
}

void Input::stop_text_input() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

}  // namespace eng
