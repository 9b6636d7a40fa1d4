// A multimesh resource: one mesh drawn many times in a single call, each instance with its
// own transform and colour (flowers, pooled effects, path beads, particles). Only the first
// visible_instance_count instances are drawn, so a pool can be revealed bit by bit without
// reallocating. Lives on the CPU like a Mesh; a backend uploads the instance data on first
// draw and again whenever it changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/render/aabb.h"
#include "engine/render/gpu_resource.h"
#include "engine/render/mesh.h"

namespace eng {

class MultiMesh {
 public:
  MultiMesh() = default;
  explicit MultiMesh(std::shared_ptr<Mesh> mesh, int instance_count = 0);
  MultiMesh(const MultiMesh&) = delete;
  MultiMesh& operator=(const MultiMesh&) = delete;

  static std::shared_ptr<MultiMesh> make(std::shared_ptr<Mesh> mesh = nullptr, int instance_count = 0) {
    return std::make_shared<MultiMesh>(std::move(mesh), instance_count);
  }

  const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
  void set_mesh(std::shared_ptr<Mesh> mesh);

  // Resizes the pool; new instances sit at the origin in white. Negative counts become 0.
  void set_instance_count(int count);
  int instance_count() const { return int(_transforms.size()); }
  // How many of the first instances are drawn; -1 draws all of them.
  void set_visible_instance_count(int count);
  int visible_instance_count() const { return _visible; }
  // The instances actually drawn: the visible count clamped to the pool.
  int drawn_instance_count() const;

  // Out-of-range indices are ignored (reads give the identity and white).
  void set_instance_transform(int index, const Transform3D& t);
  Transform3D instance_transform(int index) const;
  // Multiplies the mesh's vertex colours (i_color in shaders), authored in sRGB.
  void set_instance_color(int index, const Color& c);
  Color instance_color(int index) const;
  // Replaces every instance at once (the two lists give the new count; colours may be empty
  // for all white).
  void set_instances(std::vector<Transform3D> transforms, std::vector<Color> colors = {});

  // Bounds used for culling in place of the drawn instances' own: a pool that moves its
  // instances everywhere sets one fixed box so nothing is recomputed.
  void set_custom_aabb(const AABB& box);
  void clear_custom_aabb();
  bool has_custom_aabb() const { return _has_custom_aabb; }
  // The custom box, else the union of the drawn instances' mesh bounds (recomputed lazily).
  const AABB& aabb() const;

  // Bumped by every change of the instances or the mesh.
  std::uint64_t version() const { return _version; }
  GpuResource* gpu() const { return _gpu.get(); }
  void set_gpu(std::unique_ptr<GpuResource> data) const { _gpu = std::move(data); }

 private:
  void _changed();

  std::shared_ptr<Mesh> _mesh;
  std::vector<Transform3D> _transforms;
  std::vector<Color> _colors;
  int _visible = -1;
  AABB _custom_aabb;
  bool _has_custom_aabb = false;
  mutable AABB _aabb;
  mutable std::uint64_t _aabb_version = 0;
  mutable std::uint64_t _aabb_mesh_version = 0;
  std::uint64_t _version = 1;
  mutable std::unique_ptr<GpuResource> _gpu;
};

}  // namespace eng
