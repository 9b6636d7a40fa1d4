// An offscreen target: one colour texture (HDR float or 8-bit) and optionally a depth
// buffer, remade when its size changes. A multisampled one keeps its colour in a
// renderbuffer and is resolved into a plain one by resolve_into.
#pragma once

#include <epoxy/gl.h>

namespace eng {

class GlFramebuffer {
 public:
  GlFramebuffer() = default;
  ~GlFramebuffer();
  GlFramebuffer(const GlFramebuffer&) = delete;
  GlFramebuffer& operator=(const GlFramebuffer&) = delete;

  // (Re)creates at this size; does nothing when already so. False when incomplete.
  bool ensure(int width, int height, GLenum color_format, bool depth, int samples = 0);
  // Averages the samples into target's colour (same size).
  void resolve_into(const GlFramebuffer& target) const;
  int samples() const { return _samples; }
  void bind() const;
  GLuint framebuffer() const { return _fbo; }
  GLuint color() const { return _color; }
  int width() const { return _width; }
  int height() const { return _height; }

 private:
  void _release();
  GLuint _fbo = 0;
  GLuint _color = 0;
  GLuint _depth = 0;
  int _width = 0;
  int _height = 0;
  GLenum _format = 0;
  bool _has_depth = false;
  int _samples = 0;
};

}  // namespace eng
