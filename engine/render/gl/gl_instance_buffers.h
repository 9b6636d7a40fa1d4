// The GPU side of a MultiMesh: a vertex array that reads the mesh's buffers per vertex and a
// buffer of per-instance colour and transform (attributes 5 to 9) per instance; and a few
// buffers of chosen instances only (those a view or a shadow split culled the pool to).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/render/aabb.h"
#include "engine/render/gpu_resource.h"
#include "engine/render/multi_mesh.h"

namespace eng {

class GlMeshBuffers;

class GlInstanceBuffers : public GpuResource {
 public:
  // Buffers of chosen instances: one for the camera, one per shadow split.
  static constexpr int SUBSETS = 4;

  explicit GlInstanceBuffers(std::shared_ptr<bool> backend_alive);
  ~GlInstanceBuffers() override;

  const void* backend_tag() const override { return _alive.get(); }
  // Ties the vertex arrays to the mesh's buffers and uploads the instances premultiplied by
  // model, when any of them changed since last time. Returns whether it uploaded.
  bool prepare(const MultiMesh& multimesh, const glm::mat4& model, const GlMeshBuffers& mesh);
  // After prepare: the drawn instances' world bounds (worked out when first asked for after
  // an upload: pools that cast no shadow never need them).
  const std::vector<AABB>& boxes();
  void draw(const GlMeshBuffers& mesh) const;
  // Only the instances listed (indices into the drawn ones, after prepare), from subset
  // buffer `subset`, uploaded again only when its list or the pool changed.
  void draw_subset(const GlMeshBuffers& mesh, const std::uint32_t* indices, std::size_t count, int subset);

 private:
  struct Subset {
    GLuint vao = 0;
    GLuint vbo = 0;
    const GlMeshBuffers* attached = nullptr;
    std::vector<std::uint32_t> list;  // the instances in the buffer
    std::uint64_t upload = 0;         // _uploads when it was filled
    GLsizei drawn = 0;
  };

  std::shared_ptr<bool> _alive;
  GLuint _vao = 0;
  GLuint _vbo = 0;
  const GlMeshBuffers* _attached = nullptr;
  glm::mat4 _model{1.0f};
  GLsizei _instances = 0;
  std::uint64_t _uploads = 0;  // of the whole pool so far
  std::vector<float> _data;    // every drawn instance, as uploaded
  AABB _local;  // the mesh's bounds at the last upload
  std::vector<AABB> _boxes;
  std::uint64_t _boxes_upload = 0;  // _uploads when _boxes were worked out
  std::array<Subset, SUBSETS> _subsets;
  std::vector<float> _scratch;
};

}  // namespace eng
