// A texture's image on the GPU.
#pragma once

#include <epoxy/gl.h>

#include <memory>

#include "engine/render/gpu_resource.h"
#include "engine/render/texture.h"

namespace eng {

class GlTextureObject : public GpuResource {
 public:
  explicit GlTextureObject(std::shared_ptr<bool> backend_alive);
  ~GlTextureObject() override;

  const void* backend_tag() const override { return _alive.get(); }
  void upload(const Texture& texture);
  // Binds to a unit with the texture's current sampling settings.
  void bind(int unit, const Texture& texture) const;

 private:
  std::shared_ptr<bool> _alive;
  GLuint _texture = 0;
};

}  // namespace eng
