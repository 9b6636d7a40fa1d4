/*
 * Treats the local transform as the source of truth and derives the global one on demand. Setters
 * write the local value and mark this node and the descendants that inherit from it dirty; the
 * next global_transform() read recomputes it. Visibility is not cached: a change notifies the
 * subtree, and is_visible_in_tree() walks up the parents.
 */
#include "engine/scene/node3d.h"

namespace eng {

Node3D::Node3D(std::string name) : Node(std::move(name)) {}

void Node3D::set_transform(const Transform3D& t) {
  _local = t;
  _invalidate_global();
}

const Transform3D& Node3D::global_transform() const {
  if (_global_dirty) {
    // The recursion refreshes dirty parents first. Under an unrotated, unscaled parent at x = 10,
    // a local x of 2 gives 12.
    const Node3D* p = _top_level ? nullptr : parent_3d();
    _global = p ? p->global_transform() * _local : _local;
    _global_dirty = false;
  }
  return _global;
}

void Node3D::set_global_transform(const Transform3D& t) {
  const Node3D* p = _top_level ? nullptr : parent_3d();
  _local = p ? p->global_transform().inverse() * t : t;
  _invalidate_global();
}

void Node3D::set_position(const Vector3& p) {
  _local.origin = p;
  _invalidate_global();
}

void Node3D::set_global_position(const Vector3& p) {
  Transform3D g = global_transform();
  g.origin = p;
  set_global_transform(g);
}

void Node3D::set_basis(const Basis& b) {
  _local.basis = b;
  _invalidate_global();
}

void Node3D::set_rotation(const Vector3& euler) {
  const Vector3 s = _local.basis.get_scale();
  _local.basis = Basis::from_euler(euler).scaled_local(s);
  _invalidate_global();
}

void Node3D::set_scale(const Vector3& s) {
  // Strips the old scale first, so setting 3 on a node scaled by 2 gives 3, not 6.
  _local.basis = _local.basis.orthonormalized().scaled_local(s);
  _invalidate_global();
}

void Node3D::look_at(const Vector3& target, const Vector3& up) {
  Transform3D g = global_transform();
  set_global_transform(g.looking_at(target, up));
}

void Node3D::set_as_top_level(bool top_level) {
  if (_top_level == top_level) return;
  // Keep the world pose across the switch.
  const Transform3D g = global_transform();
  // The flag decides which parent set_global_transform converts through, so it flips after the
  // pose is read and before it is written back.
  _top_level = top_level;
  set_global_transform(g);
}

void Node3D::set_visible(bool visible) {
  if (_visible == visible) return;
  _visible = visible;
  _propagate_visibility();
}

bool Node3D::is_visible_in_tree() const {
  for (const Node3D* n = this; n; n = n->parent_3d())
    if (!n->_visible) return false;
  return true;
}

Node3D* Node3D::parent_3d() const { return dynamic_cast<Node3D*>(parent()); }

void Node3D::_parent_changed() { _invalidate_global(); }

namespace {
// Visits the Node3D children chain below n: a plain Node breaks the chain, as it breaks
// transform inheritance. f returns false to skip a subtree.
template <class F>
void for_each_3d_descendant(Node* n, F&& f) {
  for (const auto& c : n->children()) {
    auto* c3 = dynamic_cast<Node3D*>(c.get());
    if (!c3 || !f(c3)) continue;
    for_each_3d_descendant(c3, f);
  }
}
}  // namespace

void Node3D::_invalidate_global() {
  ++_global_version;
  const bool was_dirty = _global_dirty;
  _global_dirty = true;
  // The dirty flag is already set here, so a hook that reads global_transform() gets the new
  // value.
  if (!was_dirty) _global_transform_changed();
  for_each_3d_descendant(this, [](Node3D* d) {
    if (d->_top_level) return false;
    ++d->_global_version;
    if (!d->_global_dirty) {
      d->_global_dirty = true;
      d->_global_transform_changed();
    }
    return true;
  });
}

void Node3D::_propagate_visibility() {
  _visibility_changed();
  // Top-level nodes are not skipped here, since hidden ancestors still hide them.
  for_each_3d_descendant(this, [](Node3D* d) {
    d->_visibility_changed();
    return true;
  });
}

}  // namespace eng
