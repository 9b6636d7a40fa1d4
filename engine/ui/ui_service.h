// The interface facility of a scene tree: lays out every UiLayer's controls in the view's
// size, routes input events to them ahead of the scene (the Input consumer at
// INTERFACE_ORDER), keeps the hovered control, the focus and the pointer captures, and draws
// each layer through one 2D batch over the renderer's finished frame.
//
// Pointer routing: a press goes to the topmost control under the pointer whose mouse filter
// is not IGNORE, then up through PASS controls until one consumes it or a STOP control ends
// it; when the interface took the press, the control it hit captures that pointer (mouse or
// finger): motion, drags and the release go to it (and its parents) until the release. Drags
// and the wheel go up past STOP controls to whichever parent uses them. Touches and clicks no control took reach the scene's unhandled-input handlers.
// Keys and text go to the focused control; unused navigation actions move the focus to the
// nearest focusable control in that direction.
//
//   auto* ui = tree.add_service(std::make_unique<UiService>(tree));   // after Input, Renderer
//   auto* layer = tree.root()->make_child<UiLayer>("Overlay", 1);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/scene/tree_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_drawer.h"
#include "engine/ui/control.h"

namespace eng {

class Control;
class Input;
class Renderer;
class SceneTree;
class UiLayer;

class UiService : public TreeService, public Object {
 public:
  // Interface actions: the input map's "ui_accept", "ui_cancel", "ui_up", "ui_down",
  // "ui_left", "ui_right", "ui_focus_next", "ui_focus_prev" where the map has them, else
  // Return/Enter/Space and pad A, Escape and pad B, arrows, the d-pad and the left stick,
  // Tab and Shift+Tab.
  enum class Action { ACCEPT, CANCEL, UP, DOWN, LEFT, RIGHT, FOCUS_NEXT, FOCUS_PREV };

  // Finds the tree's Input (now or at the first tick) and the Renderer (to draw over).
  explicit UiService(SceneTree& tree);
  ~UiService() override;
  static UiService* of(const SceneTree& tree);

  // The size layers are placed in: the renderer's output when there is one, else this.
  void set_view_size(Vector2 size);
  Vector2 view_size() const { return _view_size; }

  // Registers with this Input (the constructor does it with the tree's).
  void attach_input(Input& input);
  // Routes one event; true when the interface consumed it (the Input consumer calls this).
  bool handle_event(const InputEvent& event);
  // Whether ev is a press of the action (echoes allowed for navigation).
  bool event_is_action_pressed(const InputEvent& ev, Action action) const;

  // Layers of the tree, lowest first (equal orders in the order they entered the tree).
  std::vector<UiLayer*> layers() const;
  void update_layout();
  // The topmost control hit at a screen point, or nullptr.
  Control* control_at(Vector2 screen) const;

  // --- focus ------------------------------------------------------------------------------
  Control* focus_owner() const { return _focus.get(); }
  // Moves the focus (nullptr clears it); refused for a control that cannot hold it.
  bool set_focus(Control* control);
  // The nearest focusable control from `from` in a direction (UP, DOWN, LEFT, RIGHT), or
  // nullptr. Candidates are the visible focusable controls of visible layers.
  Control* focus_neighbor(const Control* from, Action direction) const;
  // The next (or previous) focusable control in tree order, wrapping.
  Control* focus_next(const Control* from, bool backward) const;
  Control* hovered() const { return _hovered.get(); }
  // The control holding the mouse (after a press), or nullptr.
  Control* mouse_capture() const { return _mouse_capture.get(); }

  // --- drawing ----------------------------------------------------------------------------
  // Lays out and fills one canvas per visible layer, lowest first.
  void build_canvases();
  struct LayerCanvas {
    int layer = 0;
    Canvas canvas;
  };
  const std::vector<LayerCanvas>& canvases() const { return _canvases; }
  // Uses this drawer (tests; normally the GL one is made when the renderer is GL).
  void set_drawer(std::unique_ptr<CanvasDrawer> drawer) { _drawer = std::move(drawer); }
  CanvasDrawer* drawer() const { return _drawer.get(); }

  void on_tick_input(SceneTree& tree, double dt) override;
  void on_frame(SceneTree& tree, double dt) override;
  void on_tree_shutdown(SceneTree& tree) override;

 private:
  // Hands ev to target and up through its parents until one takes it; with the filter
  // respected, IGNORE controls are passed over and a STOP control ends it as taken.
  bool _deliver(Control* target, const InputEvent& ev, bool respect_filter);
  void _set_hovered(Control* c);
  void _connect_services(SceneTree& tree);
  void _draw_overlay(int width, int height);
  bool _navigate(const InputEvent& ev);
  void _collect_focusable(std::vector<Control*>& out) const;
  int _stick_edge(const InputEvent& ev);

  SceneTree* _tree;
  Input* _input = nullptr;  // the tree's own service (lives as long as the tree)
  bool _input_attached = false;
  Renderer* _renderer = nullptr;  // the tree's own service
  bool _renderer_connected = false;
  bool _drawer_failed = false;
  Vector2 _view_size{1280.0f, 720.0f};
  Handle<Control> _focus;
  Handle<Control> _hovered;
  Handle<Control> _mouse_capture;
  MouseButton _capture_button = MouseButton::LEFT;
  std::vector<Handle<Control>> _touch_capture;  // by finger index
  std::vector<LayerCanvas> _canvases;
  std::unique_ptr<CanvasDrawer> _drawer;
  // Left stick direction last seen per gamepad (-1 none, else an Action).
  std::vector<int> _stick_state;
};

}  // namespace eng
