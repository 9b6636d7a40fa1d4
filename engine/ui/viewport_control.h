// Shows a SubViewport's image in this control's rectangle (split-screen views, the wardrobe
// preview): each layout puts the viewport's screen rectangle on the control's rectangle on
// screen, so the renderer draws the image at that size (stretched) and composites it under
// every interface layer. Pointer events over it are handed, in the viewport's pixels, to
// `forward_input`.
#pragma once

#include <functional>
#include <string>

#include "engine/input/input_event.h"
#include "engine/render/sub_viewport.h"
#include "engine/ui/control.h"

namespace eng {

class ViewportControl : public Control {
 public:
  explicit ViewportControl(std::string name = "ViewportControl");

  void set_viewport(SubViewport* viewport);
  SubViewport* viewport() const { return _viewport.get(); }
  // Receives pointer events over the control with positions in the viewport's pixels;
  // true consumes them.
  std::function<bool(const InputEvent& event)> forward_input;

  // The viewport's screen rectangle for the control's current place (empty when hidden).
  SubViewport::Rect screen_rect() const;

 protected:
  void _layout_children() override;
  bool _gui_input(const InputEvent& event) override;
  void _exit_tree() override;

 private:
  Handle<SubViewport> _viewport;
};

}  // namespace eng
