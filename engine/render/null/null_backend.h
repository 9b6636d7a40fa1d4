// The backend of the dedicated server and of tests without GL: it draws nothing, counts what
// it would draw, and has no pixels to read back.
#pragma once

#include "engine/render/render_backend.h"

namespace eng {

class NullBackend : public RenderBackend {
 public:
  const char* name() const override { return "null"; }
  void draw(const RenderFrame& frame, RenderStats& stats) override;
  bool read_pixels(Image& out, std::string* error) override;
  const std::string& last_error() const override { return _error; }

 private:
  std::string _error;
};

}  // namespace eng
