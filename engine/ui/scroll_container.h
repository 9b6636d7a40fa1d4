// A window onto one taller child that scrolls vertically: the child is as wide as the
// container and at least as tall; the wheel, a drag (mouse on the bar, finger anywhere) and
// focus moving to a control out of sight scroll it. Its minimum height is 0.
#pragma once

#include <string>

#include "engine/ui/container.h"

namespace eng {

class ScrollContainer : public Container {
 public:
  explicit ScrollContainer(std::string name = "ScrollContainer");

  // Pixels the content is moved up by, 0..max_scroll().
  float scroll_vertical() const { return _scroll; }
  void set_scroll_vertical(float pixels);
  float max_scroll() const;
  // Pixels one wheel step scrolls.
  float scroll_step = 48.0f;
  // Width of the bar drawn at the right edge while the content is taller.
  float scrollbar_width = 6.0f;
  Color scrollbar_color{1.0f, 1.0f, 1.0f, 0.35f};

  // Scrolls the least that shows all of a control under it.
  void ensure_control_visible(const Control& control);
  // The content child (the first visible child control), or nullptr.
  Control* content() const;

 protected:
  Vector2 _minimum_size() const override;
  void _sort_children() override;
  void _draw(Canvas& canvas) override;
  bool _gui_input(const InputEvent& event) override;

 private:
  float _scroll = 0.0f;
  float _content_height = 0.0f;
  bool _dragging_bar = false;
};

}  // namespace eng
