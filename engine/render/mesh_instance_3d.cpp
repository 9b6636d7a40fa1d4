/*
 * Turns a node's mesh, material and global transform into one draw item per collect call, adding
 * nothing when there is no mesh or it is empty.
 */
#include "engine/render/mesh_instance_3d.h"

#include "engine/render/standard_materials.h"

namespace eng {

MeshInstance3D::MeshInstance3D(std::string name) : VisualInstance3D(std::move(name)) {}

MeshInstance3D::MeshInstance3D(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, std::string name)
    : VisualInstance3D(std::move(name)), _mesh(std::move(mesh)), _material(std::move(material)) {}

void MeshInstance3D::collect(RenderFrame& frame) const {
  if (!_mesh || _mesh->is_empty()) return;
  RenderFrame::Item item;
  // The item gets raw pointers, so the mesh and material must stay alive while the frame uses
  // them.
  item.mesh = _mesh.get();
  item.material = _material ? _material.get() : StandardMaterials::default_material().get();
  const Transform3D& t = global_transform();
  item.model = t.to_mat4();
  item.world_aabb = _mesh->aabb().transformed(t);
  item.instance_color = _instance_color;
  item.cast_shadow = _cast_shadow;
  frame.items.push_back(item);
}

}  // namespace eng
