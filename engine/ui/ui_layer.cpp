/*
 * Passes layout, drawing and hit tests on to the controls directly under a layer; other child
 * nodes are passed over together with whatever is below them. Drawing walks the children forwards
 * and hit testing backwards, so the child drawn last is the first to be hit.
 */
#include "engine/ui/ui_layer.h"

#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_service.h"

namespace eng {

namespace {

Control* hit(Control* c, Vector2 screen) {
  if (!c->is_visible()) return nullptr;
  const Vector2 local = c->global_transform().inverse_xform(screen);
  const bool inside = c->has_point(local);
  // Clipping hides what lies outside, so the whole subtree is ruled out. Without it, children that
  // stick out of their parent can still be hit.
  if (c->clip_contents && !inside) return nullptr;
  for (std::size_t i = c->child_count(); i-- > 0;)
    if (Control* k = dynamic_cast<Control*>(c->child(i)))
      if (Control* h = hit(k, screen)) return h;
  // The control itself comes after its children; one that ignores the mouse lets the search go on
  // to whatever is behind it.
  if (inside && c->mouse_filter != Control::MouseFilter::IGNORE) return c;
  return nullptr;
}

}  // namespace

UiLayer::UiLayer(std::string name, int layer_) : Node(std::move(name)), layer(layer_) {}

void UiLayer::_enter_tree() {
  add_to_group(GROUP);
  // Gives a usable size before the first layout; without a service the default stays.
  if (const UiService* ui = UiService::of(*tree())) _size = ui->view_size();
}

void UiLayer::update_layout() {
  for (const auto& child : children())
    if (Control* c = dynamic_cast<Control*>(child.get())) c->update_layout();
}

void UiLayer::draw(Canvas& canvas) {
  if (!visible) return;
  for (const auto& child : children())
    if (Control* c = dynamic_cast<Control*>(child.get())) c->draw_tree(canvas);
}

Control* UiLayer::control_at(Vector2 screen) const {
  if (!visible) return nullptr;
  for (std::size_t i = child_count(); i-- > 0;)
    if (Control* c = dynamic_cast<Control*>(child(i)))
      if (Control* h = hit(c, screen)) return h;
  return nullptr;
}

}  // namespace eng
