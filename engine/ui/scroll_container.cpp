/*
 * Slides the first visible child up by _scroll pixels so that a window of the container's height
 * shows part of it. The sort pass measures the child into _content_height; max_scroll, the bar and
 * bar dragging all work from that stored height, so they are as fresh as the last sort. Wheel,
 * drags and ensure_control_visible all end in set_scroll_vertical, which clamps the value and
 * places the child at once.
 */
#include "engine/ui/scroll_container.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
  clip_contents = true;
  mouse_filter = MouseFilter::STOP;
}

Control* ScrollContainer::content() const {
  const std::vector<Control*> kids = visible_children();
  return kids.empty() ? nullptr : kids.front();
}

// Zero when the content fits, which keeps the clamp ranges valid and lets the input and draw code
// test whether there is anything to scroll.
float ScrollContainer::max_scroll() const { return std::max(_content_height - size().y, 0.0f); }

void ScrollContainer::set_scroll_vertical(float pixels) {
  _scroll = std::clamp(pixels, 0.0f, max_scroll());
  if (Control* c = content()) c->place(Rect2(0.0f, -_scroll, c->size().x, c->size().y));
}

Vector2 ScrollContainer::_minimum_size() const {
  const Control* c = content();
  return Vector2(c ? c->combined_minimum_size().x : 0.0f, 0.0f);
}

void ScrollContainer::_sort_children() {
  Control* c = content();
  if (!c) {
    _content_height = 0.0f;
    _scroll = 0.0f;
    return;
  }
  // A wrapping child's height depends on its width: give it the width first.
  c->place(Rect2(0.0f, 0.0f, size().x, c->size().y));
  _content_height = std::max(c->combined_minimum_size().y, size().y);
  // The content may have shrunk since the last sort: 1000 pixels in a 300 pixel window allow 700,
  // so an old scroll of 800 becomes 700.
  _scroll = std::clamp(_scroll, 0.0f, max_scroll());
  c->place(Rect2(0.0f, -_scroll, size().x, _content_height));
  for (Control* other : visible_children())
    if (other != c) other->place(Rect2(Vector2(0.0f), size()));
}

void ScrollContainer::ensure_control_visible(const Control& control) {
  const Control* c = content();
  if (!c || !c->is_ancestor_of(&control)) return;
  // The control's rectangle in this container's pixels.
  const Transform2D mine = global_transform();
  const Rect2 g = control.global_rect();
  const Vector2 top = mine.inverse_xform(g.position), bottom = mine.inverse_xform(g.end());
  if (top.y < 0.0f) set_scroll_vertical(_scroll + top.y);
  else if (bottom.y > size().y) set_scroll_vertical(_scroll + std::min(bottom.y - size().y, top.y));
}

void ScrollContainer::_draw(Canvas& canvas) {
  if (max_scroll() <= 0.0f || _content_height <= 0.0f) return;
  // The bar takes the visible share of the height: 200 over 800 gives a bar 50 high, which at half
  // scroll sits at 75.
  const float h = size().y * size().y / _content_height;
  const float y = (size().y - h) * (_scroll / max_scroll());
  canvas.draw_rounded_rect(Rect2(size().x - scrollbar_width, y, scrollbar_width, h), scrollbar_color,
                           scrollbar_width * 0.5f);
}

bool ScrollContainer::_gui_input(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::Kind::MOUSE_WHEEL: {
      if (max_scroll() <= 0.0f || ev.relative.y == 0.0f) return false;
      set_scroll_vertical(_scroll - ev.relative.y * scroll_step);
      return true;
    }
    case InputEvent::Kind::MOUSE_BUTTON:
      if (ev.mouse_button != MouseButton::LEFT) return false;
      // The area that grabs the bar is twice as wide as the bar drawn.
      if (ev.pressed && max_scroll() > 0.0f && ev.position.x >= size().x - scrollbar_width * 2.0f) {
        _dragging_bar = true;
        return true;
      }
      if (!ev.pressed && _dragging_bar) {
        _dragging_bar = false;
        return true;
      }
      return false;
    case InputEvent::Kind::MOUSE_MOTION:
      if (!_dragging_bar || size().y <= 0.0f) return false;
      // Bar pixels become content pixels: with 200 over 800, one pixel of motion scrolls 4.
      set_scroll_vertical(_scroll + ev.relative.y * _content_height / size().y);
      return true;
    case InputEvent::Kind::DRAG:
      if (max_scroll() <= 0.0f) return false;
      set_scroll_vertical(_scroll - ev.relative.y);
      return true;
    case InputEvent::Kind::TOUCH:
      // Taking the finger lets the drags that follow come here.
      return max_scroll() > 0.0f;
    default:
      return false;
  }
}

}  // namespace eng
