#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/render/camera_3d.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/null/null_backend.h"
#include "engine/render/visual_instance_3d.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_tree.h"

namespace eng {

namespace {

// The six planes of a view-projection matrix, normals pointing inward.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  bool intersects(const AABB& box) const {
    const Vector3 lo = box.position, hi = box.end();
    for (const glm::vec4& p : planes) {
      const Vector3 v(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
      if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0.0f) return false;
    }
    return true;
  }
};

}  // namespace

Renderer::Renderer(std::unique_ptr<RenderBackend> backend, const Settings& settings)
    : _backend(std::move(backend)), _settings(settings) {
  _frame.width = std::max(settings.width, 1);
  _frame.height = std::max(settings.height, 1);
}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create_null(const Settings& settings) {
  return std::make_unique<Renderer>(std::make_unique<NullBackend>(), settings);
}

std::unique_ptr<Renderer> Renderer::create_null() { return create_null(Settings()); }

std::unique_ptr<Renderer> Renderer::create_gl(const Settings& settings, std::string* error) {
  std::unique_ptr<GlBackend> backend = GlBackend::create(settings.shadow_map_size,
                                                         settings.present_to_default_framebuffer, error);
  if (!backend) return nullptr;
  return std::make_unique<Renderer>(std::move(backend), settings);
}

void Renderer::set_output_size(int width, int height) {
  _frame.width = std::max(width, 1);
  _frame.height = std::max(height, 1);
}

void Renderer::set_current_camera(Camera3D* camera) { _camera = Handle<Camera3D>(camera); }

Camera3D* Renderer::current_camera() const {
  Camera3D* c = _camera.get();
  if (c && c->is_inside_tree()) return c;
  return _fallback_camera.get();
}

void Renderer::on_tree_shutdown(SceneTree&) {
  _camera.reset();
  _fallback_camera.reset();
  _frame.clear();
}

void Renderer::_gather(Node* node, Camera3D** first_camera, const Environment** world_env) {
  if (auto* n3 = dynamic_cast<Node3D*>(node)) {
    if (!n3->is_visible()) return;
    if (auto* v = dynamic_cast<VisualInstance3D*>(n3)) v->collect(_frame);
    else if (!*first_camera)
      if (auto* cam = dynamic_cast<Camera3D*>(n3)) *first_camera = cam;
  } else if (!*world_env) {
    if (auto* we = dynamic_cast<WorldEnvironment*>(node)) *world_env = &we->environment;
  }
  for (const auto& child : node->children()) _gather(child.get(), first_camera, world_env);
}

void Renderer::render(SceneTree& tree, double dt) {
  _frame.clear();
  _frame.time += std::max(dt, 0.0);
  Camera3D* first_camera = nullptr;
  const Environment* world_env = nullptr;
  _gather(tree.root(), &first_camera, &world_env);
  _frame.environment = world_env ? *world_env : _environment;
  _fallback_camera = Handle<Camera3D>(first_camera);

  if (Camera3D* cam = current_camera()) {
    RenderFrame::Camera& c = _frame.camera;
    c.aspect = float(_frame.width) / float(_frame.height);
    c.view = cam->view_matrix();
    c.projection = cam->projection_matrix(c.aspect);
    const Transform3D t = cam->camera_transform();
    c.position = t.origin;
    c.forward = -t.basis.z();
    c.near = cam->near;
    c.far = cam->far;
    c.fov_y = glm::radians(glm::clamp(cam->fov, 1.0f, 179.0f));
    _frame.has_camera = true;
  }
  _cull_and_light();
  _order_passes();

  _stats.items = int(_frame.items.size());
  _stats.items_in_view = 0;
  for (const auto& item : _frame.items) _stats.items_in_view += item.in_view ? 1 : 0;
  _stats.passes = int(_frame.passes.size());
  _stats.shadow_casters = 0;
  _stats.draw_calls = 0;
  _stats.uploads = 0;
  _backend->draw(_frame, _stats);
  ++_stats.frames;
}

void Renderer::_cull_and_light() {
  if (!_frame.has_camera) {
    for (auto& item : _frame.items) item.in_view = false;
    return;
  }
  const Frustum frustum(_frame.camera.projection * _frame.camera.view);
  struct Candidate {
    float distance;
    std::uint16_t index;
  };
  std::vector<Candidate> candidates;
  for (auto& item : _frame.items) {
    item.in_view = frustum.intersects(item.world_aabb);
    item.view_depth = glm::dot(item.world_aabb.center() - _frame.camera.position, _frame.camera.forward);
    item.omni_count = 0;
    if (!item.in_view) continue;
    // The point lights that reach the item's box, nearest first.
    candidates.clear();
    for (std::size_t i = 0; i < _frame.omni_lights.size() && i < 0xffff; ++i) {
      const auto& l = _frame.omni_lights[i];
      if (!item.world_aabb.intersects_sphere(l.position, l.range)) continue;
      candidates.push_back({glm::length(l.position - item.world_aabb.center()), std::uint16_t(i)});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    const std::size_t n = std::min<std::size_t>(candidates.size(), RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM);
    for (std::size_t k = 0; k < n; ++k) item.omni[k] = candidates[k].index;
    item.omni_count = std::uint8_t(n);
  }
}

void Renderer::_order_passes() {
  std::vector<RenderFrame::Pass> opaque, transparent;
  for (std::uint32_t i = 0; i < _frame.items.size(); ++i) {
    const auto& item = _frame.items[i];
    if (!item.in_view) continue;
    int depth = 0;
    for (const Material* m = item.material; m && depth < 8; m = m->next_pass.get(), ++depth) {
      if (!m->shader()) continue;
      (m->is_transparent() ? transparent : opaque).push_back({i, m});
    }
  }
  // Opaque: by priority, then grouped by shader and material to save state changes; the pass
  // order of one item is kept (a next pass after its base).
  std::stable_sort(opaque.begin(), opaque.end(), [](const RenderFrame::Pass& a, const RenderFrame::Pass& b) {
    if (a.material->render_priority != b.material->render_priority)
      return a.material->render_priority < b.material->render_priority;
    if (a.material->shader()->id() != b.material->shader()->id())
      return a.material->shader()->id() < b.material->shader()->id();
    return a.material < b.material;
  });
  // Transparent: by priority, then far to near.
  const auto& items = _frame.items;
  std::stable_sort(transparent.begin(), transparent.end(),
                   [&items](const RenderFrame::Pass& a, const RenderFrame::Pass& b) {
                     if (a.material->render_priority != b.material->render_priority)
                       return a.material->render_priority < b.material->render_priority;
                     return items[a.item].view_depth > items[b.item].view_depth;
                   });
  _frame.passes = std::move(opaque);
  _frame.passes.insert(_frame.passes.end(), transparent.begin(), transparent.end());
}

bool Renderer::read_back(Image& out, std::string* error) { return _backend->read_pixels(out, error); }

bool Renderer::read_back_png(const std::string& path, std::string* error) {
  Image img;
  if (!read_back(img, error)) return false;
  return img.save_png(path, error);
}

}  // namespace eng
