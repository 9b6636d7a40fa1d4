/*
 * Routes input to controls, tracks hover, focus and captures, and turns the layers into canvases
 * that the renderer's overlay call draws. Pointer events are hit tested from the top layer down
 * and then climb from the control found through its parents; other events start at the focused
 * control and fall back to focus navigation. Controls are held through handles, because a callback
 * may free them. Layout is refreshed before each hit test and before canvases are built, so both
 * see current rectangles.
 */
#include "engine/ui/ui_service.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/control.h"
#include "engine/ui/gl/gl_canvas_drawer.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/ui_layer.h"

namespace eng {

namespace {

const char* action_name(UiService::Action a) {
  switch (a) {
    case UiService::Action::ACCEPT: return "ui_accept";
    case UiService::Action::CANCEL: return "ui_cancel";
    case UiService::Action::UP: return "ui_up";
    case UiService::Action::DOWN: return "ui_down";
    case UiService::Action::LEFT: return "ui_left";
    case UiService::Action::RIGHT: return "ui_right";
    case UiService::Action::FOCUS_NEXT: return "ui_focus_next";
    case UiService::Action::FOCUS_PREV: return "ui_focus_prev";
  }
  return "";
}

// Stands in for an action that the input map does not define.
bool default_binding(const InputEvent& ev, UiService::Action a) {
  using A = UiService::Action;
  if (!ev.pressed) return false;
  if (ev.kind == InputEvent::Kind::KEY) {
    switch (a) {
      case A::ACCEPT: return ev.key == Key::RETURN || ev.key == Key::KP_ENTER || ev.key == Key::SPACE;
      case A::CANCEL: return ev.key == Key::ESCAPE;
      case A::UP: return ev.key == Key::UP;
      case A::DOWN: return ev.key == Key::DOWN;
      case A::LEFT: return ev.key == Key::LEFT;
      case A::RIGHT: return ev.key == Key::RIGHT;
      // Shift alone tells the two Tab actions apart, so a single press never matches both.
      case A::FOCUS_NEXT: return ev.key == Key::TAB && !(ev.modifiers & MOD_SHIFT);
      case A::FOCUS_PREV: return ev.key == Key::TAB && (ev.modifiers & MOD_SHIFT);
    }
  }
  if (ev.kind == InputEvent::Kind::PAD_BUTTON) {
    switch (a) {
      case A::ACCEPT: return ev.pad_button == PadButton::A;
      case A::CANCEL: return ev.pad_button == PadButton::B;
      case A::UP: return ev.pad_button == PadButton::DPAD_UP;
      case A::DOWN: return ev.pad_button == PadButton::DPAD_DOWN;
      case A::LEFT: return ev.pad_button == PadButton::DPAD_LEFT;
      case A::RIGHT: return ev.pad_button == PadButton::DPAD_RIGHT;
      default: return false;
    }
  }
  return false;
}

bool is_pointer(const InputEvent& ev) {
  return ev.kind == InputEvent::Kind::MOUSE_BUTTON || ev.kind == InputEvent::Kind::MOUSE_MOTION ||
         ev.kind == InputEvent::Kind::MOUSE_WHEEL || ev.kind == InputEvent::Kind::TOUCH ||
         ev.kind == InputEvent::Kind::DRAG;
}

// The event in a control's pixels.
InputEvent localised(const InputEvent& ev, const Control& c) {
  InputEvent out = ev;
  // A wheel event's relative holds wheel steps, not pixels; dividing it by the scale would change
  // the scroll speed in scaled controls.
  if (is_pointer(ev) && ev.kind != InputEvent::Kind::MOUSE_WHEEL) {
    const Transform2D t = c.global_transform();
    out.position = t.inverse_xform(ev.position);
    // A movement has no origin, so only the scale is undone: 10 screen pixels at scale 2 are 5
    // local ones.
    out.relative = Vector2(t.scale.x != 0.0f ? ev.relative.x / t.scale.x : 0.0f,
                           t.scale.y != 0.0f ? ev.relative.y / t.scale.y : 0.0f);
  }
  return out;
}

}  // namespace

UiService::UiService(SceneTree& tree) : _tree(&tree) { _connect_services(tree); }

UiService::~UiService() = default;

UiService* UiService::of(const SceneTree& tree) { return tree.service<UiService>(); }

void UiService::set_view_size(Vector2 size) {
  _view_size = size;
  for (UiLayer* l : layers()) l->set_size(size);
}

void UiService::attach_input(Input& input) {
  input.add_consumer([this](const InputEvent& ev) { return handle_event(ev); }, Input::INTERFACE_ORDER, this);
  _input = &input;
  _input_attached = true;
}

// Called from the constructor and again every tick and frame, so services added to the tree later
// are still found. The flags stop a second consumer or overlay connection, even after shutdown has
// cleared the pointers.
void UiService::_connect_services(SceneTree& tree) {
  if (!_input_attached)
    if (Input* in = tree.service<Input>()) attach_input(*in);
  if (!_renderer_connected)
    if (Renderer* r = tree.service<Renderer>()) {
      _renderer = r;
      _renderer_connected = true;
      r->overlay.connect(this, [this](int w, int h) { _draw_overlay(w, h); });
    }
}

std::vector<UiLayer*> UiService::layers() const {
  std::vector<UiLayer*> out = _tree->members<UiLayer>(UiLayer::GROUP);
  // Stable, so layers with an equal number keep their group order and do not swap between drawing
  // and hit testing.
  std::stable_sort(out.begin(), out.end(), [](const UiLayer* a, const UiLayer* b) { return a->layer < b->layer; });
  return out;
}

void UiService::update_layout() {
  // A renderer with a real width overrides whatever set_view_size stored.
  if (_renderer && _renderer->width() > 0) _view_size = Vector2(float(_renderer->width()), float(_renderer->height()));
  for (UiLayer* l : layers()) {
    l->set_size(_view_size);
    l->update_layout();
  }
}

Control* UiService::control_at(Vector2 screen) const {
  const std::vector<UiLayer*> ls = layers();
  // Backwards through the draw order, so the topmost layer gets the first chance.
  for (auto it = ls.rbegin(); it != ls.rend(); ++it)
    if (Control* c = (*it)->control_at(screen)) return c;
  return nullptr;
}

bool UiService::event_is_action_pressed(const InputEvent& ev, Action action) const {
  const char* name = action_name(action);
  // An action in the map replaces the default keys altogether; the defaults are not tried as well.
  if (_input && _input->map().has_action(name)) return _input->map().event_is_action_pressed(ev, name, true);
  return default_binding(ev, action);
}

// --- routing -------------------------------------------------------------------------------

bool UiService::_deliver(Control* target, const InputEvent& ev, bool respect_filter) {
  Handle<Control> at(target);
  while (Control* c = at.get()) {
    // The parent is fetched before the handler runs, since afterwards the control may be gone. If
    // the parent is freed too, its handle is empty and the climb ends.
    Handle<Control> up(c->parent_control());
    if (!respect_filter || c->mouse_filter != Control::MouseFilter::IGNORE) {
      if (c->handle_gui_input(localised(ev, *c))) return true;
      if (!at.get()) return true;  // freed while handling
      if (respect_filter && c->mouse_filter == Control::MouseFilter::STOP) return true;
    }
    at = up;
  }
  return false;
}

void UiService::_set_hovered(Control* c) {
  Control* old = _hovered.get();
  if (old == c) return;
  // Stored before the callbacks, so code they call already sees the new state.
  _hovered = Handle<Control>(c);
  if (old) old->hover_changed(false);
  // Read again through the handle, because the old control's callback may have freed the new one.
  if (Control* now = _hovered.get()) now->hover_changed(true);
}

bool UiService::handle_event(const InputEvent& ev) {
  using K = InputEvent::Kind;
  if (!is_pointer(ev)) {
    Control* f = _focus.get();
    // Without a visible focused control these events stay unhandled and go on to the game.
    if (!f || !f->is_visible_in_tree()) return false;
    // Keys go to the focused control, then up through its parents.
    if (_deliver(f, ev, false)) return true;
    return _navigate(ev);
  }
  update_layout();
  if (_input && _input->is_mouse_captured() && (ev.kind == K::MOUSE_MOTION || ev.kind == K::MOUSE_BUTTON ||
                                                ev.kind == K::MOUSE_WHEEL))
    return false;  // the pointer steers the camera
  switch (ev.kind) {
    case K::MOUSE_MOTION: {
      // While a button is held, motion goes to the pressed control wherever the pointer is, so a
      // drag can leave its rectangle. Hover stays unchanged until the release.
      if (Control* cap = _mouse_capture.get()) {
        _deliver(cap, ev, false);
        return true;
      }
      Control* target = control_at(ev.position);
      _set_hovered(target);
      return target && _deliver(target, ev, true);
    }
    case K::MOUSE_BUTTON: {
      if (!ev.pressed) {
        // Only the button that began the capture ends it; releasing another one is routed by
        // position like any other event.
        if (Control* cap = _mouse_capture.get(); cap && ev.mouse_button == _capture_button) {
          _mouse_capture = Handle<Control>();
          _deliver(cap, ev, true);
          // The pointer may have left it while held.
          _set_hovered(control_at(ev.position));
          return true;
        }
        Control* target = control_at(ev.position);
        return target && _deliver(target, ev, true);
      }
      Control* target = control_at(ev.position);
      _set_hovered(target);
      // Remembered before delivery, to tell afterwards whether the press itself moved the focus.
      Control* focused = _focus.get();
      const bool taken = target && _deliver(target, ev, true);
      if (taken && !_mouse_capture.get()) {
        // Holds the control under the pointer, not the parent that may have taken the press; later
        // motion starts here and climbs to that parent again. A second button pressed meanwhile
        // does not replace the capture.
        _mouse_capture = Handle<Control>(target);
        _capture_button = ev.mouse_button;
      }
      // Focus is dropped only if the press left it where it was and landed outside the focused
      // control and its descendants.
      if (focused && focused == _focus.get() && focused->release_focus_on_outside_press &&
          !(target && (target == focused || focused->is_ancestor_of(target))))
        set_focus(nullptr);
      return taken;
    }
    case K::MOUSE_WHEEL: {
      // The tracked mouse position is preferred to the event's own, which is used only without an
      // Input.
      const Vector2 at = _input ? _input->mouse_position() : ev.position;
      Control* target = control_at(at);
      if (!target) return false;
      InputEvent placed = ev;
      placed.position = at;
      // The wheel goes up to whichever parent scrolls, past controls that stop clicks; over
      // the interface it is spent either way.
      _deliver(target, placed, false);
      return true;
    }
    case K::TOUCH: {
      const std::size_t finger = std::size_t(std::max(ev.finger, 0));
      // Bounds the capture table, which is indexed by finger and grows on demand.
      if (finger >= 64) return false;
      if (_touch_capture.size() <= finger) _touch_capture.resize(finger + 1);
      if (!ev.pressed) {
        Control* cap = _touch_capture[finger].get();
        // Emptied before the release is delivered, so the finger's next touch starts fresh
        // whatever the handler does.
        _touch_capture[finger] = Handle<Control>();
        if (!cap) return false;
        _deliver(cap, ev, true);
        return true;
      }
      Control* target = control_at(ev.position);
      if (!target) return false;
      const bool taken = _deliver(target, ev, true);
      // Only a touch that was taken is captured; the drags and release of any other finger are
      // reported as unhandled.
      if (taken) _touch_capture[finger] = Handle<Control>(target);
      return taken;
    }
    case K::DRAG: {
      const std::size_t finger = std::size_t(std::max(ev.finger, 0));
      Control* cap = finger < _touch_capture.size() ? _touch_capture[finger].get() : nullptr;
      if (!cap) return false;
      // A drag the pressed control does not use goes up to its parents (a list scrolls).
      _deliver(cap, ev, false);
      return true;
    }
    default:
      return false;
  }
}

// --- focus ---------------------------------------------------------------------------------

bool UiService::set_focus(Control* c) {
  // Null is allowed and clears the focus; a control that cannot take focus leaves the current one
  // in place.
  if (c && !c->is_focusable()) return false;
  Control* old = _focus.get();
  if (old == c) return true;
  _focus = Handle<Control>(c);
  // A handle of its own, since the old control's callback may free the new one before it is told.
  Handle<Control> now(c);
  if (old) old->focus_changed(false);
  if (Control* n = now.get()) {
    n->focus_changed(true);
    // Goes from the inside out, so each outer container measures the control after the inner ones
    // have scrolled it.
    for (Control* p = n->parent_control(); p; p = p->parent_control())
      if (ScrollContainer* s = dynamic_cast<ScrollContainer*>(p)) s->ensure_control_visible(*n);
  }
  return true;
}

void UiService::_collect_focusable(std::vector<Control*>& out) const {
  std::vector<Node*> stack;
  for (UiLayer* l : layers()) {
    if (!l->visible) continue;
    // Depth first in tree order, skipping hidden subtrees.
    stack.clear();
    // Pushed last to first, so the first child is popped first and the list follows tree order.
    for (std::size_t i = l->child_count(); i-- > 0;) stack.push_back(l->child(i));
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      Control* c = dynamic_cast<Control*>(n);
      if (!c || !c->is_visible()) continue;
      // A control left out here still has its children walked, so they stay reachable.
      if (c->focus_mode == Control::FocusMode::ALL && c->is_focusable()) out.push_back(c);
      for (std::size_t i = c->child_count(); i-- > 0;) stack.push_back(c->child(i));
    }
  }
}

Control* UiService::focus_neighbor(const Control* from, Action direction) const {
  if (!from) return nullptr;
  Vector2 d(0.0f);
  switch (direction) {
    case Action::UP: d = Vector2(0, -1); break;
    case Action::DOWN: d = Vector2(0, 1); break;
    case Action::LEFT: d = Vector2(-1, 0); break;
    case Action::RIGHT: d = Vector2(1, 0); break;
    default: return nullptr;
  }
  std::vector<Control*> all;
  _collect_focusable(all);
  const Rect2 fr = from->global_rect();
  // ax is the index of the axis moved along (0 for x, 1 for y) and lat that of the other.
  const int ax = d.x != 0.0f ? 0 : 1, lat = 1 - ax;
  // Controls that face `from` across the direction (their spans overlap) come first, the
  // nearest along the direction; only without any, the others by gap and lateral distance.
  Control* best = nullptr;
  bool best_facing = false;
  float best_score = std::numeric_limits<float>::max();
  for (Control* c : all) {
    if (c == from) continue;
    const Rect2 r = c->global_rect();
    // The centre must lie more than half a pixel ahead, which drops controls behind or level with
    // this one.
    if (glm::dot(r.center() - fr.center(), d) <= 0.5f) continue;
    const float gap = std::max(d[ax] > 0 ? r.position[ax] - fr.end()[ax] : fr.position[ax] - r.end()[ax], 0.0f);
    // The clear space between the two spans on the other axis, 0 once they touch or overlap.
    const float apart = std::max({r.position[lat] - fr.end()[lat], fr.position[lat] - r.end()[lat], 0.0f});
    const float across = std::abs(r.center()[lat] - fr.center()[lat]);
    const bool facing = apart <= 0.0f;
    // Moving right from x 0..100, y 0..40: a box at x 150, y 10..50 faces it and scores 50 + 1 =
    // 51. One at x 110, y 50..90 does not and scores 10 + 20 + 5 = 35, yet the facing one wins.
    const float score = facing ? gap + across * 0.1f : gap + apart * 2.0f + across * 0.1f;
    // The strict comparison leaves ties with the control found first in tree order.
    if ((facing && !best_facing) || (facing == best_facing && score < best_score)) {
      best_score = score;
      best_facing = facing;
      best = c;
    }
  }
  return best;
}

Control* UiService::focus_next(const Control* from, bool backward) const {
  std::vector<Control*> all;
  _collect_focusable(all);
  if (all.empty()) return nullptr;
  auto it = std::find(all.begin(), all.end(), from);
  // A start that is null or not in the list, such as a hidden control, enters at the near end for
  // the direction.
  if (it == all.end()) return backward ? all.back() : all.front();
  const std::size_t i = std::size_t(it - all.begin()), n = all.size();
  // Wraps around both ends. Adding n first keeps the unsigned index from going below 0: i = 0
  // backwards with n = 3 gives 2.
  return all[backward ? (i + n - 1) % n : (i + 1) % n];
}

// Returns an Action value only when the left stick enters a new direction, otherwise -1, so a held
// stick moves the focus once. For x, 0.6 gives RIGHT, 0.7 and 0.4 give -1, 0.2 re-arms it and the
// next 0.6 gives RIGHT again.
int UiService::_stick_edge(const InputEvent& ev) {
  if (ev.kind != InputEvent::Kind::PAD_AXIS || ev.device < 0 || ev.device > 63) return -1;
  if (ev.pad_axis != PadAxis::LEFT_X && ev.pad_axis != PadAxis::LEFT_Y) return -1;
  // Two slots per device, x then y: device 1's y axis uses slot 3.
  const std::size_t slot = std::size_t(ev.device) * 2 + (ev.pad_axis == PadAxis::LEFT_Y ? 1 : 0);
  if (_stick_state.size() <= slot) _stick_state.resize(slot + 1, -1);
  int now = -1;
  if (ev.axis_value <= -0.5f) now = int(ev.pad_axis == PadAxis::LEFT_X ? Action::LEFT : Action::UP);
  else if (ev.axis_value >= 0.5f) now = int(ev.pad_axis == PadAxis::LEFT_X ? Action::RIGHT : Action::DOWN);
  else if (std::abs(ev.axis_value) > 0.3f) now = _stick_state[slot];  // between the two: keep (no chatter)
  const int before = _stick_state[slot];
  _stick_state[slot] = now;
  return now != before ? now : -1;
}

// Runs only after the focused control and its parents have declined the event. Accept and cancel
// are not tried here, so they are left to the controls.
bool UiService::_navigate(const InputEvent& ev) {
  Control* f = _focus.get();
  if (!f) return false;
  int dir = _stick_edge(ev);
  if (dir < 0) {
    for (Action a : {Action::UP, Action::DOWN, Action::LEFT, Action::RIGHT, Action::FOCUS_NEXT, Action::FOCUS_PREV})
      if (event_is_action_pressed(ev, a)) {
        dir = int(a);
        break;
      }
  }
  if (dir < 0) return false;
  const Action a = Action(dir);
  Control* to = a == Action::FOCUS_NEXT || a == Action::FOCUS_PREV ? focus_next(f, a == Action::FOCUS_PREV)
                                                                      : focus_neighbor(f, a);
  // With nowhere to go the event is reported as unhandled; focus_next returns the start itself
  // when it is the only candidate.
  if (!to || to == f) return false;
  set_focus(to);
  return true;
}

// --- frames --------------------------------------------------------------------------------

void UiService::build_canvases() {
  FontService* fonts = FontService::of(*_tree);
  // A glyph drawn for the first time may move others in the atlas: build again until the
  // atlas stays put (the second pass finds every glyph placed).
  for (int pass = 0; pass < 3; ++pass) {
    const std::uint64_t generation = fonts ? fonts->atlas().generation() : 0;
    update_layout();
    std::vector<UiLayer*> ls = layers();
    // Sized for every layer, then cut down to the visible ones, so existing canvases are reused
    // and hidden layers leave no entry.
    _canvases.resize(ls.size());
    std::size_t used = 0;
    for (UiLayer* l : ls) {
      if (!l->visible) continue;
      LayerCanvas& lc = _canvases[used++];
      lc.layer = l->layer;
      lc.canvas.clear();
      l->draw(lc.canvas);
    }
    _canvases.resize(used);
    // The generation was read before drawing, so an equal value means no glyph moved during this
    // pass. After three passes the last result is used as it is.
    if (!fonts || fonts->atlas().generation() == generation) break;
  }
}

void UiService::_draw_overlay(int width, int height) {
  _view_size = Vector2(float(width), float(height));
  build_canvases();
  // The drawer is made on the first overlay call with the "gl" backend. A failure is remembered,
  // so creation is not tried again every frame; with other backends the canvases are built but not
  // drawn.
  if (!_drawer && !_drawer_failed && _renderer && std::string(_renderer->backend().name()) == "gl") {
    std::string error;
    _drawer = GlCanvasDrawer::create(&error);
    if (!_drawer) _drawer_failed = true;
  }
  if (!_drawer) return;
  // The canvases are in layer order, so higher layers paint over lower ones.
  for (const LayerCanvas& lc : _canvases)
    if (!lc.canvas.empty()) _drawer->draw(lc.canvas, width, height);
}

void UiService::on_tick_input(SceneTree& tree, double /*dt*/) { _connect_services(tree); }

void UiService::on_frame(SceneTree& tree, double /*dt*/) {
  _connect_services(tree);
  // Viewports shown by controls take their screen rectangles before the renderer draws them
  // (when this service runs first), and without a renderer the layout still follows frames.
  update_layout();
}

void UiService::on_tree_shutdown(SceneTree& /*tree*/) {
  // The hovered control is told that the pointer left, while the focus below is dropped without a
  // callback.
  _set_hovered(nullptr);
  _focus = Handle<Control>();
  _input = nullptr;
  _renderer = nullptr;
  _canvases.clear();
}

}  // namespace eng
