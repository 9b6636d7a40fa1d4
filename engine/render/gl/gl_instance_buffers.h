// The GPU side of a MultiMesh: a vertex array that reads the mesh's buffers per vertex and a
// buffer of per-instance colour and transform (attributes 5 to 9) per instance.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <memory>

#include "engine/render/gpu_resource.h"
#include "engine/render/multi_mesh.h"

namespace eng {

class GlMeshBuffers;

class GlInstanceBuffers : public GpuResource {
 public:
  explicit GlInstanceBuffers(std::shared_ptr<bool> backend_alive);
  ~GlInstanceBuffers() override;

  const void* backend_tag() const override { return _alive.get(); }
  // Ties the vertex array to the mesh's buffers and uploads the instances premultiplied by
  // model, when any of them changed since last time. Returns whether it uploaded.
  bool prepare(const MultiMesh& multimesh, const glm::mat4& model, const GlMeshBuffers& mesh);
  void draw(const GlMeshBuffers& mesh) const;

 private:
  std::shared_ptr<bool> _alive;
  GLuint _vao = 0;
  GLuint _vbo = 0;
  const GlMeshBuffers* _attached = nullptr;
  glm::mat4 _model{1.0f};
  GLsizei _instances = 0;
};

}  // namespace eng
