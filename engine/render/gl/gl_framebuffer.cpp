/*
 * Keeps a framebuffer object and its attachments in step with the size, format, depth and sample
 * count last asked for. ensure compares a request with the stored values and rebuilds everything
 * when one differs; bind and resolve_into then use the result. All of it needs a current GL
 * context, the destructor included. _color names a texture or a renderbuffer depending on
 * _samples, so code that reads it has to know which.
 */
#include "engine/render/gl/gl_framebuffer.h"

namespace eng {

GlFramebuffer::~GlFramebuffer() { _release(); }

// The stored _samples picks the delete call that matches how _color was made, which is why ensure
// calls this before storing the new count. Zeroing the names makes a second call do nothing.
void GlFramebuffer::_release() {
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_color && _samples == 0) glDeleteTextures(1, &_color);
  if (_color && _samples > 0) glDeleteRenderbuffers(1, &_color);
  if (_depth) glDeleteRenderbuffers(1, &_depth);
  _fbo = _color = _depth = 0;
  _width = _height = 0;
}

bool GlFramebuffer::ensure(int width, int height, GLenum color_format, bool depth, int samples) {
  // One sample means no multisampling, so 1, 0 and negative counts all become 0 and compare equal
  // below.
  samples = samples > 1 ? samples : 0;
  if (_fbo && width == _width && height == _height && color_format == _format && depth == _has_depth &&
      samples == _samples)
    return true;
  _release();
  _width = width;
  _height = height;
  _format = color_format;
  _has_depth = depth;
  _samples = samples;
  glGenFramebuffers(1, &_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  if (samples > 0) {
    glGenRenderbuffers(1, &_color);
    glBindRenderbuffer(GL_RENDERBUFFER, _color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, color_format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
    if (depth) {
      glGenRenderbuffers(1, &_depth);
      glBindRenderbuffer(GL_RENDERBUFFER, _depth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glGenTextures(1, &_color);
  glBindTexture(GL_TEXTURE_2D, _color);
  const GLenum type = color_format == GL_RGBA16F || color_format == GL_R11F_G11F_B10F ? GL_FLOAT : GL_UNSIGNED_BYTE;
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(color_format), width, height, 0, GL_RGBA, type, nullptr);
  // The texture has a single mip level, while GL's default minifying filter expects a full chain;
  // without GL_LINEAR it would count as incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
  if (depth) {
    glGenRenderbuffers(1, &_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
  }
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlFramebuffer::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  // The viewport is context state, not part of the framebuffer, so it has to follow each change of
  // target.
  glViewport(0, 0, _width, _height);
}

void GlFramebuffer::resolve_into(const GlFramebuffer& target) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target._fbo);
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, target._width, target._height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace eng
