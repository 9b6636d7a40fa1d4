/*
 * Renders a frame into a per-target 8-bit image, which can then be pasted into the main output
 * (target 0), copied to the window or read back. draw() fits and draws the shadow maps first,
 * because the shader variant, the light order and the shadow uniforms come from what that step
 * leaves in the members. It then fills depth, draws the passes around the sky into an HDR buffer
 * and ends with post-processing. Meshes, textures and instance pools are uploaded when their
 * version has moved on. GL state is shared by these steps, so each one sets what it needs or puts
 * back what the next one counts on.
 */
#include "engine/render/gl/gl_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl/gl_instance_buffers.h"
#include "engine/render/gl/gl_mesh_buffers.h"
#include "engine/render/gl/gl_shader_sources.h"
#include "engine/render/gl/gl_texture_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/shader.h"
#include "engine/render/srgb.h"

namespace eng {

namespace {

glm::vec3 linear(const Color& c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }
// Alpha is coverage, not light, so it skips the sRGB conversion.
glm::vec4 linear4(const Color& c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a}; }

// Unit 0 keeps the shadow map array for the whole scene, so material textures are numbered from 1
// up.
constexpr int SHADOW_UNIT = 0;
constexpr int FIRST_MATERIAL_UNIT = 1;
// Elements drawn between flushes of a scene pass.
constexpr std::int64_t FLUSH_ELEMENTS = 32768;

// This backend's data of a mesh, multimesh or texture: made afresh (nothing uploaded yet)
// when the resource has none or another backend's.
template <class Gpu, class Resource>
Gpu* gpu_of(const Resource& resource, const std::shared_ptr<bool>& alive) {
  auto* gpu = dynamic_cast<Gpu*>(resource.gpu());
  // The address of the backend's flag serves as its identity. A resource drawn by two backends in
  // turn loses its data at each switch and is uploaded again.
  if (!gpu || gpu->backend_tag() != alive.get()) {
    auto fresh = std::make_unique<Gpu>(alive);
    // The raw pointer is taken before the move below empties the unique_ptr; the resource owns the
    // object from then on.
    gpu = fresh.get();
    resource.set_gpu(std::move(fresh));
    gpu->uploaded_version = 0;
  }
  return gpu;
}

}  // namespace

std::unique_ptr<GlBackend> GlBackend::create(int shadow_map_size, bool present, std::string* error) {
  // epoxy packs the version as major * 10 + minor, so 3.3 reads as 33. The call needs a current
  // context.
  if (epoxy_gl_version() < 33) {
    if (error) *error = "OpenGL 3.3 or newer is needed (have " + std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  auto b = std::unique_ptr<GlBackend>(new GlBackend());
  // Set before anything can fail: the early returns below run the destructor, which writes through
  // this pointer.
  b->_alive = std::make_shared<bool>(true);
  b->_present = present;
  std::string log;
  if (!b->_post.init(&log) ||
      !b->_shadow_program.build(GlShaderSources::shadow_vertex(), GlShaderSources::shadow_fragment(), &log) ||
      !b->_sky_program.build(GlShaderSources::sky_vertex(), GlShaderSources::sky_fragment(), &log)) {
    if (error) *error = "engine shaders failed: " + log;
    return nullptr;
  }
  // Must come before _shadow_set, which takes its starting size from this member.
  b->_shadow_map_size = std::max(shadow_map_size, 16);
  // Target 0 ignores the width and height given, so 1 by 1 will do; the main maps are made now and
  // not during the first frame.
  b->_shadow_set(0, 1, 1);
  // A core profile context refuses to draw with no vertex array bound, even when the vertices use
  // no buffers. The sky and the post-processing passes use this one.
  glGenVertexArrays(1, &b->_empty_vao);
  return b;
}

GlBackend::~GlBackend() {
  *_alive = false;  // resources uploaded by this backend no longer delete their GL names
  // The context must still be current when the backend is destroyed.
  if (_empty_vao) glDeleteVertexArrays(1, &_empty_vao);
}

// Finds or builds the program for one shader and one set of variant bits, the two packed into a
// single key. A failed build is remembered, so it is reported and counted once per variant instead
// of at each draw, and null tells the caller to skip the pass. The returned pointer stays good
// while other programs are added, since an unordered_map does not move its elements.
GlBackend::ProgramEntry* GlBackend::_program_for(const Shader& shader, unsigned variant, RenderStats& stats) {
  ProgramEntry& e = _programs[(shader.id() << GlShaderSources::VARIANT_BITS) | variant];
  if (e.failed) return nullptr;
  if (!e.program) {
    e.program = std::make_unique<GlProgram>();
    std::string log;
    if (!e.program->build(GlShaderSources::material_vertex(shader.vertex_code(), variant),
                          GlShaderSources::material_fragment(shader.fragment_code(), variant), &log)) {
      e.failed = true;
      e.program.reset();
      _error = shader.name() + ": " + log;
      std::fprintf(stderr, "shader %s failed to build:\n%s\n", shader.name().c_str(), log.c_str());
      ++stats.shader_errors;
      return nullptr;
    }
  }
  return &e;
}

// Called right after use() on the same program, for material programs and the sky alike. It reads
// _shadow_light, _shadow_splits, _splits and _shadows, so _draw_shadows must have run for this
// frame.
void GlBackend::_set_frame_uniforms(const GlProgram& p, const RenderFrame& frame) {
  const Environment& env = frame.environment;
  p.set("u_view", frame.camera.view);
  p.set("u_projection", frame.camera.projection);
  p.set("u_camera_position", frame.camera.position);
  p.set("u_camera_forward", glm::normalize(frame.camera.forward));
  p.set("u_time", float(frame.time));

  const bool sky = env.background == Environment::Background::SKY;
  const Environment::Sky& s = env.sky;
  p.set("u_sky_enabled", sky ? 1 : 0);
  p.set("u_sky_top", linear(s.top_color) * s.energy);
  p.set("u_sky_horizon", linear(s.horizon_color) * s.energy);
  p.set("u_sky_curve", s.curve);
  p.set("u_ground_bottom", linear(s.ground_bottom_color) * s.energy);
  p.set("u_ground_horizon", linear(s.ground_horizon_color) * s.energy);
  p.set("u_ground_curve", s.ground_curve);
  // The first light marked in_sky supplies the sun disc; -1 means there is none, and the direction
  // and colour are then left unset because u_sun_enabled is 0.
  int sun = -1;
  for (std::size_t i = 0; i < frame.directional_lights.size(); ++i)
    if (frame.directional_lights[i].in_sky) {
      sun = int(i);
      break;
    }
  p.set("u_sun_enabled", sky && s.sun_disc && sun >= 0 ? 1 : 0);
  if (sun >= 0) {
    const auto& l = frame.directional_lights[std::size_t(sun)];
    // Negated, unlike u_dir_direction below, which keeps the light's own direction.
    p.set("u_sun_direction", -glm::normalize(l.direction));
    p.set("u_sun_color", linear(l.color) * l.energy);
  }
  p.set("u_sun_size", glm::radians(s.sun_size_degrees));
  // Never below the disc's own size: a size of 1 degree with a maximum of 0.5 gives 1.
  p.set("u_sun_angle_max", glm::radians(std::max(s.sun_angle_max_degrees, s.sun_size_degrees)));
  p.set("u_sun_curve", s.sun_curve);

  glm::vec3 amb_sky, amb_ground;
  // Light from above is the mean of the two sky colours, from below the mean of the two ground
  // colours. With linear values 0.2 and 0.6 and an energy of 2 that gives (0.2 + 0.6) * 0.5 * 2 =
  // 0.8. Without a sky both are the same flat colour.
  if (env.ambient_from_sky && sky) {
    amb_sky = (linear(s.top_color) + linear(s.horizon_color)) * 0.5f * s.energy;
    amb_ground = (linear(s.ground_horizon_color) + linear(s.ground_bottom_color)) * 0.5f * s.energy;
  } else {
    amb_sky = amb_ground = linear(env.ambient_color);
  }
  p.set("u_ambient_sky", amb_sky * env.ambient_energy);
  p.set("u_ambient_ground", amb_ground * env.ambient_energy);

  // The shadowed light goes first: the shaders look its shadow up as light 0.
  const int dir_count = _dir_count(frame);
  glm::vec3 dirs[RenderFrame::MAX_DIRECTIONAL_LIGHTS], colors[RenderFrame::MAX_DIRECTIONAL_LIGHTS];
  for (int i = 0; i < dir_count; ++i) {
    // Moves the shadowed light to the front and keeps the order of the others: with _shadow_light
    // 2 and four lights the sources are 2, 0, 1, 3. A shadowed light beyond the limit still gets
    // in, and the last of the others drops out: light 5 with a limit of 4 gives 5, 0, 1, 2.
    const int from = _shadow_light <= 0 ? i : i == 0 ? _shadow_light : i <= _shadow_light ? i - 1 : i;
    const auto& l = frame.directional_lights[std::size_t(from)];
    dirs[i] = glm::normalize(l.direction);
    colors[i] = linear(l.color) * l.energy;
  }
  p.set_array("u_dir_direction", dirs, dir_count);
  p.set_array("u_dir_color", colors, dir_count);

  p.set("u_shadow_map", SHADOW_UNIT);
  // With no splits these uniforms keep their old values; the programs are then built with
  // NO_SHADOWS.
  if (_shadow_splits > 0) {
    glm::mat4 m[GlShadowMaps::MAX_SPLITS];
    float far[GlShadowMaps::MAX_SPLITS], texel[GlShadowMaps::MAX_SPLITS], extent[GlShadowMaps::MAX_SPLITS];
    for (int i = 0; i < _shadow_splits; ++i) {
      m[i] = _splits[i].light_view_projection;
      far[i] = _splits[i].far;
      texel[i] = _splits[i].texel_world;
      // The share of the layer's side that the split fills: 1536 texels of a 2048 map give 0.75.
      // The inner max keeps the divisor above zero.
      extent[i] = float(_splits[i].texels) / float(std::max(_shadows ? _shadows->maps.size() : 1, 1));
    }
    p.set_array("u_shadow_extent", extent, _shadow_splits);
    p.set_array("u_shadow_matrix", m, _shadow_splits);
    p.set_array("u_shadow_split", far, _shadow_splits);
    p.set_array("u_shadow_texel", texel, _shadow_splits);
    p.set("u_shadow_blend", _shadow_blend ? GlShadowMaps::BLEND_FRACTION : 0.0f);
  }

  p.set("u_fog_enabled", env.fog_enabled ? 1 : 0);
  p.set("u_fog_color", linear(env.fog_color));
  p.set("u_fog_density", std::max(env.fog_density, 0.0f));
  p.set("u_fog_aerial", std::clamp(env.fog_aerial_perspective, 0.0f, 1.0f));
}

// Passes each parameter to the uniform of the same name in the program now in use. Texture units
// are handed out in the order the parameters are visited, so they are valid for this program and
// material together and must be set again when either changes.
void GlBackend::_set_material_uniforms(const GlProgram& p, const Material& m, RenderStats& stats) {
  int unit = FIRST_MATERIAL_UNIT;
  for (const auto& [name, value] : m.params()) {
    const GlProgram::Uniform* u = p.uniform(name);
    // GL drops uniforms a shader does not use, so a parameter without a match is normal and is
    // skipped.
    if (!u) continue;
    const GLint l = u->location;
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) {
            // GL rejects a float call on an int uniform and the reverse, so the uniform's type
            // decides, not the parameter's. The cast truncates: 2.9 arrives as 2.
            if (u->type == GL_FLOAT) glUniform1f(l, v);
            else if (u->type == GL_INT || u->type == GL_BOOL) glUniform1i(l, int(v));
          } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool>) {
            if (u->type == GL_FLOAT) glUniform1f(l, float(v));
            else glUniform1i(l, int(v));
          } else if constexpr (std::is_same_v<T, Vector2>) {
            glUniform2fv(l, 1, glm::value_ptr(v));
          } else if constexpr (std::is_same_v<T, Vector3>) {
            glUniform3fv(l, 1, glm::value_ptr(v));
          } else if constexpr (std::is_same_v<T, glm::vec4>) {
            glUniform4fv(l, 1, glm::value_ptr(v));
          } else if constexpr (std::is_same_v<T, Color>) {
            // Material colours are stored as sRGB while shading is linear; a vec3 uniform takes
            // the first three components and loses alpha.
            const glm::vec4 c = linear4(v);
            if (u->type == GL_FLOAT_VEC3) glUniform3fv(l, 1, glm::value_ptr(c));
            else glUniform4fv(l, 1, glm::value_ptr(c));
          } else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
            if (!v || u->type != GL_SAMPLER_2D) return;
            auto* gpu = gpu_of<GlTextureObject>(*v, _alive);
            // Any difference in version counts, so a texture changed several times between draws
            // is uploaded once.
            if (gpu->uploaded_version != v->version()) {
              gpu->upload(*v);
              ++stats.uploads;
            }
            gpu->bind(unit, *v);
            glUniform1i(l, unit);
            ++unit;
            // Leaves unit 0 active again, so that a texture bind made later without choosing a
            // unit does not replace a material's texture.
            glActiveTexture(GL_TEXTURE0);
          }
        },
        value);
  }
}

// Makes sure the mesh has this backend's buffers at its current version. The callers rely on that
// when they cast mesh.gpu() without checking it.
void GlBackend::_bind_mesh(const Mesh& mesh, RenderStats& stats) {
  auto* gpu = gpu_of<GlMeshBuffers>(mesh, _alive);
  if (gpu->uploaded_version != mesh.version()) {
    gpu->upload(mesh);
    ++stats.uploads;
  }
}

// The count returned is 64-bit and includes instances: a mesh of 36 elements drawn 10 times gives
// 360. Null instances means the whole pool, not an empty list.
std::int64_t GlBackend::_draw_item(const RenderFrame::Item& item, RenderStats& stats, const std::uint32_t* instances,
                                   std::size_t count, int subset) {
  _bind_mesh(*item.mesh, stats);
  auto* mesh = static_cast<GlMeshBuffers*>(item.mesh->gpu());
  const std::int64_t elements = std::int64_t(item.mesh->element_count());
  if (!item.multimesh) {
    mesh->draw();
    return elements;
  }
  auto* gpu = gpu_of<GlInstanceBuffers>(*item.multimesh, _alive);
  // The instance data is prepared against the mesh's buffers, so the mesh has to be uploaded
  // first, as it is above.
  if (gpu->prepare(*item.multimesh, item.model, *mesh)) ++stats.uploads;
  if (instances) {
    gpu->draw_subset(*mesh, instances, count, subset);
    return elements * std::int64_t(count);
  }
  gpu->draw(*mesh);
  return elements * item.multimesh->drawn_instance_count();
}

std::int64_t GlBackend::_draw_ranges(const Mesh& mesh, const RenderFrame::Range* ranges, std::size_t count,
                                     RenderStats& stats) {
  _bind_mesh(mesh, stats);
  static_cast<GlMeshBuffers*>(mesh.gpu())->draw_ranges(ranges, count);
  std::int64_t elements = 0;
  // Counts just what the ranges cover, not the whole mesh.
  for (std::size_t i = 0; i < count; ++i) elements += ranges[i].count;
  return elements;
}

int GlBackend::_dir_count(const RenderFrame& frame) {
  return int(std::min<std::size_t>(frame.directional_lights.size(), RenderFrame::MAX_DIRECTIONAL_LIGHTS));
}

// Sets depth, culling and blending outright, whatever was set before. Nothing is restored, so the
// steps that follow a material pass have to set their own state.
void GlBackend::_apply_state(const Material& m) {
  // GL also stops writing depth while the depth test is off, whatever the mask below says.
  if (m.depth_test) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glDepthMask(m.depth_write ? GL_TRUE : GL_FALSE);
  switch (m.cull) {
    case Material::Cull::BACK:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    case Material::Cull::FRONT:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    case Material::Cull::DISABLED:
      glDisable(GL_CULL_FACE);
      break;
  }
  switch (m.blend) {
    case Material::Blend::OPAQUE:
      glDisable(GL_BLEND);
      break;
    case Material::Blend::ALPHA:
      glEnable(GL_BLEND);
      // Alpha gets its own factors so that it adds up as coverage: 0.5 drawn over 0.5 gives 0.5 +
      // 0.5 * 0.5 = 0.75, where the colour factors would give 0.5. This matters when the target
      // has a transparent background.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Material::Blend::ADDITIVE:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
  }
}

void GlBackend::_apply_shadow_cull(Material::Cull cull, Material::Cull& current) {
  // Faces culled as the material culls them: closed meshes leave the same depths (those
  // facing the light) with half the triangles.
  if (cull == current) return;
  // `current` has to match the real GL state. Both callers therefore switch culling off and start
  // it at DISABLED, and nothing else may change culling within their loops.
  if (cull == Material::Cull::DISABLED) glDisable(GL_CULL_FACE);
  else {
    if (current == Material::Cull::DISABLED) glEnable(GL_CULL_FACE);
    glCullFace(cull == Material::Cull::BACK ? GL_BACK : GL_FRONT);
  }
  current = cull;
}

GlBackend::ShadowSet& GlBackend::_shadow_set(std::uint64_t target, int width, int height) {
  // The main output's maps at full size; another target's halved while it stays at most
  // half the main output's width and height (a quarter of a split screen), down to 512.
  int size = _shadow_map_size;
  if (target != 0) {
    auto main = _targets.find(0);
    if (main != _targets.end() && main->second->output.width() > 0 && main->second->output.height() > 0) {
      // The larger of the two ratios decides. With 4096 maps and a 1920x1080 main output, a
      // 960x540 view has scale 0.5 and gets 2048, while a 960x1080 view has scale 1 and keeps
      // 4096. Until the main output has a size, other targets get full-size maps.
      const float scale = std::max(float(width) / float(main->second->output.width()),
                                   float(height) / float(main->second->output.height()));
      while (size / 2 >= 512 && float(size / 2) >= float(_shadow_map_size) * scale) size /= 2;
    }
  }
  std::unique_ptr<ShadowSet>& slot = _shadow_sets[target];
  // A new size discards the set along with its record of drawn splits, so all of them are drawn
  // afresh. The set lives on the heap, so the reference returned survives the map growing.
  if (!slot || slot->maps.size() != size) {
    slot = std::make_unique<ShadowSet>();
    slot->maps.init(size);
    // Starting each set's counter at a different number makes targets side by side redraw their
    // far splits in different frames.
    slot->frames = _shadow_sets_made++;
  }
  return *slot;
}

void GlBackend::_draw_shadows(const RenderFrame& frame, ShadowSet& set, RenderStats& stats) {
  // Cleared before the early returns, so a frame without a camera or a shadowed light does not
  // pick up the previous target's shadows.
  _shadow_light = -1;
  _shadow_splits = 0;
  if (!frame.has_camera) return;
  for (std::size_t i = 0; i < frame.directional_lights.size(); ++i)
    if (frame.directional_lights[i].shadow) {
      _shadow_light = int(i);
      break;
    }
  if (_shadow_light < 0) return;
  const auto& light = frame.directional_lights[std::size_t(_shadow_light)];
  _shadow_blend = light.shadow_blend_splits;
  _shadow_splits = set.maps.fit(frame.camera, light, _splits);
  // Which splits to draw this frame; the others keep the map (and its projection) drawn
  // earlier. Split c > 0 redraws every 2^(2c - 1) frames (2, 8), the periods staggered so
  // that one far split at most is drawn with the first.
  bool due[GlShadowMaps::MAX_SPLITS];
  const std::uint64_t n = set.frames++;
  // True if this target drew shadows since the last present or in the frame before it: drawn at
  // 10, the maps are still usable at 11 but not at 12. Adding on the left avoids an unsigned
  // subtraction that could wrap. The test must precede the update of drawn_at.
  const bool recent = set.drawn_at + 1 >= _presented;
  set.drawn_at = _presented;
  for (int c = 0; c < _shadow_splits; ++c) {
    DrawnSplit& d = set.drawn[c];
    const std::uint64_t period = c == 0 ? 1 : std::uint64_t(1) << (2 * c - 1);
    // A kept map is used while the split count is unchanged, it still covers the new slice and it
    // is not this split's turn. Turns come when n % period equals c - 1: split 1 at n = 0, 2, 4
    // and split 2 at n = 1, 9, 17.
    const bool reusable = c > 0 && recent && d.valid && d.splits == _shadow_splits && GlShadowMaps::covers(d.split, _splits[c]) &&
                          (n % period) != std::uint64_t(c - 1);
    due[c] = !reusable;
    if (reusable) {
      // The shader has to look the map up with the matrix and texel size it was drawn with, or the
      // shadows would shift. The split's far distance is not copied: it stays that of the current
      // camera.
      _splits[c].light_view_projection = d.split.light_view_projection;
      _splits[c].draw_projection = d.split.draw_projection;
      _splits[c].texels = d.split.texels;
      _splits[c].texel_world = d.split.texel_world;
    } else {
      // Recorded before the drawing below, which covers each split marked as due.
      d.split = _splits[c];
      d.splits = _shadow_splits;
      d.valid = true;
    }
  }

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Material::Cull shadow_cull = Material::Cull::DISABLED;
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the light, more so on steep surfaces, so that lit faces do
  // not shadow themselves.
  glPolygonOffset(1.5f, 3.0f);
  _shadow_program.use();
  const Vector3 dir = glm::normalize(light.direction);
  for (int c = 0; c < _shadow_splits; ++c) {
    if (!due[c]) continue;
    set.maps.bind_layer(c, _splits[c].texels);
    _shadow_program.set("u_light_view_projection", _splits[c].draw_projection);
    // Casters (and batched casters' parts) smaller than this are left out of the split.
    const float min_size = GlShadowMaps::MIN_CASTER_TEXELS * _splits[c].texel_world;
    for (const auto& item : frame.items) {
      if (!item.cast_shadow || item.material->is_transparent()) continue;
      if (item.mesh->arrays().primitive != MeshArrays::Primitive::TRIANGLES) continue;
      if (!GlShadowMaps::reaches(_splits[c], dir, item.world_aabb)) continue;
      const bool by_parts = item.parts && !item.multimesh;
      // The overall size is tested for plain items alone. A batch or a pool can be large and still
      // consist of tiny pieces, so those are judged piece by piece below.
      if (!by_parts && !item.multimesh && item.world_aabb.longest_edge() < min_size) continue;
      if (item.multimesh && !_shadow_instances_of(item, stats, _splits[c], dir, min_size)) continue;
      if (by_parts) {
        // A batch of casters: its parts that reach the split and are not too small for its
        // texels, neighbouring runs joined, in one call.
        _shadow_ranges.clear();
        for (const RenderFrame::Part& part : *item.parts)
          if (part.size >= min_size && GlShadowMaps::reaches(_splits[c], dir, part.aabb))
            RenderFrame::add_part(_shadow_ranges, part);
        if (_shadow_ranges.empty()) continue;
      }
      _apply_shadow_cull(item.material->cull, shadow_cull);
      // The matrix goes in as four constant attributes, 6 to 9, one column each. These values
      // belong to the context and not to a program or vertex array, so they have to be set again
      // for each item.
      for (int k = 0; k < 4; ++k) glVertexAttrib4fv(GLuint(6 + k), glm::value_ptr(item.model[k]));
      // An empty _shadow_instances means the whole pool here, since a pool with nothing to cast
      // was skipped above. Subset buffers 1 + c keep the splits' lists apart from each other and
      // from buffer 0, which the scene passes use.
      stats.shadow_elements += by_parts ? _draw_ranges(*item.mesh, _shadow_ranges.data(), _shadow_ranges.size(), stats)
                               : item.multimesh && !_shadow_instances.empty()
                                   ? _draw_item(item, stats, _shadow_instances.data(), _shadow_instances.size(), 1 + c)
                                   : _draw_item(item, stats);
      ++stats.shadow_casters;
      ++stats.draw_calls;
    }
  }
  // Left on, the offset would also shift the depths of the scene.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

bool GlBackend::_shadow_instances_of(const RenderFrame::Item& item, RenderStats& stats, const GlShadowMaps::Split& split,
                                     const Vector3& dir, float min_size) {
  // A pool's instances are cast one by one: those reaching the split, not too small for it.
  _shadow_instances.clear();
  _bind_mesh(*item.mesh, stats);
  auto* gpu = gpu_of<GlInstanceBuffers>(*item.multimesh, _alive);
  // Must come before boxes() is read, so that the boxes belong to the pool as it is now.
  if (gpu->prepare(*item.multimesh, item.model, *static_cast<GlMeshBuffers*>(item.mesh->gpu()))) ++stats.uploads;
  const std::vector<AABB>& boxes = gpu->boxes();
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i].longest_edge() >= min_size && GlShadowMaps::reaches(split, dir, boxes[i]))
      _shadow_instances.push_back(std::uint32_t(i));
  // Tested before the comparison below: a pool without instances would otherwise match 0 == 0 and
  // count as all of them.
  if (_shadow_instances.empty()) return false;
  if (_shadow_instances.size() == boxes.size()) _shadow_instances.clear();  // all of them
  return true;
}

void GlBackend::_draw_sky(const RenderFrame& frame) {
  // At the far plane, after the opaque passes that write depth: only where they left the
  // background.
  glEnable(GL_DEPTH_TEST);
  // The cleared depth is 1, the same as the far plane, so the default GL_LESS would reject the sky
  // everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  _sky_program.use();
  _set_frame_uniforms(_sky_program, frame);
  const glm::mat4 inv = glm::inverse(frame.camera.projection * frame.camera.view);
  _sky_program.set("u_inverse_view_projection", inv);
  // This step also runs when the background is not a sky; u_sky_enabled is 0 then and the plain
  // clear colour is handed over here.
  _sky_program.set("u_background", linear(frame.environment.clear_color));
  _sky_program.set("u_fog_sky_affect", std::clamp(frame.environment.fog_sky_affect, 0.0f, 1.0f));
  glBindVertexArray(_empty_vao);
  // One triangle without vertex buffers covers the view.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The shadow and scene passes count on GL_LESS without setting it themselves.
  glDepthFunc(GL_LESS);
}

void GlBackend::_draw_depth_prepass(const RenderFrame& frame, RenderStats& stats) {
  if (frame.depth_passes.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // A hair behind the true depth, so that the shaded pass of the same surface still passes
  // the depth test however its own program rounds the position.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 4.0f);
  Material::Cull cull = Material::Cull::DISABLED;
  glDisable(GL_CULL_FACE);
  _shadow_program.use();
  // The shadow program just transforms positions by one matrix, so the camera's takes the place of
  // the light's here.
  _shadow_program.set("u_light_view_projection", frame.camera.projection * frame.camera.view);
  for (const RenderFrame::Pass& pass : frame.depth_passes) {
    const RenderFrame::Item& item = frame.items[pass.item];
    _apply_shadow_cull(pass.material->cull, cull);
    for (int k = 0; k < 4; ++k) glVertexAttrib4fv(GLuint(6 + k), glm::value_ptr(item.model[k]));
    // Ranges limit a batch to the parts listed for this pass; the elements drawn are not added to
    // the statistics, only the draw call is.
    if (item.parts && pass.range_count > 0) _draw_ranges(*item.mesh, &frame.ranges[pass.first_range], pass.range_count, stats);
    else _draw_item(item, stats);
    ++stats.draw_calls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // The mask also applies to glClear, so colour writes have to be back on before anything else is
  // drawn or cleared.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Draws frame.passes from begin up to but not including end, in the order given. GL calls are
// saved by comparing each pass with the previous one, so passes sharing a program and material are
// cheapest side by side.
void GlBackend::_draw_passes(const RenderFrame& frame, RenderStats& stats, std::size_t begin, std::size_t end) {
  // Both start as null on each call, so the first pass after the sky sets its full state again.
  const GlProgram* current = nullptr;
  const Material* current_material = nullptr;
  // stats.elements may already hold earlier work, so the flush distance is measured from here.
  std::int64_t flushed_at = stats.elements;
  for (std::size_t at = begin; at < end && at < frame.passes.size(); ++at) {
    const RenderFrame::Pass& pass = frame.passes[at];
    const RenderFrame::Item& item = frame.items[pass.item];
    const Material& m = *pass.material;
    const unsigned bucket = GlShaderSources::omni_bucket(pass.omni_count);
    ProgramEntry* entry = _program_for(*m.shader(), _variant | (bucket << GlShaderSources::OMNI_SHIFT), stats);
    // A shader that fails to build costs its own passes; the rest of the frame is still drawn.
    if (!entry) continue;
    GlProgram* p = entry->program.get();
    if (p != current) {
      p->use();
      current = p;
      // Uniform values belong to a program, so the same material has to be set again after a
      // switch.
      current_material = nullptr;
      // The frame's camera, lights, shadows and fog, once per program and frame.
      if (entry->frame_stamp != _frame_number) {
        _set_frame_uniforms(*p, frame);
        entry->frame_stamp = _frame_number;
      }
    }
    if (&m != current_material) {
      _apply_state(m);
      _set_material_uniforms(*p, m, stats);
      current_material = &m;
    }
    // Per item: its transform and colour as constant attributes, its point lights.
    for (int k = 0; k < 4; ++k) glVertexAttrib4fv(GLuint(6 + k), glm::value_ptr(item.model[k]));
    const Color& ic = item.instance_color;
    // Attribute 5 carries the colour as stored and 11 the same colour made linear; alpha is equal
    // in both.
    glVertexAttrib4f(5, ic.r, ic.g, ic.b, ic.a);
    glVertexAttrib4f(11, srgb_to_linear(ic.r), srgb_to_linear(ic.g), srgb_to_linear(ic.b), ic.a);
    // The program's bucket may hold more lights than the item's: those are black.
    const int lights = int(GlShaderSources::omni_bucket_lights(bucket));
    // The arrays hold the per-item maximum, so no bucket may stand for more lights than that.
    glm::vec3 pos[RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM], col[RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM];
    float range[RenderFrame::MAX_OMNI_LIGHTS_PER_ITEM];
    // If a pass with 3 lights lands in a bucket of 4, slot 3 is filled with a black light. Its
    // range is 1 and not 0, so dividing by it stays defined.
    for (int i = 0; i < lights; ++i) {
      if (i < pass.omni_count) {
        const auto& l = frame.omni_lights[pass.omni[std::size_t(i)]];
        pos[i] = l.position;
        col[i] = linear(l.color) * l.energy;
        range[i] = l.range;
      } else {
        pos[i] = glm::vec3(0.0f);
        col[i] = glm::vec3(0.0f);
        range[i] = 1.0f;
      }
    }
    if (lights > 0) {
      p->set_array("u_omni_position", pos, lights);
      p->set_array("u_omni_color", col, lights);
      p->set_array("u_omni_range", range, lights);
    }
    if (item.parts && pass.range_count > 0 && !item.multimesh)
      // A static batch: only its parts in view, in one call.
      stats.elements += _draw_ranges(*item.mesh, &frame.ranges[pass.first_range], pass.range_count, stats);
    else
      stats.elements += item.all_instances ? _draw_item(item, stats)
                                           : _draw_item(item, stats, &frame.instances[item.first_instance], item.instance_count);
    ++stats.draw_calls;
    // Hand what is queued to the rasteriser's threads now and then, so that they draw it
    // while the rest of the pass is being set up (a software rasteriser starts drawing only
    // on a flush).
    if (stats.elements - flushed_at >= FLUSH_ELEMENTS) {
      glFlush();
      // Counting restarts here: with items of 20000 elements the flush comes after the second, at
      // 40000, and next after the fourth.
      flushed_at = stats.elements;
    }
  }
}

void GlBackend::draw(const RenderFrame& frame, RenderStats& stats) {
  // Counts draw() calls, not presented frames, so each target's draw sends its own camera and
  // lights to the programs. The first value is 1, which never equals the stamp 0 of a new program.
  ++_frame_number;
  const int w = std::max(frame.width, 1), h = std::max(frame.height, 1);
  std::unique_ptr<Target>& slot = _targets[frame.target];
  if (!slot) slot = std::make_unique<Target>();
  Target& t = *slot;
  // 0 and 1 mean no multisampling, 4 stays 4 and 16 becomes 8.
  const int samples = frame.msaa > 1 ? std::min(frame.msaa, 8) : 0;
  // The scene's depth buffer goes with whichever buffer the scene is drawn into: the HDR one, or
  // the multisampled one when there are samples. The output needs none.
  if (!t.hdr.ensure(w, h, GL_RGBA16F, samples == 0) || !t.output.ensure(w, h, GL_RGBA8, false) ||
      (samples > 0 && !t.scene_msaa.ensure(w, h, GL_RGBA16F, true, samples))) {
    _error = "offscreen targets incomplete";
    return;
  }
  // Clears and blits are cut by the scissor rectangle, and earlier drawing such as an overlay may
  // have left it on.
  glDisable(GL_SCISSOR_TEST);
  const Color& bg = frame.environment.clear_color;
  if (!frame.has_camera && !frame.transparent_background && bg.r <= 0.0f && bg.g <= 0.0f && bg.b <= 0.0f) {
    // Nothing but black (the screen under split views): bloom and tone mapping keep black
    // black, so the output is cleared at once.
    t.output.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    t.drawn = true;
    return;
  }
  // The texture array is bound to whichever unit is active, so unit 0 is chosen before the shadow
  // step and the bind that follows it.
  glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
  _shadows = &_shadow_set(frame.target, w, h);
  // Comes before the variant is put together, since it decides _shadow_splits.
  _draw_shadows(frame, *_shadows, stats);
  glBindTexture(GL_TEXTURE_2D_ARRAY, _shadows->maps.texture());
  {
    const Environment& env = frame.environment;
    _variant = (unsigned(_shadow_splits) << GlShaderSources::SPLITS_SHIFT) |
               (unsigned(_dir_count(frame)) << GlShaderSources::DIR_SHIFT);
    // Leaving out features the frame does not use gives shorter programs, at the price of one
    // build per combination met.
    if (_shadow_splits == 0) _variant |= GlShaderSources::NO_SHADOWS;
    if (!env.fog_enabled) _variant |= GlShaderSources::NO_FOG;
    if (env.background != Environment::Background::SKY || env.fog_aerial_perspective <= 0.0f)
      _variant |= GlShaderSources::NO_AERIAL;
  }

  const GlFramebuffer& scene = samples > 0 ? t.scene_msaa : t.hdr;
  scene.bind();
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  // glClear obeys the depth mask, which a sky or a transparent material may have left off.
  glDepthMask(GL_TRUE);
  if (frame.transparent_background) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    // The HDR buffer holds linear light, so the clear colour is converted as the other colours
    // are.
    const glm::vec3 clear = linear(frame.environment.clear_color);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (frame.has_camera) {
    // Passes before sky_after go under the sky and the rest over it, where blended surfaces need
    // the background already in place. The clamp covers a value past the end of the list.
    const std::size_t opaque = std::min<std::size_t>(frame.sky_after, frame.passes.size());
    _draw_depth_prepass(frame, stats);
    _draw_passes(frame, stats, 0, opaque);
    if (!frame.transparent_background) _draw_sky(frame);
    _draw_passes(frame, stats, opaque, frame.passes.size());
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Post-processing reads the single-sample buffer, so the samples must be merged first.
  if (samples > 0) t.scene_msaa.resolve_into(t.hdr);
  _post.run(t.hdr, t.output, frame.environment, _empty_vao, frame.transparent_background);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  t.drawn = true;
}

// Copies a finished target into a rectangle of the main output, scaling it if the sizes differ.
// Nothing happens for an unknown or undrawn target or an empty rectangle.
void GlBackend::composite(std::uint64_t target, int x, int y, int width, int height) {
  auto src = _targets.find(target);
  auto dst = _targets.find(0);
  if (src == _targets.end() || dst == _targets.end() || !src->second->drawn || width <= 0 || height <= 0) return;
  const GlFramebuffer& from = src->second->output;
  const GlFramebuffer& to = dst->second->output;
  // Pixel rectangles are given from the top left; GL counts rows from the bottom.
  const int y0 = to.height() - (y + height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer());
  // Equal sizes copy pixel for pixel; filtering is needed only when the picture is stretched.
  glBlitFramebuffer(0, 0, from.width(), from.height(), x, y0, x + width, y0 + height, GL_COLOR_BUFFER_BIT,
                    from.width() == width && from.height() == height ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Leaves the main output bound with a full viewport, so the caller draws on top of the tone-mapped
// picture. On false, width and height are untouched and nothing is bound.
bool GlBackend::begin_overlay(int& width, int& height) {
  auto main = _targets.find(0);
  if (main == _targets.end() || !main->second->drawn) return false;
  const GlFramebuffer& out = main->second->output;
  glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer());
  glViewport(0, 0, out.width(), out.height());
  width = out.width();
  height = out.height();
  return true;
}

void GlBackend::present() {
  // Counted even when nothing goes to a window, because _draw_shadows judges the age of its kept
  // maps by it.
  ++_presented;
  auto main = _targets.find(0);
  if (!_present || main == _targets.end() || !main->second->drawn) return;
  const GlFramebuffer& out = main->second->output;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, out.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Copied at the same size, without scaling. Swapping the window's buffers is left to the caller.
  glBlitFramebuffer(0, 0, out.width(), out.height(), 0, 0, out.width(), out.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::release_target(std::uint64_t target) {
  // The main output stays for the life of the backend: other targets are composited into it and
  // sized against it.
  if (target == 0) return;
  _targets.erase(target);
  _shadow_sets.erase(target);
}

bool GlBackend::read_pixels(Image& out, std::string* error) { return read_target_pixels(0, out, error); }

bool GlBackend::read_target_pixels(std::uint64_t target, Image& out, std::string* error) {
  auto it = _targets.find(target);
  if (it == _targets.end() || !it->second->drawn) {
    if (error) *error = "nothing drawn yet";
    return false;
  }
  const GlFramebuffer& output = it->second->output;
  const int w = output.width(), h = output.height();
  // Widening the first factor makes the whole product size_t, so large images do not overflow int.
  std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, output.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Waits until the GPU has finished the drawing queued for this target, so it is costly within a
  // running frame.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  out = Image(w, h);
  const std::size_t stride = std::size_t(w) * 4;
  // GL returns the bottom row first while the image starts at the top: with 3 rows, image row 0
  // comes from GL row 2.
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data().data() + std::size_t(y) * stride, rows.data() + std::size_t(h - 1 - y) * stride, stride);
  return true;
}

}  // namespace eng
