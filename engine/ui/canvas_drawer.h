// What puts a layer's Canvas on screen: the GL drawer (gl/), or none (headless).
#pragma once

#include <string>

namespace eng {

class Canvas;

class CanvasDrawer {
 public:
  virtual ~CanvasDrawer() = default;
  // Draws over the bound target of width by height pixels (origin top left).
  virtual void draw(const Canvas& canvas, int width, int height) = 0;
  // Errors met so far (shader compile logs).
  virtual const std::string& last_error() const = 0;
};

}  // namespace eng
