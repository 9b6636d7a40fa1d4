// What draws a gathered frame: the GL backend, or the null backend of the server and tests.
#pragma once

#include <string>

#include "engine/render/image.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_stats.h"

namespace eng {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  // Draws the frame into the backend's output (stats get the draw counts).
  virtual void draw(const RenderFrame& frame, RenderStats& stats) = 0;
  // The last drawn frame's pixels, top row first; false with a reason when there are none.
  virtual bool read_pixels(Image& out, std::string* error) = 0;
  // Errors met so far (shader compile logs), newest last.
  virtual const std::string& last_error() const = 0;
};

}  // namespace eng
