// A node that draws a mesh with a material at its global transform.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/visual_instance_3d.h"

namespace eng {

class MeshInstance3D : public VisualInstance3D {
 public:
  explicit MeshInstance3D(std::string name = "MeshInstance3D");
  MeshInstance3D(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, std::string name = "MeshInstance3D");

  const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
  void set_mesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
  // Without one the engine's plain lit white material is used.
  const std::shared_ptr<Material>& material() const { return _material; }
  void set_material(std::shared_ptr<Material> material) { _material = std::move(material); }

  bool cast_shadow() const { return _cast_shadow; }
  void set_cast_shadow(bool on) { _cast_shadow = on; }
  // Multiplies the vertex colours (v_color in shaders).
  const Color& instance_color() const { return _instance_color; }
  void set_instance_color(const Color& c) { _instance_color = c; }

  // Marks the instance as never changing: the renderer merges it with the other static
  // instances of its material nearby into one buffer (static batching). Moving, hiding,
  // recolouring or freeing a static instance still shows, at the cost of rebuilding its
  // batch; transparent, dynamic and unique materials are never batched.
  void set_static(bool on) { _static = on; }
  bool is_static() const { return _static; }

  // Marks the mesh as solid and opaque, drawn as it is (no vertex displacement): the renderer
  // leaves out what it hides from the camera (see OcclusionBuffer). For big pieces such as
  // the mountain's rock; a transparent material makes it hide nothing.
  void set_occluder(bool on) { _occluder = on; }
  bool is_occluder() const { return _occluder; }

  void collect(RenderFrame& frame) const override;

 private:
  std::shared_ptr<Mesh> _mesh;
  std::shared_ptr<Material> _material;
  Color _instance_color{1, 1, 1, 1};
  bool _cast_shadow = true;
  bool _static = false;
  bool _occluder = false;
};

}  // namespace eng
