// A mesh's vertex array and buffers on the GPU. Deleted with the mesh while the backend
// that made it is alive (its context current); after that the names are simply dropped.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "engine/render/gpu_resource.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"

namespace eng {

class GlMeshBuffers : public GpuResource {
 public:
  explicit GlMeshBuffers(std::shared_ptr<bool> backend_alive);
  ~GlMeshBuffers() override;

  const void* backend_tag() const override { return _alive.get(); }
  // Fills the buffers from the mesh's arrays (streaming for dynamic meshes).
  void upload(const Mesh& mesh);
  void draw() const;
  // Draws these element ranges in one call.
  void draw_ranges(const RenderFrame::Range* ranges, std::size_t count);
  // Points the bound vertex array's attributes 0 to 4 and element buffer at these buffers
  // (the names stay the same across re-uploads).
  void attach_vertex_arrays() const;
  // Draws from whatever vertex array is bound, instanced when instances > 0.
  void draw_bound(GLsizei instances) const;

 private:
  std::shared_ptr<bool> _alive;
  GLuint _vao = 0;
  GLuint _vbo = 0;
  GLuint _ibo = 0;
  GLsizei _count = 0;
  bool _indexed = false;
  GLenum _mode = GL_TRIANGLES;
  std::vector<GLsizei> _range_counts;       // draw_ranges' arguments, kept to spare allocations
  std::vector<const void*> _range_offsets;
  std::vector<GLint> _range_firsts;
};

}  // namespace eng
