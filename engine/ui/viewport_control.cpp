/*
 * Keeps a SubViewport's screen rectangle equal to this control's and passes pointer events on in
 * the viewport's pixels. A viewport that is replaced, or whose control leaves the tree, gets an
 * empty rectangle.
 */
#include "engine/ui/viewport_control.h"

#include <cmath>

namespace eng {

ViewportControl::ViewportControl(std::string name) : Control(std::move(name)) { mouse_filter = MouseFilter::PASS; }

void ViewportControl::set_viewport(SubViewport* viewport) {
  if (SubViewport* old = _viewport.get(); old && old != viewport) old->set_screen_rect(SubViewport::Rect());
  _viewport = Handle<SubViewport>(viewport);
  _layout_children();
}

SubViewport::Rect ViewportControl::screen_rect() const {
  SubViewport::Rect r;
  if (!is_inside_tree() || !is_visible_in_tree()) return r;
  const Rect2 g = global_rect();
  // Both edges are rounded, not the size, so neighbours sharing an edge meet exactly: x 10.4 and
  // width 20.4 give 10 to 31.
  r.x = int(std::lround(g.position.x));
  r.y = int(std::lround(g.position.y));
  r.width = int(std::lround(g.end().x)) - r.x;
  r.height = int(std::lround(g.end().y)) - r.y;
  return r;
}

void ViewportControl::_layout_children() {
  if (SubViewport* vp = _viewport.get()) vp->set_screen_rect(screen_rect());
}

bool ViewportControl::_gui_input(const InputEvent& ev) {
  SubViewport* vp = _viewport.get();
  if (!forward_input || !vp || size().x <= 0.0f || size().y <= 0.0f) return false;
  InputEvent out = ev;
  // A 400-wide control over an 800-pixel viewport gives k.x = 2, so x 100 becomes 200.
  const Vector2 k(float(vp->width()) / size().x, float(vp->height()) / size().y);
  out.position = ev.position * k;
  if (ev.kind != InputEvent::Kind::MOUSE_WHEEL) out.relative = ev.relative * k;
  return forward_input(out);
}

void ViewportControl::_exit_tree() {
  if (SubViewport* vp = _viewport.get()) vp->set_screen_rect(SubViewport::Rect());
  Control::_exit_tree();
}

}  // namespace eng
