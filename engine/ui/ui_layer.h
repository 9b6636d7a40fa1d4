// An interface layer: a node that holds controls drawn over the 3D view, in the order of
// `layer` (higher over lower; -1 sits under the regular overlay at 1). Its controls are
// placed in the view's size; the layer's own offset and scale move them all.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/node.h"
#include "engine/ui/rect2.h"
#include "engine/ui/theme.h"
#include "engine/ui/transform_2d.h"

namespace eng {

class Canvas;
class Control;

class UiLayer : public Node {
 public:
  explicit UiLayer(std::string name = "UiLayer", int layer = 1);

  // Draw and input order among layers.
  int layer = 1;
  // A hidden layer draws nothing and takes no input.
  bool visible = true;
  // Pixels the whole layer is moved by, and its scale.
  Vector2 offset{0.0f};
  Vector2 scale{1.0f};
  // The theme under every control of the layer (below the controls' own).
  std::shared_ptr<Theme> theme;

  // The view size its controls are placed in (the UiService sets it each layout).
  Vector2 size() const { return _size; }
  void set_size(Vector2 size) { _size = size; }
  Transform2D transform() const { return Transform2D{scale, offset}; }

  // Places every control of the layer.
  void update_layout();
  void draw(Canvas& canvas);
  // The control a pointer at this screen point hits (mouse filters and clipping honoured),
  // or nullptr.
  Control* control_at(Vector2 screen) const;

  // The group every layer in a tree belongs to.
  static constexpr const char* GROUP = "_ui_layers";

 protected:
  void _enter_tree() override;

 private:
  Vector2 _size{1280.0f, 720.0f};
};

}  // namespace eng
