// A mesh resource: one surface of vertex arrays that lives on the CPU and exists without a GL
// context (the server and tests build meshes too). A backend uploads it on first draw and
// again whenever its arrays are replaced, so a dynamic mesh (rope tube, line list) simply
// sets new arrays every frame. Shared between instances through std::shared_ptr.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/aabb.h"
#include "engine/render/gpu_resource.h"
#include "engine/render/mesh_arrays.h"

namespace eng {

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(MeshArrays arrays, bool dynamic = false);
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  static std::shared_ptr<Mesh> make(MeshArrays arrays, bool dynamic = false) {
    return std::make_shared<Mesh>(std::move(arrays), dynamic);
  }

  // Replaces the arrays (smoothed normals are generated for triangles that lack them, normals
  // too). Arrays that fail MeshArrays::is_valid are refused and the mesh keeps its old ones.
  bool set_arrays(MeshArrays arrays);
  const MeshArrays& arrays() const { return _arrays; }
  // Empties the mesh (draws nothing).
  void clear() { set_arrays(MeshArrays()); }

  const AABB& aabb() const { return _aabb; }
  // Bounds used for culling in place of the arrays' own (effects pools that move their
  // instances everywhere use one huge box so they are never culled nor recomputed).
  void set_custom_aabb(const AABB& box);
  void clear_custom_aabb();
  bool has_custom_aabb() const { return _custom_aabb; }

  std::size_t vertex_count() const { return _arrays.vertex_count(); }
  std::size_t element_count() const { return _arrays.element_count(); }
  bool is_empty() const { return _arrays.positions.empty(); }
  // Rebuilt often: the backend keeps its buffers for streaming.
  bool is_dynamic() const { return _dynamic; }
  void set_dynamic(bool dynamic) { _dynamic = dynamic; }

  // A new mesh with every triangle flat shaded.
  std::shared_ptr<Mesh> flat_shaded() const;

  // Bumped by every change of the arrays.
  std::uint64_t version() const { return _version; }
  // The backend's uploaded copy (owned here so it goes with the mesh).
  GpuResource* gpu() const { return _gpu.get(); }
  void set_gpu(std::unique_ptr<GpuResource> data) const { _gpu = std::move(data); }

 private:
  MeshArrays _arrays;
  AABB _aabb;
  bool _custom_aabb = false;
  bool _dynamic = false;
  std::uint64_t _version = 1;
  mutable std::unique_ptr<GpuResource> _gpu;
};

}  // namespace eng
