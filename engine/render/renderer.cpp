#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera_3d.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/null/null_backend.h"
#include "engine/render/shader.h"
#include "engine/render/sub_viewport.h"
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
  // Normals made unit length: for tests against spheres.
  Frustum normalized() const {
    Frustum f = *this;
    for (glm::vec4& p : f.planes) {
      const float n = glm::length(glm::vec3(p));
      if (n > 0.0f) p /= n;
    }
    return f;
  }
  // Of normalized planes.
  bool intersects_sphere(const Vector3& c, float r) const {
    for (const glm::vec4& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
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

// A point light that reaches a box, and how far it is from the box's centre.
struct LightCandidate {
  float distance;
  std::uint16_t index;
};
constexpr auto nearer = [](const LightCandidate& a, const LightCandidate& b) { return a.distance < b.distance; };

// Whether any pass of the material draws without the depth test (name tags over the
// scenery): an occluder does not hide such an item.
bool shows_through(const Material* m) {
  for (int depth = 0; m && depth < 8; m = m->next_pass.get(), ++depth)
    if (!m->depth_test) return true;
  return false;
}

// The size a thing must reach, per metre of its distance, to span min_pixels of the view.
float min_size_per_metre(const RenderFrame& frame, float min_pixels) {
  return min_pixels * 2.0f * std::tan(frame.camera.fov_y * 0.5f) / float(std::max(frame.height, 1));
}

// Leaves out a multimesh item's instances outside the frustum (normalized planes) or
// spanning less than min_size per metre away; the kept ones go to frame.instances (unless
// all are kept) and their spheres (centre, radius) to kept. False when none is left.
bool cull_instances(RenderFrame& frame, RenderFrame::Item& item, const Frustum& frustum, float min_size,
                    std::vector<glm::vec4>& kept) {
  const MultiMesh& mm = *item.multimesh;
  const int n = mm.drawn_instance_count();
  const AABB local = item.mesh->aabb();
  const Vector3 centre = local.center();
  const float half_diagonal = glm::length(local.size) * 0.5f;
  const auto first = std::uint32_t(frame.instances.size());
  for (int i = 0; i < n; ++i) {
    const glm::mat4 m = item.model * mm.instance_transform(i).to_mat4();
    const Vector3 c = Vector3(m * glm::vec4(centre, 1.0f));
    const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    const float r = half_diagonal * scale;
    if (!frustum.intersects_sphere(c, r)) continue;
    const float away = std::max(glm::length(c - frame.camera.position) - r, frame.camera.near);
    if (2.0f * r < min_size * away) continue;
    frame.instances.push_back(std::uint32_t(i));
    kept.emplace_back(c, r);
  }
  const auto count = std::uint32_t(frame.instances.size()) - first;
  if (count == std::uint32_t(n)) {
    frame.instances.resize(first);  // all of them: drawn from the pool's own buffer
    return true;
  }
  item.all_instances = false;
  item.first_instance = first;
  item.instance_count = count;
  return count > 0;
}

}  // namespace

Renderer::Renderer(std::unique_ptr<RenderBackend> backend, const Settings& settings)
    : _backend(std::move(backend)), _settings(settings), _batcher(settings.static_cell_size, settings.static_merge_colors, settings.static_shadow_cell_size,
               settings.static_part_size) {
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

void Renderer::set_static_batching(bool on) {
  _settings.static_batching = on;
  if (!on) _batcher.clear();
}

void Renderer::on_tree_shutdown(SceneTree&) {
  _camera.reset();
  _fallback_camera.reset();
  _frame.clear();
  _view_frame.clear();
  _viewports.clear();
  _batcher.clear();
}

void Renderer::_gather(Node* node, RenderFrame& frame, Gathered& found, bool main_world) {
  if (auto* n3 = dynamic_cast<Node3D*>(node)) {
    if (!n3->is_visible()) return;
    if (auto* v = dynamic_cast<VisualInstance3D*>(n3)) {
      auto* mi = dynamic_cast<MeshInstance3D*>(v);
      if (mi && mi->is_occluder() && mi->mesh() && mi->material() && !mi->material()->is_transparent())
        frame.occluders.push_back({mi->mesh().get(), mi->global_transform().to_mat4(),
                                   mi->mesh()->aabb().transformed(mi->global_transform()), mi->material().get()});
      bool batched = false;
      if (main_world && _settings.static_batching && mi)
        batched = mi->is_static() ? _batcher.add(*mi) : _at_rest(*mi) && _batcher.add(*mi, true);
      if (!batched) v->collect(frame);
    } else if (!found.first_camera) {
      if (auto* cam = dynamic_cast<Camera3D*>(n3)) found.first_camera = cam;
    }
  } else if (auto* vp = dynamic_cast<SubViewport*>(node)) {
    // Its nodes belong to its own view; only the main world's gathering notes it.
    if (main_world) _viewports.emplace_back(vp);
    return;
  } else if (!found.environment) {
    if (auto* we = dynamic_cast<WorldEnvironment*>(node)) found.environment = &we->environment;
  }
  for (const auto& child : node->children()) _gather(child.get(), frame, found, main_world);
}

bool Renderer::_at_rest(const MeshInstance3D& mi) {
  if (_settings.rest_frames <= 0) return false;
  // A shader that moves the vertices itself (a flag in the wind) needs its own local frame.
  const Material* m = mi.material().get();
  if (m && m->shader() && !m->shader()->vertex_code().empty()) return false;
  auto [it, fresh] = _stillness.try_emplace(mi.object_id());
  Stillness& s = it->second;
  if (fresh || s.version != mi.global_version()) {
    s.version = mi.global_version();
    s.frames = 0;
  } else if (s.seen != _gathering) {
    s.frames = std::min(s.frames + 1, _settings.rest_frames);
  }
  s.seen = _gathering;
  return s.frames >= _settings.rest_frames;
}

void Renderer::_set_camera(RenderFrame& frame, Camera3D* cam) {
  frame.has_camera = false;
  if (!cam) return;
  RenderFrame::Camera& c = frame.camera;
  c.aspect = float(frame.width) / float(frame.height);
  c.view = cam->view_matrix();
  c.projection = cam->projection_matrix(c.aspect);
  const Transform3D t = cam->camera_transform();
  c.position = t.origin;
  c.forward = -t.basis.z();
  c.near = cam->near;
  c.far = cam->far;
  c.fov_y = glm::radians(glm::clamp(cam->fov, 1.0f, 179.0f));
  frame.has_camera = true;
}

void Renderer::render(SceneTree& tree, double dt) {
  _frame.clear();
  _frame.time += std::max(dt, 0.0);
  _stats.occluded = 0;
  _viewports.clear();
  Gathered found;
  if (_settings.static_batching) _batcher.begin();
  ++_gathering;
  _gather(tree.root(), _frame, found, true);
  if (_settings.static_batching) _batcher.finish(_frame);
  // Forget the instances this gathering did not meet (hidden or gone): shown again, they
  // count their stillness afresh.
  std::erase_if(_stillness, [this](const auto& entry) { return entry.second.seen != _gathering; });
  _frame.environment = found.environment ? *found.environment : _environment;
  _fallback_camera = Handle<Camera3D>(found.first_camera);
  _frame.target = 0;
  _frame.transparent_background = false;
  _frame.msaa = 0;

  _set_camera(_frame, _3d_enabled ? current_camera() : nullptr);
  if (!_3d_enabled) _frame.environment.clear_color = Color(0, 0, 0, 1);
  const OcclusionBuffer* occlusion = _build_occlusion(_frame);
  _cull_and_light(_frame, occlusion);
  _order_passes(_frame, occlusion);

  _stats.items = int(_frame.items.size());
  _stats.items_in_view = 0;
  for (const auto& item : _frame.items) _stats.items_in_view += item.in_view && !item.shadow_only && !item.depth_only ? 1 : 0;
  _stats.passes = int(_frame.passes.size());
  _stats.shadow_casters = 0;
  _stats.draw_calls = 0;
  _stats.elements = 0;
  _stats.shadow_elements = 0;
  _stats.uploads = 0;
  _stats.viewports = 0;
  _stats.static_batches = _batcher.batch_count();
  _stats.static_members = _batcher.member_count();
  _backend->draw(_frame, _stats);

  // The viewports due this frame, then those on screen over the main output.
  std::vector<Handle<SubViewport>> drawn;
  for (const Handle<SubViewport>& h : _viewports) {
    SubViewport* vp = h.get();
    if (!vp || !vp->_take_due()) continue;
    _draw_viewport(*vp, found);
    drawn.push_back(h);
    ++_stats.viewports;
  }
  for (const Handle<SubViewport>& h : _viewports) {
    SubViewport* vp = h.get();
    if (vp && vp->visible && vp->has_screen_rect()) {
      const SubViewport::Rect& r = vp->screen_rect();
      _backend->composite(vp->target_id(), r.x, r.y, r.width, r.height);
    }
  }
  int overlay_width = 0, overlay_height = 0;
  if (overlay.connection_count() > 0 && _backend->begin_overlay(overlay_width, overlay_height))
    overlay.emit(overlay_width, overlay_height);
  _backend->present();
  ++_stats.frames;
  // Handlers may change the tree: only handles are kept across them.
  for (const Handle<SubViewport>& h : drawn)
    if (SubViewport* vp = h.get()) vp->_drawn();
  frame_drawn.emit();
}

void Renderer::_draw_viewport(SubViewport& vp, const Gathered& main_found) {
  RenderFrame& f = _view_frame;
  Camera3D* camera = vp.camera();
  const Environment* env = nullptr;
  if (vp.own_world) {
    f.clear();
    Gathered found;
    for (const auto& child : vp.children()) _gather(child.get(), f, found, false);
    if (!camera) camera = found.first_camera;
    env = found.environment;
  } else {
    f.directional_lights = _frame.directional_lights;
    f.omni_lights = _frame.omni_lights;
    f.items = _frame.items;
    f.occluders = _frame.occluders;
    f.passes.clear();
    env = main_found.environment;
  }
  f.environment = vp.use_own_environment ? vp.environment : env ? *env : _environment;
  f.time = _frame.time;
  f.width = std::max(vp.width(), 1);
  f.height = std::max(vp.height(), 1);
  f.target = vp.target_id();
  f.transparent_background = vp.transparent_background;
  f.msaa = vp.msaa;
  _set_camera(f, camera);
  const OcclusionBuffer* occlusion = _build_occlusion(f);
  _cull_and_light(f, occlusion);
  _order_passes(f, occlusion);
  _backend->draw(f, _stats);
}

const OcclusionBuffer* Renderer::_build_occlusion(const RenderFrame& frame) {
  if (!_settings.occlusion_culling || !frame.has_camera || frame.occluders.empty()) return nullptr;
  const glm::mat4 view_projection = frame.camera.projection * frame.camera.view;
  const Frustum frustum(view_projection);
  _occlusion.begin(view_projection, frame.camera.near, frame.camera.aspect);
  for (const RenderFrame::Occluder& o : frame.occluders) {
    if (!frustum.intersects(o.world_aabb)) continue;
    _occlusion.add(o.mesh->arrays(), o.model, o.material->cull);
  }
  return _occlusion.triangles() > 0 ? &_occlusion : nullptr;
}

void Renderer::_cull_and_light(RenderFrame& frame, const OcclusionBuffer* occlusion) {
  if (!frame.has_camera) {
    for (auto& item : frame.items) item.in_view = false;
    return;
  }
  const Frustum frustum(frame.camera.projection * frame.camera.view);
  const Frustum spheres_frustum = frustum.normalized();
  const float min_size = min_size_per_metre(frame, _settings.min_pixels);
  std::vector<LightCandidate> candidates;
  std::vector<glm::vec4> kept;  // of the multimesh item at hand: its instances in view
  frame.instances.clear();
  for (auto& item : frame.items) {
    item.in_view = frustum.intersects(item.world_aabb);
    item.all_instances = true;
    kept.clear();
    if (item.in_view && item.multimesh && !item.shadow_only)
      item.in_view = cull_instances(frame, item, spheres_frustum, min_size, kept);
    if (item.in_view && occlusion && !item.shadow_only && !shows_through(item.material) &&
        occlusion->is_hidden(item.world_aabb)) {
      item.in_view = false;
      ++_stats.occluded;
    }
    item.view_depth = glm::dot(item.world_aabb.center() - frame.camera.position, frame.camera.forward);
    item.omni_count = 0;
    if (!item.in_view || item.shadow_only || item.depth_only) continue;
    // The point lights that reach the item's box, nearest first.
    candidates.clear();
    for (std::size_t i = 0; i < frame.omni_lights.size() && i < 0xffff; ++i) {
      const auto& l = frame.omni_lights[i];
      if (!item.world_aabb.intersects_sphere(l.position, l.range)) continue;
      // A pool spread wide (a ring of clouds): only a light reaching one of its instances
      // in view.
      if (item.multimesh && !std::any_of(kept.begin(), kept.end(), [&l](const glm::vec4& s) {
            return glm::length(Vector3(s) - l.position) < s.w + l.range;
          }))
        continue;
      candidates.push_back({glm::length(l.position - item.world_aabb.center()), std::uint16_t(i)});
    }
    std::sort(candidates.begin(), candidates.end(), nearer);
    const std::size_t n = std::min<std::size_t>(candidates.size(), RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM);
    for (std::size_t k = 0; k < n; ++k) item.omni[k] = candidates[k].index;
    item.omni_count = std::uint8_t(n);
  }
}

void Renderer::_order_passes(RenderFrame& frame, const OcclusionBuffer* occlusion) {
  struct Sorted {
    RenderFrame::Pass pass;
    int depth;  // 0: the item's first pass, 1 its next pass, ...
  };
  std::vector<Sorted> opaque;
  std::vector<RenderFrame::Pass> transparent;
  const Vector3 eye = frame.camera.position;
  auto distance_to = [&eye](const AABB& box) {
    return glm::length(glm::clamp(eye, box.position, box.end()) - eye);
  };
  const Frustum frustum(frame.camera.projection * frame.camera.view);
  // An item drawn by parts: the parts in view, with their distances and point lights (the
  // nearest that reach the part, in index order so that equal sets compare equal).
  struct LightSet {
    std::uint8_t count = 0;
    std::array<std::uint16_t, RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM> omni{};
    bool operator==(const LightSet& o) const {
      return count == o.count && std::equal(omni.begin(), omni.begin() + count, o.omni.begin());
    }
  };
  // Sets joined in one pass grow to at most this many lights (a bucket the programs come in).
  constexpr int kSharedLights = 4;
  // The lights of a and b in index order, and how many (up to both counts summed).
  auto joined = [](const LightSet& a, const LightSet& b, LightSet* out) {
    std::size_t i = 0, k = 0;
    int n = 0;
    while (i < a.count || k < b.count) {
      const bool from_a = k >= b.count || (i < a.count && a.omni[i] <= b.omni[k]);
      const std::uint16_t next = from_a ? a.omni[i] : b.omni[k];
      if (from_a && k < b.count && b.omni[k] == next) ++k;
      if (from_a) ++i;
      else ++k;
      if (out && n < RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM) out->omni[std::size_t(n)] = next;
      ++n;
    }
    if (out) out->count = std::uint8_t(std::min(n, RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM));
    return n;
  };
  // Whether parts lit by b may join a pass lit by a: a holds them all already, or the two
  // together stay within the shared bucket.
  auto fits_with = [&joined](const LightSet& a, const LightSet& b) {
    const int n = joined(a, b, nullptr);
    return n <= kSharedLights || n == a.count;
  };
  auto join_lights = [&joined](LightSet& into, const LightSet& b) {
    LightSet u;
    joined(into, b, &u);
    into = u;
  };
  struct VisiblePart {
    const RenderFrame::Part* part;
    float distance;
    LightSet lights;
  };
  // The parts of one pass lit alike: their element ranges, neighbouring runs joined.
  struct Group {
    LightSet lights;
    std::vector<RenderFrame::Range> ranges;
  };
  std::vector<VisiblePart> visible;
  std::vector<Group> groups;
  std::vector<std::uint16_t> item_lights;
  std::vector<LightCandidate> candidates;
  const float min_size = min_size_per_metre(frame, _settings.min_pixels);
  auto too_small = [&](float size, float distance) { return size < min_size * std::max(distance, frame.camera.near); };
  frame.ranges.clear();
  frame.depth_passes.clear();
  for (std::uint32_t i = 0; i < frame.items.size(); ++i) {
    const auto& item = frame.items[i];
    if (!item.in_view || item.shadow_only) continue;
    const float distance = distance_to(item.world_aabb);
    if (!item.parts && !item.multimesh && too_small(item.world_aabb.longest_edge(), distance)) continue;
    visible.clear();
    if (item.parts) {
      const bool may_hide = occlusion && !shows_through(item.material);
      item_lights.clear();
      for (std::size_t k = 0; k < frame.omni_lights.size() && k < 0xffff && !item.depth_only; ++k)
        if (item.world_aabb.intersects_sphere(frame.omni_lights[k].position, frame.omni_lights[k].range))
          item_lights.push_back(std::uint16_t(k));
      for (const RenderFrame::Part& part : *item.parts) {
        if (!frustum.intersects(part.aabb)) continue;
        const float part_distance = distance_to(part.aabb);
        if (too_small(part.size, part_distance)) continue;
        if (may_hide && occlusion->is_hidden(part.aabb)) {
          ++_stats.occluded;
          continue;
        }
        VisiblePart v{&part, part_distance, {}};
        candidates.clear();
        for (std::uint16_t k : item_lights) {
          const auto& l = frame.omni_lights[k];
          if (part.aabb.intersects_sphere(l.position, l.range))
            candidates.push_back({glm::length(l.position - part.aabb.center()), k});
        }
        if (candidates.size() > RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM) {
          std::sort(candidates.begin(), candidates.end(), nearer);
          candidates.resize(RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM);
        }
        std::sort(candidates.begin(), candidates.end(), [](const LightCandidate& a, const LightCandidate& b) { return a.index < b.index; });
        v.lights.count = std::uint8_t(candidates.size());
        for (std::size_t k = 0; k < candidates.size(); ++k) v.lights.omni[k] = candidates[k].index;
        visible.push_back(v);
      }
      if (visible.empty()) continue;
    }
    if (item.depth_only) {
      // Its parts in view, in one pass.
      RenderFrame::Pass pass{i, item.material};
      pass.first_range = std::uint32_t(frame.ranges.size());
      for (const VisiblePart& v : visible) RenderFrame::add_part(frame.ranges, *v.part);
      pass.range_count = std::uint32_t(frame.ranges.size()) - pass.first_range;
      frame.depth_passes.push_back(pass);
      continue;
    }
    int depth = item.pass_depth;
    for (const Material* m = item.material; m && depth < 8; m = m->next_pass.get(), ++depth) {
      if (!m->shader() || (m->max_distance > 0.0f && distance > m->max_distance)) continue;
      RenderFrame::Pass pass{i, m};
      pass.omni_count = item.omni_count;
      pass.omni = item.omni;
      auto add = [&](const RenderFrame::Pass& p) {
        if (m->is_transparent()) transparent.push_back(p);
        else opaque.push_back({p, depth});
      };
      if (!item.parts) {
        add(pass);
        continue;
      }
      // The parts this pass reaches, one pass per set of lights they meet. A light beyond a
      // part's reach adds nothing to it, so parts whose sets fit together within a few lights
      // share one; unlit parts keep a pass of their own (no light paid for), and a shader
      // that takes no point lights draws all of them at once.
      groups.clear();
      const bool lit = m->shader()->uses_point_lights();
      for (const VisiblePart& v : visible) {
        if (m->max_distance > 0.0f && v.distance > m->max_distance) continue;
        const LightSet lights = lit ? v.lights : LightSet{};
        auto g = std::find_if(groups.begin(), groups.end(), [&lights, &fits_with](const Group& x) {
          return (x.lights.count == 0) == (lights.count == 0) && fits_with(x.lights, lights);
        });
        if (g == groups.end()) g = groups.insert(groups.end(), Group{{}, {}});
        join_lights(g->lights, lights);
        RenderFrame::add_part(g->ranges, *v.part);
      }
      for (const Group& g : groups) {
        pass.first_range = std::uint32_t(frame.ranges.size());
        frame.ranges.insert(frame.ranges.end(), g.ranges.begin(), g.ranges.end());
        pass.range_count = std::uint32_t(g.ranges.size());
        pass.omni_count = g.lights.count;
        pass.omni = g.lights.omni;
        add(pass);
      }
    }
  }
  // Opaque: by priority; every first pass before the next passes (an outline after its base);
  // grouped by shader to save program changes, then near to far so that the depth test
  // spares the shading of what is hidden.
  const auto& items = frame.items;
  std::stable_sort(opaque.begin(), opaque.end(), [&items](const Sorted& a, const Sorted& b) {
    const Material& ma = *a.pass.material;
    const Material& mb = *b.pass.material;
    if (ma.render_priority != mb.render_priority) return ma.render_priority < mb.render_priority;
    if (a.depth != b.depth) return a.depth < b.depth;
    if (ma.shader()->id() != mb.shader()->id()) return ma.shader()->id() < mb.shader()->id();
    const float da = items[a.pass.item].view_depth, db = items[b.pass.item].view_depth;
    if (da != db) return da < db;
    return a.pass.material < b.pass.material;
  });
  // Transparent: by priority, then far to near.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [&items](const RenderFrame::Pass& a, const RenderFrame::Pass& b) {
                     if (a.material->render_priority != b.material->render_priority)
                       return a.material->render_priority < b.material->render_priority;
                     return items[a.item].view_depth > items[b.item].view_depth;
                   });
  frame.passes.clear();
  frame.passes.reserve(opaque.size() + transparent.size());
  frame.sky_after = 0;
  for (const Sorted& s : opaque) {
    const Material& m = *s.pass.material;
    if (frame.sky_after == frame.passes.size() && m.depth_test && m.depth_write) ++frame.sky_after;
    frame.passes.push_back(s.pass);
  }
  frame.passes.insert(frame.passes.end(), transparent.begin(), transparent.end());
}

bool Renderer::read_back(Image& out, std::string* error) { return _backend->read_pixels(out, error); }

bool Renderer::read_back_png(const std::string& path, std::string* error) {
  Image img;
  if (!read_back(img, error)) return false;
  return img.save_png(path, error);
}

}  // namespace eng
