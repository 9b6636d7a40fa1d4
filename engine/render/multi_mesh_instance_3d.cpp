/*
 * Each collect call turns the node's current multimesh, material and transform into one
 * RenderFrame item, or into none when there is nothing to draw.
 */
#include "engine/render/multi_mesh_instance_3d.h"

#include "engine/render/standard_materials.h"

namespace eng {

MultiMeshInstance3D::MultiMeshInstance3D(std::string name) : VisualInstance3D(std::move(name)) {}

MultiMeshInstance3D::MultiMeshInstance3D(std::shared_ptr<MultiMesh> multimesh, std::shared_ptr<Material> material,
                                         std::string name)
    : VisualInstance3D(std::move(name)), _multimesh(std::move(multimesh)), _material(std::move(material)) {}

void MultiMeshInstance3D::collect(RenderFrame& frame) const {
  if (!_multimesh || !_multimesh->mesh() || _multimesh->mesh()->is_empty()) return;
  if (_multimesh->drawn_instance_count() == 0) return;
  RenderFrame::Item item;
  // The item holds raw pointers, so the node's shared pointers must keep the mesh, multimesh and
  // material alive while the frame is in use.
  item.mesh = _multimesh->mesh().get();
  item.multimesh = _multimesh.get();
  item.material = _material ? _material.get() : StandardMaterials::default_material().get();
  const Transform3D& t = global_transform();
  item.model = t.to_mat4();
  item.world_aabb = _multimesh->aabb().transformed(t);
  item.cast_shadow = _cast_shadow;
  frame.items.push_back(item);
}

}  // namespace eng
