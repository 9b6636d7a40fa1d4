/*
 * Keeps one GL texture name from construction to destruction. upload fills it from a Texture's
 * image and records the version it came from, while bind attaches it to a unit and sets sampling.
 */
#include "engine/render/gl/gl_texture_object.h"

namespace eng {

GlTextureObject::GlTextureObject(std::shared_ptr<bool> backend_alive) : _alive(std::move(backend_alive)) {
  glGenTextures(1, &_texture);
}

GlTextureObject::~GlTextureObject() {
  // The flag is shared with the backend because the texture may outlive it; deletion is skipped
  // once it reads false.
  if (*_alive) glDeleteTextures(1, &_texture);
}

void GlTextureObject::upload(const Texture& texture) {
  glBindTexture(GL_TEXTURE_2D, _texture);
  const Image& img = texture.image();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, texture.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, img.width(), img.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, img.is_empty() ? nullptr : img.data().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  uploaded_version = texture.version();
}

// Filter and wrap are set at each bind, so changing them needs no new upload.
void GlTextureObject::bind(int unit, const Texture& texture) const {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, _texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture.filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.filter ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace eng
