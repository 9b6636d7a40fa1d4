// A node with a place in 3D space: a local transform (non-uniform scale allowed), a cached
// global transform, and visibility that hides its whole subtree.
#pragma once

#include "engine/core/transform3d.h"
#include "engine/scene/node.h"

namespace eng {

class Node3D : public Node {
 public:
  explicit Node3D(std::string name = "Node3D");

  const Transform3D& transform() const { return _local; }
  void set_transform(const Transform3D& t);
  const Transform3D& global_transform() const;
  void set_global_transform(const Transform3D& t);

  Vector3 position() const { return _local.origin; }
  void set_position(const Vector3& p);
  Vector3 global_position() const { return global_transform().origin; }
  void set_global_position(const Vector3& p);
  const Basis& basis() const { return _local.basis; }
  void set_basis(const Basis& b);
  // Euler angles in y-x-z order, radians; setting keeps the current scale.
  Vector3 rotation() const { return _local.basis.get_euler(); }
  void set_rotation(const Vector3& euler);
  Vector3 scale() const { return _local.basis.get_scale(); }
  void set_scale(const Vector3& s);
  // Turns so that -z points at target (global), keeping the position.
  void look_at(const Vector3& target, const Vector3& up = Vector3(0, 1, 0));
  Vector3 to_local(const Vector3& global_point) const { return global_transform().xform_inv(global_point); }
  Vector3 to_global(const Vector3& local_point) const { return global_transform().xform(local_point); }

  // A top-level node keeps its own world transform, ignoring its parents' (it is still
  // hidden with them).
  void set_as_top_level(bool top_level);
  bool is_top_level() const { return _top_level; }

  void set_visible(bool visible);
  bool is_visible() const { return _visible; }
  // Visible and every Node3D ancestor visible (up to the first plain Node).
  bool is_visible_in_tree() const;
  void show() { set_visible(true); }
  void hide() { set_visible(false); }

  // Bumped whenever the global transform changes; cheap change detection for renderers.
  std::uint64_t global_version() const { return _global_version; }

  // The parent if it is a Node3D. A Node3D under a plain Node takes its local transform as
  // its global one.
  Node3D* parent_3d() const;

 protected:
  // The global transform changed (this node or an ancestor moved). Called once per change
  // burst: again only after global_transform() was read.
  virtual void _global_transform_changed() {}
  virtual void _visibility_changed() {}
  void _parent_changed() override;

 private:
  void _invalidate_global();
  void _propagate_visibility();

  Transform3D _local;
  mutable Transform3D _global;
  mutable bool _global_dirty = true;
  bool _top_level = false;
  bool _visible = true;
  std::uint64_t _global_version = 0;
};

}  // namespace eng
