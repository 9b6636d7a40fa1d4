// An OpenGL 3.3 core context with no window and no display, through EGL's surfaceless
// platform (Mesa): tests, checks and `--screenshot` draw real images with it. The renderer
// draws into its own framebuffers, so no surface is needed.
#pragma once

#include <memory>
#include <string>

namespace eng {

class GlContext {
 public:
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Creates the context and makes it current on this thread; null with a reason on failure.
  static std::unique_ptr<GlContext> create_headless(std::string* error = nullptr);

  bool make_current();
  // "llvmpipe (LLVM 15.0.6, 256 bits)" and "4.5 (Core Profile) Mesa ..." style strings.
  std::string renderer_name() const;
  std::string version() const;

 private:
  GlContext() = default;
  void* _display = nullptr;
  void* _context = nullptr;
};

}  // namespace eng
