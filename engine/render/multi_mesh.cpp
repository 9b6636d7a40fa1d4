/*
 * Keeps transforms and colours in two lists of equal length, and every edit that takes effect on
 * them, the mesh or the visible count raises one version number. The bounds are cached against
 * that number and the mesh's own version, so a run of edits costs one recomputation at the next
 * aabb call.
 */
#include "engine/render/multi_mesh.h"

#include <algorithm>

namespace eng {

MultiMesh::MultiMesh(std::shared_ptr<Mesh> mesh, int instance_count) : _mesh(std::move(mesh)) {
  set_instance_count(instance_count);
}

void MultiMesh::_changed() { ++_version; }

void MultiMesh::set_mesh(std::shared_ptr<Mesh> mesh) {
  _mesh = std::move(mesh);
  _changed();
}

void MultiMesh::set_instance_count(int count) {
  const std::size_t n = std::size_t(std::max(count, 0));
  // Shrinking drops the last instances; growing keeps the existing ones.
  _transforms.resize(n);
  _colors.resize(n, Color(1, 1, 1, 1));
  _changed();
}

void MultiMesh::set_visible_instance_count(int count) {
  // Any negative count becomes -1, and an unchanged count returns early without raising the
  // version.
  const int v = std::max(count, -1);
  if (v == _visible) return;
  _visible = v;
  _changed();
}

int MultiMesh::drawn_instance_count() const {
  const int n = instance_count();
  // With a pool of 4, a visible count of 10 draws 4, and so does -1.
  return _visible < 0 ? n : std::min(_visible, n);
}

void MultiMesh::set_instance_transform(int index, const Transform3D& t) {
  if (index < 0 || index >= instance_count()) return;
  _transforms[std::size_t(index)] = t;
  _changed();
}

Transform3D MultiMesh::instance_transform(int index) const {
  if (index < 0 || index >= instance_count()) return Transform3D();
  return _transforms[std::size_t(index)];
}

void MultiMesh::set_instance_color(int index, const Color& c) {
  if (index < 0 || index >= instance_count()) return;
  _colors[std::size_t(index)] = c;
  _changed();
}

Color MultiMesh::instance_color(int index) const {
  if (index < 0 || index >= instance_count()) return Color(1, 1, 1, 1);
  return _colors[std::size_t(index)];
}

void MultiMesh::set_instances(std::vector<Transform3D> transforms, std::vector<Color> colors) {
  // Three transforms with one colour get two whites added; surplus colours are dropped.
  colors.resize(transforms.size(), Color(1, 1, 1, 1));
  _transforms = std::move(transforms);
  _colors = std::move(colors);
  _changed();
}

void MultiMesh::set_custom_aabb(const AABB& box) {
  _custom_aabb = box;
  _has_custom_aabb = true;
}

void MultiMesh::clear_custom_aabb() {
  _has_custom_aabb = false;
  // The version starts at 1 and only rises, so 0 never matches and the next aabb call recomputes.
  _aabb_version = 0;
}

const AABB& MultiMesh::aabb() const {
  if (_has_custom_aabb) return _custom_aabb;
  const std::uint64_t mesh_version = _mesh ? _mesh->version() : 0;
  if (_aabb_version == _version && _aabb_mesh_version == mesh_version) return _aabb;
  // Stamped before the early return below, so an empty result is cached too.
  _aabb_version = _version;
  _aabb_mesh_version = mesh_version;
  _aabb = AABB();
  const int n = drawn_instance_count();
  if (!_mesh || n == 0) return _aabb;
  const AABB local = _mesh->aabb();
  for (int i = 0; i < n; ++i) {
    const AABB box = local.transformed(_transforms[std::size_t(i)]);
    // The first box replaces the default one, which would otherwise be merged into the union.
    _aabb = i == 0 ? box : _aabb.merged(box);
  }
  return _aabb;
}

}  // namespace eng
