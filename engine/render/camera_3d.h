// A perspective camera looking down its node's -z axis. The renderer draws through its
// current camera; make_current picks this one.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/node3d.h"

namespace eng {

class Camera3D : public Node3D {
 public:
  explicit Camera3D(std::string name = "Camera3D");

  // Vertical field of view, degrees.
  float fov = 70.0f;
  float near = 0.05f;
  float far = 4000.0f;
  // Turn about the view axis, radians (camera shake).
  float roll = 0.0f;
  // Shift of the eye along its own right and up axes, metres (camera shake).
  float h_offset = 0.0f;
  float v_offset = 0.0f;

  // Becomes the renderer's camera (now if the tree has a renderer, else when it enters one);
  // a camera under a SubViewport becomes that viewport's camera instead.
  void make_current();
  bool is_current() const;

  // The eye's world transform: the node's, orthonormalized, with roll and offsets applied.
  Transform3D camera_transform() const;
  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix(float aspect) const;
  // Pixel position (origin top left) of a world point in a viewport of that size; also valid
  // for points behind the camera, which is_position_behind tells.
  Vector2 unproject_position(const Vector3& world_point, const Vector2& viewport_size) const;
  bool is_position_behind(const Vector3& world_point) const;
  // The ray through a pixel: origin on the near plane and unit direction.
  Vector3 project_ray_origin(const Vector2& pixel, const Vector2& viewport_size) const;
  Vector3 project_ray_normal(const Vector2& pixel, const Vector2& viewport_size) const;

 protected:
  void _enter_tree() override;

 private:
  bool _wants_current = false;
};

}  // namespace eng
