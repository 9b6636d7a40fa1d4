/*
 * Builds the engine's own materials from GLSL texts held in the code. Each shader is compiled into
 * stages by Shader::from_source on first use and kept in a function-local static, so all materials
 * of a kind share one shader and its id. The factory functions make a new material per call, set
 * its uniforms and then the blend, depth and cull state that its shader relies on.
 */
#include "engine/render/standard_materials.h"

namespace eng {

namespace {

const char* LIT = R"(
@fragment
uniform vec4 albedo;
void main() {
  vec4 base = albedo * v_color;
  frag_color = vec4(tez_fog(tez_light(base.rgb, v_normal)), base.a);
}
)";

const char* UNSHADED = R"(
@fragment
uniform vec4 albedo;
void main() {
  vec4 base = albedo * v_color;
  frag_color = vec4(tez_fog(base.rgb), base.a);
}
)";

const char* GLOW = R"(
@fragment
uniform vec4 albedo;
uniform float emission_energy;
void main() {
  vec4 base = albedo * v_color;
  frag_color = vec4(tez_fog(base.rgb * (1.0 + emission_energy)), base.a);
}
)";

// Alpha rises by up to 0.2 towards grazing angles: with a base of 0.6 it is 0.6 seen head-on and
// 0.8 edge-on.
const char* WATER = R"(
@fragment
uniform vec4 albedo;
void main() {
  vec4 base = albedo * v_color;
  vec3 n = normalize(v_normal);
  vec3 to_eye = normalize(u_camera_position - v_world_position);
  vec3 lit = tez_light_toon(base.rgb, n, 0.1, 0.8);
  float facing = clamp(dot(n, to_eye), 0.0, 1.0);
  float alpha = mix(min(base.a + 0.2, 1.0), base.a, facing);
  frag_color = vec4(tez_fog(lit), alpha);
}
)";

const char* OUTLINE = R"(
@vertex
uniform float outline_width;
void main() { tez_vertex(a_position, a_normal, outline_width); }
@fragment
uniform vec4 outline_color;
void main() { frag_color = vec4(tez_fog(outline_color.rgb), outline_color.a); }
)";

std::shared_ptr<Shader> build(const char* name, const char* text, bool albedo_tints = false) {
  std::shared_ptr<Shader> s = Shader::from_source(name, text);  // the embedded texts all have a fragment part
  // With the flag on, StaticBatcher may set the albedo to white and bake its colour into the
  // vertices, so a shader that reads albedo other than multiplied into v_color would lose that
  // colour.
  s->set_albedo_tints_vertex_color(albedo_tints);
  return s;
}

}  // namespace

const std::shared_ptr<Shader>& StandardMaterials::lit_shader() {
  static const std::shared_ptr<Shader> s = build("engine/lit", LIT, true);
  return s;
}
const std::shared_ptr<Shader>& StandardMaterials::unshaded_shader() {
  static const std::shared_ptr<Shader> s = build("engine/unshaded", UNSHADED, true);
  return s;
}
const std::shared_ptr<Shader>& StandardMaterials::glow_shader() {
  static const std::shared_ptr<Shader> s = build("engine/glow", GLOW, true);
  return s;
}
const std::shared_ptr<Shader>& StandardMaterials::water_shader() {
  static const std::shared_ptr<Shader> s = build("engine/water", WATER);
  return s;
}
const std::shared_ptr<Shader>& StandardMaterials::outline_shader() {
  static const std::shared_ptr<Shader> s = build("engine/outline", OUTLINE);
  return s;
}

std::shared_ptr<Material> StandardMaterials::lit(const Color& albedo) {
  auto m = Material::make(lit_shader());
  m->set_param("albedo", albedo);
  return m;
}

std::shared_ptr<Material> StandardMaterials::unshaded(const Color& albedo) {
  auto m = Material::make(unshaded_shader());
  m->set_param("albedo", albedo);
  // Only this factory picks the blend from the alpha; lit() leaves it at the default whatever the
  // alpha.
  if (albedo.a < 1.0f) m->blend = Material::Blend::ALPHA;
  return m;
}

std::shared_ptr<Material> StandardMaterials::glow(const Color& color, float energy) {
  auto m = Material::make(glow_shader());
  m->set_param("albedo", color);
  m->set_param("emission_energy", energy);
  return m;
}

std::shared_ptr<Material> StandardMaterials::water(const Color& color) {
  auto m = Material::make(water_shader());
  m->set_param("albedo", color);
  m->blend = Material::Blend::ALPHA;
  // The surface must not hide what is drawn after it and lies behind it.
  m->depth_write = false;
  return m;
}

std::shared_ptr<Material> StandardMaterials::lines(bool see_through) {
  auto m = Material::make(unshaded_shader());
  // White leaves the vertex colours as they are.
  m->set_param("albedo", Color(1, 1, 1, 1));
  m->cull = Material::Cull::DISABLED;
  if (see_through) {
    // Without a depth test anything drawn later would cover the lines, so their place in the order
    // matters too.
    m->depth_test = false;
    m->depth_write = false;
    m->render_priority = 100;
  }
  return m;
}

std::shared_ptr<Material> StandardMaterials::outline(const Color& color, float width) {
  auto m = Material::make(outline_shader());
  m->set_param("outline_color", color);
  m->set_param("outline_width", width);
  // Leaves the far side of the pushed-out hull, which shows only around the silhouette; its front
  // faces would cover the mesh itself.
  m->cull = Material::Cull::FRONT;
  return m;
}

const std::shared_ptr<Material>& StandardMaterials::default_material() {
  // One shared object: a change to it reaches each mesh instance without a material, and
  // StaticBatcher draws its one-sided shadow and depth batches with it.
  static const std::shared_ptr<Material> m = lit(Color(1, 1, 1, 1));
  return m;
}

}  // namespace eng
