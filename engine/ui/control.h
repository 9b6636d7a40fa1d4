// The base of every interface element: a rectangle placed in its parent by anchors and
// offsets (or by its container), with a minimum size, visibility, a modulate colour that
// tints its whole subtree, a scale about a pivot, a mouse filter, focus, a theme and a
// custom draw hook. Controls live under a UiLayer (directly or under other controls); the
// UiService lays them out, draws them and routes input to them.
//
//   auto* title = layer->make_child<Label>("Title");
//   title->set_anchors_and_offsets_preset(Control::LayoutPreset::CENTER_TOP, 24);
//   auto* box = layer->make_child<VBoxContainer>();
//   box->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/scene/node.h"
#include "engine/ui/rect2.h"
#include "engine/ui/theme.h"
#include "engine/ui/transform_2d.h"

namespace eng {

class Canvas;
class FontService;
class UiLayer;
class UiService;

class Control : public Node {
 public:
  enum class Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };
  enum class LayoutPreset {
    TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT,
    CENTER_LEFT, CENTER_TOP, CENTER_RIGHT, CENTER_BOTTOM, CENTER,
    LEFT_WIDE, TOP_WIDE, RIGHT_WIDE, BOTTOM_WIDE, VCENTER_WIDE, HCENTER_WIDE,
    FULL_RECT,
  };
  // Which way a control grows when its anchored rectangle is smaller than its minimum size.
  enum class GrowDirection { BEGIN, END, BOTH };
  enum class MouseFilter {
    STOP,    // takes pointer events over it; they go no further
    PASS,    // takes them, and those it does not use go on to its parent
    IGNORE,  // never hit: events go to whatever is under it
  };
  enum class FocusMode { NONE, CLICK, ALL };
  // How a container sizes a child: SHRINK_BEGIN (0) keeps the minimum at the start.
  enum SizeFlags : unsigned {
    SIZE_SHRINK_BEGIN = 0,
    SIZE_FILL = 1,
    SIZE_EXPAND = 2,
    SIZE_EXPAND_FILL = 3,
    SIZE_SHRINK_CENTER = 4,
    SIZE_SHRINK_END = 8,
  };

  explicit Control(std::string name = "Control");
  ~Control() override;

  // --- placement --------------------------------------------------------------------------
  // Anchors are fractions of the parent's size (0 left/top, 1 right/bottom); offsets are
  // pixels from those anchor points to this control's edges.
  void set_anchor(Side side, float anchor, bool keep_offset = false);
  float anchor(Side side) const { return _anchor[int(side)]; }
  void set_offset(Side side, float offset) { _offset[int(side)] = offset; }
  float offset(Side side) const { return _offset[int(side)]; }
  void set_anchors_preset(LayoutPreset preset);
  // Offsets that put a minimum-sized rectangle (or a full one for wide presets) at the
  // preset's place, `margin` pixels in from the parent's edges.
  void set_offsets_preset(LayoutPreset preset, float margin = 0.0f);
  void set_anchors_and_offsets_preset(LayoutPreset preset, float margin = 0.0f);
  void set_grow_direction(GrowDirection horizontal, GrowDirection vertical);
  GrowDirection grow_horizontal = GrowDirection::END;
  GrowDirection grow_vertical = GrowDirection::END;

  // Top-left corner in the parent's pixels (before this control's scale).
  Vector2 position() const { return _position; }
  Vector2 size() const { return _size; }
  Rect2 rect() const { return Rect2(_position, _size); }
  // Keep the anchors and move the offsets.
  void set_position(Vector2 position);
  void set_size(Vector2 size);
  void set_rect(const Rect2& rect);
  // Shrinks to the minimum size (a panel fitted to its content again), growing from where
  // its grow directions say.
  void reset_size() { set_size(Vector2(0.0f)); }

  // The smallest size it takes: the larger of the custom minimum and what its content needs.
  Vector2 custom_minimum_size{0.0f};
  Vector2 combined_minimum_size() const;

  // --- how it shows -----------------------------------------------------------------------
  void set_visible(bool on);
  bool is_visible() const { return _visible; }
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  // Visible itself, every control above it and its layer.
  bool is_visible_in_tree() const;
  // Multiplies the colours of this control and everything under it.
  Color modulate{1.0f, 1.0f, 1.0f, 1.0f};
  // Multiplies this control's own drawing only.
  Color self_modulate{1.0f, 1.0f, 1.0f, 1.0f};
  // Scales this control and its subtree about pivot_offset (pixels from its top left).
  Vector2 scale{1.0f, 1.0f};
  Vector2 pivot_offset{0.0f, 0.0f};
  // Children (and their drawing) are cut to this control's rectangle.
  bool clip_contents = false;

  // From this control's pixels to the screen's (its layer's transform included).
  Transform2D global_transform() const;
  // Its rectangle on screen (scales applied).
  Rect2 global_rect() const;
  Vector2 global_position() const { return global_rect().position; }
  // Whether a point in this control's own pixels hits it (its rectangle by default).
  virtual bool has_point(Vector2 local) const;

  // --- containers -------------------------------------------------------------------------
  unsigned size_flags_horizontal = SIZE_FILL;
  unsigned size_flags_vertical = SIZE_FILL;
  // Share of the spare room among expanding siblings.
  float size_flags_stretch_ratio = 1.0f;

  // --- input and focus --------------------------------------------------------------------
  MouseFilter mouse_filter = MouseFilter::STOP;
  FocusMode focus_mode = FocusMode::NONE;
  // A pointer press outside it takes the focus away (text fields).
  bool release_focus_on_outside_press = false;
  // Takes the keyboard and gamepad focus now (when focusable and in a tree with a UiService).
  void grab_focus();
  // Takes it at the end of the frame (a control built this frame, a screen just shown).
  void grab_focus_deferred();
  void release_focus();
  bool has_focus() const;
  // Whether it can hold focus now (mode, visible in tree, and for buttons not disabled).
  virtual bool is_focusable() const;
  // Whether the pointer is over it (the hovered control is the one hit, not its parents).
  bool is_hovered() const;

  // --- theme ------------------------------------------------------------------------------
  // Applies to this control and the controls below it.
  void set_theme(std::shared_ptr<Theme> theme) { _theme = std::move(theme); }
  const std::shared_ptr<Theme>& theme() const { return _theme; }
  // This control's own items; set ones win over every theme.
  Theme& overrides() { return _overrides; }
  const Theme& overrides() const { return _overrides; }
  // The item as it applies here: override, then themes up the tree, then the fallback.
  template <class T>
  T theme_item(std::optional<T> Theme::*item) const {
    if ((_overrides.*item).has_value()) return *(_overrides.*item);
    for (const Node* n = this; n; n = n->parent()) {
      const Control* c = dynamic_cast<const Control*>(n);
      if (!c) break;
      if (c->_theme && ((*c->_theme).*item).has_value()) return *((*c->_theme).*item);
    }
    if (const std::shared_ptr<Theme>& lt = _layer_theme(); lt && ((*lt).*item).has_value()) return *((*lt).*item);
    return *(Theme::fallback().*item);
  }
  // The control's own value when it has one, else the item as it applies here.
  template <class T>
  T theme_item(const std::optional<T>& own, std::optional<T> Theme::*item) const {
    return own ? *own : theme_item(item);
  }

  // --- drawing ----------------------------------------------------------------------------
  // Called after the control's own drawing, in its pixels (custom shapes, gauges).
  std::function<void(Control& self, Canvas& canvas)> draw_hook;

  // --- where it lives ---------------------------------------------------------------------
  // The nearest control above it, or nullptr at the top of a layer.
  Control* parent_control() const;
  UiLayer* layer() const;
  UiService* ui() const;
  // The tree's font service (nullptr outside a tree or without one).
  FontService* fonts() const;
  // The size it is placed in: the parent control's, else its layer's.
  Vector2 parent_size() const;

  Signal<> resized;
  Signal<> visibility_changed;
  Signal<> focus_entered;
  Signal<> focus_exited;
  Signal<> mouse_entered;
  Signal<> mouse_exited;
  // Every pointer, key and text event the control receives (local positions).
  Signal<const InputEvent&> gui_input;

  // --- what the UiService calls -----------------------------------------------------------
  // Places this control (unless its container did) and then its subtree.
  void update_layout();
  // Draws this control and its subtree (skipped when hidden).
  void draw_tree(Canvas& canvas);
  // Handles an event whose position is in this control's pixels; true consumes it.
  bool handle_gui_input(const InputEvent& local_event);
  // Sets the rectangle (its container placing it); the offsets follow.
  void place(const Rect2& rect);
  // Focus came or went (UiService).
  virtual void focus_changed(bool focused);
  // The pointer came over it or left (UiService).
  virtual void hover_changed(bool hovered);

 protected:
  // What the content needs (text, style box margins, children in a container).
  virtual Vector2 _minimum_size() const { return Vector2(0.0f); }
  // Its own drawing in its pixels.
  virtual void _draw(Canvas& /*canvas*/) {}
  // An event for this control; true consumes it.
  virtual bool _gui_input(const InputEvent& /*event*/) { return false; }
  // Runs before the children are placed (containers place them here).
  virtual void _layout_children() {}
  // Whether this control's own parent places it (containers); anchors are then unused.
  bool _placed_by_parent() const;
  void _exit_tree() override;

 private:
  const std::shared_ptr<Theme>& _layer_theme() const;
  void _set_rect_keep_offsets(const Rect2& r);

  float _anchor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float _offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Vector2 _position{0.0f};
  Vector2 _size{0.0f};
  bool _visible = true;
  std::shared_ptr<Theme> _theme;
  Theme _overrides;
};

}  // namespace eng
