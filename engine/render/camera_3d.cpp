/*
 * Turns a node's global transform and lens settings into view and projection matrices, and maps
 * between world points and viewport pixels. These all build on camera_transform, so roll and
 * offsets affect drawing and picking alike. Which camera is current is held by the SubViewport or
 * the Renderer; the camera keeps only its wish, which _enter_tree replays.
 */
#include "engine/render/camera_3d.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/renderer.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"

namespace eng {

Camera3D::Camera3D(std::string name) : Node3D(std::move(name)) {}

namespace {

SubViewport* viewport_of(const Node* node) {
  for (Node* p = node->parent(); p; p = p->parent())
    if (auto* vp = dynamic_cast<SubViewport*>(p)) return vp;
  return nullptr;
}

}  // namespace

void Camera3D::make_current() {
  // Remembered even when there is no tree or renderer yet, so that _enter_tree can repeat the
  // request.
  _wants_current = true;
  if (SubViewport* vp = viewport_of(this)) {
    vp->set_camera(this);
    return;
  }
  if (!is_inside_tree()) return;
  if (Renderer* r = tree()->service<Renderer>()) r->set_current_camera(this);
}

bool Camera3D::is_current() const {
  if (SubViewport* vp = viewport_of(this)) return vp->camera() == this;
  if (!is_inside_tree()) return false;
  Renderer* r = tree()->service<Renderer>();
  return r && r->current_camera() == this;
}

void Camera3D::_enter_tree() {
  if (_wants_current) make_current();
}

Transform3D Camera3D::camera_transform() const {
  Transform3D t = global_transform().orthonormalized();
  // Multiplied on the right, so the turn is about the camera's own z axis and the offsets below
  // follow the rolled axes.
  if (roll != 0.0f) t.basis = t.basis * Basis(Vector3(0, 0, 1), roll);
  t.origin += t.basis.x() * h_offset + t.basis.y() * v_offset;
  return t;
}

glm::mat4 Camera3D::view_matrix() const { return camera_transform().inverse().to_mat4(); }

glm::mat4 Camera3D::projection_matrix(float aspect) const {
  // The perspective matrix needs 0 < n < f: near 0.05 with far 0 gives f = 0.1.
  const float n = near > 0.0f ? near : 0.05f;
  const float f = far > n ? far : n * 2.0f;
  const float fov_deg = glm::clamp(fov, 1.0f, 179.0f);
  return glm::perspective(glm::radians(fov_deg), aspect > 0.0f ? aspect : 1.0f, n, f);
}

Vector2 Camera3D::unproject_position(const Vector3& world_point, const Vector2& viewport_size) const {
  const float aspect = viewport_size.y > 0.0f ? viewport_size.x / viewport_size.y : 1.0f;
  const glm::vec4 clip = projection_matrix(aspect) * view_matrix() * glm::vec4(world_point, 1.0f);
  // Behind the eye w is negative; dividing by |w| keeps the point on the side it lies.
  const float w = std::abs(clip.w) > 1e-6f ? std::abs(clip.w) : 1e-6f;
  const Vector2 ndc(clip.x / w, clip.y / w);
  // NDC y points up and pixel y down, hence the flipped sign: NDC (0, 1) in a 1280x720 viewport is
  // pixel (640, 0).
  return {(ndc.x * 0.5f + 0.5f) * viewport_size.x, (0.5f - ndc.y * 0.5f) * viewport_size.y};
}

bool Camera3D::is_position_behind(const Vector3& world_point) const {
  const Transform3D t = camera_transform();
  // Compares depth along the view axis, so points between the eye and the near plane count as
  // behind too.
  return glm::dot(world_point - t.origin, -t.basis.z()) < near;
}

Vector3 Camera3D::project_ray_normal(const Vector2& pixel, const Vector2& viewport_size) const {
  const float aspect = viewport_size.y > 0.0f ? viewport_size.x / viewport_size.y : 1.0f;
  const float ndc_x = viewport_size.x > 0.0f ? pixel.x / viewport_size.x * 2.0f - 1.0f : 0.0f;
  const float ndc_y = viewport_size.y > 0.0f ? 1.0f - pixel.y / viewport_size.y * 2.0f : 0.0f;
  const float tan_half = std::tan(glm::radians(glm::clamp(fov, 1.0f, 179.0f)) * 0.5f);
  // A point on the plane one unit ahead: at fov 90 tan_half is 1, and the top centre pixel gives
  // (0, 1, -1).
  const Vector3 local(ndc_x * tan_half * aspect, ndc_y * tan_half, -1.0f);
  return glm::normalize(camera_transform().basis.xform(local));
}

Vector3 Camera3D::project_ray_origin(const Vector2& pixel, const Vector2& viewport_size) const {
  const Transform3D t = camera_transform();
  const Vector3 dir = project_ray_normal(pixel, viewport_size);
  const float along = glm::dot(dir, -t.basis.z());
  // near is a depth, so slanted rays travel further to reach the plane: at 60 degrees off axis,
  // along is 0.5 and the distance doubles.
  return t.origin + dir * (along > 1e-6f ? near / along : 0.0f);
}

}  // namespace eng
