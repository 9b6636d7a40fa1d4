// What draws a gathered frame: the GL backend, or the null backend of the server and tests.
#pragma once

#include <cstdint>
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
  // The same for another target (a viewport's).
  virtual bool read_target_pixels(std::uint64_t target, Image& out, std::string* error) {
    if (target == 0) return read_pixels(out, error);
    if (error) *error = "this renderer keeps no viewport images";
    return false;
  }
  // Copies a drawn target's image into the main output at a pixel rectangle (origin top left).
  virtual void composite(std::uint64_t /*target*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
  // The frame is complete: shows the main output (a windowed game).
  virtual void present() {}
  // Binds the main output for 2D drawn over the finished frame (the interface), sized
  // width by height; false when there is nothing to draw into (null backend, not drawn).
  virtual bool begin_overlay(int& /*width*/, int& /*height*/) { return false; }
  // Waits until the GPU has finished everything drawn so far (benchmarks).
  virtual void finish() {}
  // A viewport went away: its buffers can go.
  virtual void release_target(std::uint64_t /*target*/) {}
  // Errors met so far (shader compile logs), newest last.
  virtual const std::string& last_error() const = 0;
};

}  // namespace eng
