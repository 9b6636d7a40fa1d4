/*
 * Turns anchors and offsets into rectangles, and carries layout, drawing, visibility and focus
 * through the control tree. update_layout goes from parent to child, because a child's anchors
 * read its parent's finished size; global_transform then chains the rectangles up to the layer,
 * and draw_tree hands the result to the canvas. Calls that set a rectangle directly also rewrite
 * the offsets, so the next layout pass starts from that rectangle instead of undoing it.
 */
#include "engine/ui/control.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/container.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_service.h"

namespace eng {

namespace {

struct PresetAnchors {
  float l, t, r, b;
};

// Equal anchors on an axis pin it to a point, different ones span the parent: TOP_WIDE runs 0 to 1
// across and holds both vertical edges at 0.
PresetAnchors anchors_of(Control::LayoutPreset p) {
  using P = Control::LayoutPreset;
  switch (p) {
    case P::TOP_LEFT: return {0, 0, 0, 0};
    case P::TOP_RIGHT: return {1, 0, 1, 0};
    case P::BOTTOM_LEFT: return {0, 1, 0, 1};
    case P::BOTTOM_RIGHT: return {1, 1, 1, 1};
    case P::CENTER_LEFT: return {0, 0.5f, 0, 0.5f};
    case P::CENTER_TOP: return {0.5f, 0, 0.5f, 0};
    case P::CENTER_RIGHT: return {1, 0.5f, 1, 0.5f};
    case P::CENTER_BOTTOM: return {0.5f, 1, 0.5f, 1};
    case P::CENTER: return {0.5f, 0.5f, 0.5f, 0.5f};
    case P::LEFT_WIDE: return {0, 0, 0, 1};
    case P::TOP_WIDE: return {0, 0, 1, 0};
    case P::RIGHT_WIDE: return {1, 0, 1, 1};
    case P::BOTTOM_WIDE: return {0, 1, 1, 1};
    case P::VCENTER_WIDE: return {0, 0.5f, 1, 0.5f};
    case P::HCENTER_WIDE: return {0.5f, 0, 0.5f, 1};
    case P::FULL_RECT: return {0, 0, 1, 1};
  }
  return {0, 0, 0, 0};
}

// One axis of an anchored rectangle: [begin, end] grown to the minimum the given way.
void fit_axis(float& begin, float& end, float minimum, Control::GrowDirection grow) {
  // With a minimum of 30, [90, 100] becomes [70, 100] for BEGIN, [90, 120] for END and [80, 110]
  // for BOTH. An inverted pair has a negative length, so it is grown too.
  if (end - begin >= minimum) return;
  switch (grow) {
    case Control::GrowDirection::BEGIN: begin = end - minimum; break;
    case Control::GrowDirection::END: end = begin + minimum; break;
    case Control::GrowDirection::BOTH: {
      const float mid = (begin + end) * 0.5f;
      begin = mid - minimum * 0.5f;
      end = begin + minimum;
      break;
    }
  }
}

}  // namespace

Control::Control(std::string name) : Node(std::move(name)) {}
Control::~Control() = default;

void Control::set_anchor(Side side, float value, bool keep_offset) {
  const int i = int(side);
  const Vector2 ps = parent_size();
  const float extent = (i == 0 || i == 2) ? ps.x : ps.y;
  // Moving the left anchor from 0 to 1 in a parent 800 wide turns offset 20 into 20 - 800 = -780,
  // and 800 - 780 is 20 again.
  if (!keep_offset) _offset[i] += (_anchor[i] - value) * extent;  // the edge stays where it is
  _anchor[i] = value;
}

// Leaves the rectangle in place, since set_anchor compensates each offset. Without a parent
// control or layer the parent size is zero, so the offsets stay as they are.
void Control::set_anchors_preset(LayoutPreset preset) {
  const PresetAnchors a = anchors_of(preset);
  set_anchor(Side::LEFT, a.l);
  set_anchor(Side::TOP, a.t);
  set_anchor(Side::RIGHT, a.r);
  set_anchor(Side::BOTTOM, a.b);
}

void Control::set_offsets_preset(LayoutPreset preset, float margin) {
  const PresetAnchors a = anchors_of(preset);
  const Vector2 min = combined_minimum_size();
  // Per axis: an anchor pair that is apart fills (less the margins); a single anchor point
  // holds a minimum-sized box at the start, centre or end.
  auto axis = [&](float lo, float hi, float extent, float& o_lo, float& o_hi) {
    // With margin 24 and a minimum of 100, the start gives offsets 24 and 124, the end -124 and
    // -24, and the centre -50 and 50; a centred axis ignores the margin.
    if (lo != hi) {
      o_lo = margin;
      o_hi = -margin;
    } else if (lo == 0.0f) {
      o_lo = margin;
      o_hi = margin + extent;
    } else if (lo == 1.0f) {
      o_lo = -margin - extent;
      o_hi = -margin;
    } else {
      o_lo = -extent * 0.5f;
      o_hi = o_lo + extent;
    }
  };
  axis(a.l, a.r, min.x, _offset[0], _offset[2]);
  axis(a.t, a.b, min.y, _offset[1], _offset[3]);
  // Growing keeps the box at its anchor: from the centre both ways, from an end inward.
  auto grow = [](float lo, float hi) {
    if (lo != hi || lo == 0.0f) return GrowDirection::END;
    return lo == 1.0f ? GrowDirection::BEGIN : GrowDirection::BOTH;
  };
  grow_horizontal = grow(a.l, a.r);
  grow_vertical = grow(a.t, a.b);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, float margin) {
  const PresetAnchors a = anchors_of(preset);
  // Written directly, without set_anchor's compensation, because set_offsets_preset replaces all
  // four offsets anyway.
  _anchor[0] = a.l;
  _anchor[1] = a.t;
  _anchor[2] = a.r;
  _anchor[3] = a.b;
  set_offsets_preset(preset, margin);
  // Unless a container places this control, its position and size are current as soon as this
  // returns.
  update_layout();
}

void Control::set_grow_direction(GrowDirection horizontal, GrowDirection vertical) {
  grow_horizontal = horizontal;
  grow_vertical = vertical;
}

// Solves edge = anchor * parent size + offset for the offsets, with the anchors fixed: a right
// edge at 300 with anchor 1 in a parent 400 wide gives -100.
void Control::_set_rect_keep_offsets(const Rect2& r) {
  const Vector2 ps = parent_size();
  _offset[0] = r.position.x - _anchor[0] * ps.x;
  _offset[1] = r.position.y - _anchor[1] * ps.y;
  _offset[2] = r.position.x + r.size.x - _anchor[2] * ps.x;
  _offset[3] = r.position.y + r.size.y - _anchor[3] * ps.y;
}

void Control::set_position(Vector2 p) {
  _set_rect_keep_offsets(Rect2(p, _size));
  _position = p;
}

void Control::set_size(Vector2 s) {
  // The offsets take the size as asked, while _size is raised to the minimum at once; the next
  // layout applies the minimum again, by the grow directions.
  _set_rect_keep_offsets(Rect2(_position, s));
  const Vector2 old = _size;
  _size = glm::max(s, combined_minimum_size());
  if (old != _size) resized.emit();
}

void Control::set_rect(const Rect2& r) {
  // The position must come first, as set_size builds its rectangle from _position.
  set_position(r.position);
  set_size(r.size);
}

// Unlike set_size this takes the size as given, so keeping to the minimum is up to the caller, as
// fit_child_in_rect does.
void Control::place(const Rect2& r) {
  _set_rect_keep_offsets(r);
  _position = r.position;
  const Vector2 old = _size;
  _size = r.size;
  if (old != _size) resized.emit();
}

Vector2 Control::combined_minimum_size() const { return glm::max(custom_minimum_size, _minimum_size()); }

void Control::set_visible(bool on) {
  if (_visible == on) return;
  _visible = on;
  // Focus held by this control or one below it is dropped before visibility_changed fires.
  if (!on) {
    if (UiService* s = ui())
      if (Control* f = s->focus_owner(); f && (f == this || is_ancestor_of(f))) s->set_focus(nullptr);
  }
  visibility_changed.emit();
}

bool Control::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (const Control* c = dynamic_cast<const Control*>(n)) {
      if (!c->_visible) return false;
    } else if (const UiLayer* l = dynamic_cast<const UiLayer*>(n)) {
      return l->visible;
    } else {
      // The first node that is neither control nor layer ends the walk and counts as visible,
      // whatever lies above it.
      return true;
    }
  }
  return true;
}

Transform2D Control::global_transform() const {
  // Keeps the pivot still under scaling: position 10, pivot 50 and scale 2 give origin -40, and
  // the pivot lands on -40 + 100 = 60, just as it does unscaled.
  Transform2D local{scale, _position + pivot_offset - scale * pivot_offset};
  if (const Control* p = parent_control()) return p->global_transform() * local;
  if (const UiLayer* l = layer()) return l->transform() * local;
  return local;
}

Rect2 Control::global_rect() const { return global_transform().xform(Rect2(Vector2(0.0f), _size)); }

bool Control::has_point(Vector2 local) const { return Rect2(Vector2(0.0f), _size).has_point(local); }

void Control::grab_focus() {
  if (UiService* s = ui()) s->set_focus(this);
}

void Control::grab_focus_deferred() {
  if (!tree()) return;
  // The control may be freed before the deferred call runs, so the callback goes through a handle
  // and not through this.
  Handle<Control> self(this);
  tree()->call_deferred(
      [self] {
        if (Control* c = self.get()) c->grab_focus();
      },
      this);
}

void Control::release_focus() {
  if (UiService* s = ui(); s && s->focus_owner() == this) s->set_focus(nullptr);
}

bool Control::has_focus() const {
  const UiService* s = ui();
  return s && s->focus_owner() == this;
}

bool Control::is_focusable() const { return focus_mode != FocusMode::NONE && is_visible_in_tree(); }

bool Control::is_hovered() const {
  const UiService* s = ui();
  return s && s->hovered() == this;
}

void Control::focus_changed(bool focused) {
  if (focused) focus_entered.emit();
  else focus_exited.emit();
}

void Control::hover_changed(bool hovered) {
  if (hovered) mouse_entered.emit();
  else mouse_exited.emit();
}

Control* Control::parent_control() const { return dynamic_cast<Control*>(parent()); }

UiLayer* Control::layer() const {
  for (Node* n = parent(); n; n = n->parent()) {
    if (UiLayer* l = dynamic_cast<UiLayer*>(n)) return l;
    // Only an unbroken chain of controls leads to the layer; a plain node in between cuts off its
    // theme, size and transform.
    if (!dynamic_cast<Control*>(n)) return nullptr;
  }
  return nullptr;
}

UiService* Control::ui() const { return tree() ? UiService::of(*tree()) : nullptr; }

FontService* Control::fonts() const { return tree() ? FontService::of(*tree()) : nullptr; }

Vector2 Control::parent_size() const {
  if (const Control* p = parent_control()) return p->size();
  if (const UiLayer* l = layer()) return l->size();
  return Vector2(0.0f);
}

const std::shared_ptr<Theme>& Control::_layer_theme() const {
  // The function returns a reference, so the empty case needs an object that outlives the call.
  static const std::shared_ptr<Theme> none;
  const UiLayer* l = layer();
  return l ? l->theme : none;
}

bool Control::_placed_by_parent() const { return dynamic_cast<const Container*>(parent()) != nullptr; }

void Control::update_layout() {
  if (!_placed_by_parent()) {
    const Vector2 ps = parent_size();
    float l = _anchor[0] * ps.x + _offset[0], r = _anchor[2] * ps.x + _offset[2];
    float t = _anchor[1] * ps.y + _offset[1], b = _anchor[3] * ps.y + _offset[3];
    const Vector2 min = combined_minimum_size();
    fit_axis(l, r, min.x, grow_horizontal);
    fit_axis(t, b, min.y, grow_vertical);
    const Vector2 old = _size;
    _position = Vector2(l, t);
    _size = Vector2(r - l, b - t);
    // Fires with the new rectangle already set, but before this pass has placed the children.
    if (old != _size) resized.emit();
  }
  // A container places its children here, so it must come before the loop; their own update_layout
  // then skips the anchors and only carries on into their subtrees.
  _layout_children();
  for (const auto& child : children())
    if (Control* c = dynamic_cast<Control*>(child.get())) c->update_layout();
}

void Control::draw_tree(Canvas& canvas) {
  if (!_visible) return;
  // global_transform already includes every control above, so it replaces the parent's transform
  // instead of being multiplied with it.
  canvas.push_absolute_transform(global_transform());
  canvas.push_modulate(modulate);
  canvas.push_modulate(self_modulate);
  _draw(canvas);
  if (draw_hook) draw_hook(*this, canvas);
  // Drops self_modulate before the children are drawn; modulate stays on the stack until they are
  // done.
  canvas.pop_modulate();
  // Pushed after _draw and the hook, so this control's own clip cuts its children but not its own
  // drawing.
  if (clip_contents) canvas.push_clip(Rect2(Vector2(0.0f), _size));
  for (const auto& child : children())
    if (Control* c = dynamic_cast<Control*>(child.get())) c->draw_tree(canvas);
  if (clip_contents) canvas.pop_clip();
  canvas.pop_modulate();
  canvas.pop_transform();
}

bool Control::handle_gui_input(const InputEvent& ev) {
  // Handlers of gui_input run before _gui_input and may free this control, so no member may be
  // touched until the handle is checked.
  Handle<Control> self(this);
  gui_input.emit(ev);
  if (!self.get()) return true;  // freed by a handler: the event is spent
  return _gui_input(ev);
}

// Without this a control that has left the tree could remain the focus owner.
void Control::_exit_tree() { release_focus(); }

}  // namespace eng
