/*
 * Takes in vertex arrays, completes their normals, and keeps the bounds and version in step with
 * them. Construction and replacement both go through set_arrays, so refused arrays leave a new
 * mesh empty.
 */
#include "engine/render/mesh.h"

namespace eng {

Mesh::Mesh(MeshArrays arrays, bool dynamic) : _dynamic(dynamic) { set_arrays(std::move(arrays)); }

bool Mesh::set_arrays(MeshArrays arrays) {
  if (!arrays.is_valid()) return false;
  if (arrays.primitive == MeshArrays::Primitive::TRIANGLES && !arrays.positions.empty()) {
    if (arrays.normals.size() != arrays.positions.size()) arrays.generate_normals();
    if (arrays.smooth_normals.size() != arrays.positions.size()) arrays.generate_smooth_normals();
  }
  _arrays = std::move(arrays);
  // A custom box survives new arrays until clear_custom_aabb recomputes the bounds.
  if (!_custom_aabb) _aabb = _arrays.bounds();
  ++_version;
  return true;
}

void Mesh::set_custom_aabb(const AABB& box) {
  _custom_aabb = true;
  _aabb = box;
}

void Mesh::clear_custom_aabb() {
  _custom_aabb = false;
  _aabb = _arrays.bounds();
}

std::shared_ptr<Mesh> Mesh::flat_shaded() const {
  auto out = Mesh::make(_arrays.flat_shaded(), _dynamic);
  // make computed bounds from the arrays, so the custom box is carried over.
  if (_custom_aabb) out->set_custom_aabb(_aabb);
  return out;
}

}  // namespace eng
