/*
 * Assembles the renderer's GLSL as text; it makes no GL calls and keeps no state. A material
 * source is joined in a fixed order, the common block with its variant's defines, then shared
 * functions, then the caller's code, because GLSL needs names declared before use. The variant's
 * bits become defines that set loop counts and cut out shadow or fog code. The sky reuses the
 * material pieces, while the shadow, bloom and composite passes have short sources of their own.
 */
#include "engine/render/gl/gl_shader_sources.h"

#include <algorithm>

namespace eng {

namespace {

// The text must open with the #version line and a newline, since prelude() inserts its defines
// after the first newline. In tez_srgb_to_linear both curves are computed and step() picks one per
// channel; max() keeps pow() from a negative base.
const char* COMMON = R"(#version 330 core
#define TEZ_PI 3.14159265358979
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec3 u_camera_position;
uniform float u_time;
vec3 tez_srgb_to_linear(vec3 c) {
  return mix(c / 12.92, pow((max(c, vec3(0.0)) + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
)";

// i_model is a mat4 filling locations 6 to 9, so the linear colours start at 10. Dividing by the
// squared column lengths gives the inverse transpose without an inversion: at scale (2,1,1) the
// normal (1,1,0) becomes (0.25,1,0), then (0.5,1,0) before normalizing. This holds for rotation
// with scale, not for shear. push is added after the model transform, so it is in world units.
const char* VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_smooth_normal;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec2 a_uv;
layout(location = 5) in vec4 i_color;
layout(location = 6) in mat4 i_model;
// The two colours above, linearised when uploaded.
layout(location = 10) in vec4 a_linear_color;
layout(location = 11) in vec4 i_linear_color;
out vec3 v_world_position;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec3 v_local_position;
vec3 tez_world_normal(vec3 n) {
  mat3 m = mat3(i_model);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  return normalize(m * (n / max(s2, vec3(1e-12))));
}
void tez_vertex(vec3 local_position, vec3 local_normal, float push) {
  vec4 world = i_model * vec4(local_position, 1.0);
  if (push != 0.0) world.xyz += tez_world_normal(a_smooth_normal) * push;
  v_world_position = world.xyz;
  v_local_position = local_position;
  v_normal = tez_world_normal(local_normal);
  v_color = a_linear_color * i_linear_color;
  v_uv = a_uv;
  gl_Position = u_projection * (u_view * world);
}
)";

const char* DEFAULT_VERTEX_MAIN = R"(
void main() { tez_vertex(a_position, a_normal, 0.0); }
)";

// Sky colours: shared by the sky pass and by fog's aerial perspective.
const char* SKY_FUNCTIONS = R"(
uniform int u_sky_enabled;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform float u_sky_curve;
uniform vec3 u_ground_bottom;
uniform vec3 u_ground_horizon;
uniform float u_ground_curve;
uniform int u_sun_enabled;
uniform vec3 u_sun_direction;  // toward the sun
uniform vec3 u_sun_color;
uniform float u_sun_size;      // radians
uniform float u_sun_angle_max; // radians
uniform float u_sun_curve;
vec3 tez_sky_gradient(vec3 dir) {
  float elevation = asin(clamp(dir.y, -1.0, 1.0)) / (TEZ_PI * 0.5);
  if (elevation >= 0.0) {
    float k = clamp(1.0 - pow(1.0 - elevation, 1.0 / max(u_sky_curve, 1e-3)), 0.0, 1.0);
    return mix(u_sky_horizon, u_sky_top, k);
  }
  float k = clamp(1.0 - pow(1.0 + elevation, 1.0 / max(u_ground_curve, 1e-3)), 0.0, 1.0);
  return mix(u_ground_horizon, u_ground_bottom, k);
}
vec3 tez_sky_color(vec3 dir) {
  vec3 sky = tez_sky_gradient(dir);
  if (u_sun_enabled != 0 && dir.y > -0.05) {
    float angle = acos(clamp(dot(dir, u_sun_direction), -1.0, 1.0));
    if (angle < u_sun_size) {
      sky = u_sun_color;
    } else if (angle < u_sun_angle_max) {
      float c = (angle - u_sun_size) / max(u_sun_angle_max - u_sun_size, 1e-4);
      sky = mix(u_sun_color, sky, clamp(1.0 - pow(1.0 - c, 1.0 / max(u_sun_curve, 1e-3)), 0.0, 1.0));
    }
  }
  return sky;
}
)";

// Depth along the camera's forward axis picks the split. With split ends 8, 30 and 100 and a blend
// of 0.15, the band in split 1 starts at 30 - 22 * 0.15 = 26.7; at depth 28.35 t is 0.5, so 8 of
// the 16 pattern thresholds pass and half the pixels read split 2. A point light's window falls to
// zero at its range: at distance 2 with range 4 it is 0.5625, and the falloff halves that. No
// main() is defined here; the text appended after it must supply one.
const char* FRAGMENT = R"(
in vec3 v_world_position;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_local_position;
layout(location = 0) out vec4 frag_color;

uniform vec3 u_camera_forward;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
// Light counts are the variant's (TEZ_DIR_COUNT, TEZ_OMNI_COUNT): loops over them unroll
// and read their uniforms directly. The shadowed light, if any, is directional light 0, its
// TEZ_SHADOW_SPLITS splits in the layers of u_shadow_map.
uniform vec3 u_dir_direction[4];
uniform vec3 u_dir_color[4];
uniform sampler2DArrayShadow u_shadow_map;
uniform mat4 u_shadow_matrix[3];
uniform float u_shadow_split[3];
uniform float u_shadow_texel[3];
uniform float u_shadow_extent[3];
uniform float u_shadow_blend;
uniform vec3 u_omni_position[8];
uniform vec3 u_omni_color[8];
uniform float u_omni_range[8];
uniform int u_fog_enabled;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform float u_fog_aerial;

vec3 tez_ambient(vec3 n) { return mix(u_ambient_ground, u_ambient_sky, clamp(n.y * 0.5 + 0.5, 0.0, 1.0)); }
int tez_directional_count() { return TEZ_DIR_COUNT; }
vec3 tez_directional_dir(int i) { return u_dir_direction[i]; }
vec3 tez_directional_color(int i) { return u_dir_color[i]; }

#ifndef TEZ_NO_SHADOWS
// Split c's value of a per-split uniform, picked without indexing by a per-pixel value (the
// software rasteriser gathers such reads lane by lane).
#define TEZ_PICK(a, c) ((c) == 0 ? a[0] : (TEZ_SHADOW_SPLITS > 2 && (c) == 2) ? a[min(2, TEZ_SHADOW_SPLITS - 1)] : a[min(1, TEZ_SHADOW_SPLITS - 1)])
float tez_shadow_split(int c, vec3 n) {
  vec3 p = v_world_position + n * (TEZ_PICK(u_shadow_texel, c) * 1.5);
  vec4 q = TEZ_PICK(u_shadow_matrix, c) * vec4(p, 1.0);
  vec3 s = q.xyz * 0.5 + 0.5;
  float extent = TEZ_PICK(u_shadow_extent, c);  // the split's square, from the layer's corner
  if (s.x < 0.0 || s.y < 0.0 || s.x > extent || s.y > extent || s.z > 1.0) return 1.0;
  // One comparing tap, filtered: the four texels around it blended (2x2 percentage closer).
  return texture(u_shadow_map, vec4(s.xy, float(c), s.z));
}
#endif

// The software rasteriser runs both sides of every branch (masked) whatever the uniforms
// say, so the variants leave out at compile time what a frame does not use, and the split
// is chosen before the one lookup rather than looked up in a loop.
float tez_shadow(int light, vec3 normal) {
#ifdef TEZ_NO_SHADOWS
  return 1.0;
#else
  if (light != 0) return 1.0;
  vec3 n = normalize(normal);
  // Shadow acne guard: push along the side of the surface that faces the light.
  if (dot(n, u_dir_direction[0]) > 0.0) n = -n;
  float depth = dot(v_world_position - u_camera_position, u_camera_forward);
  const int last = TEZ_SHADOW_SPLITS - 1;
  if (depth >= u_shadow_split[last]) return 1.0;
  int c = 0;
  for (int k = 0; k < last; ++k) c += depth >= u_shadow_split[k] ? 1 : 0;
  float start = c > 0 ? TEZ_PICK(u_shadow_split, c - 1) : 0.0;
  float end = TEZ_PICK(u_shadow_split, c);
  // In the band faded into the next split, a share of the pixels (growing across the band,
  // in a 4x4 ordered pattern) reads that split instead.
  float fade_from = end - (end - start) * u_shadow_blend;
  if (c < last && depth > fade_from) {
    float t = (depth - fade_from) / max(end - fade_from, 1e-4);
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    int x = q.x ^ q.y;
    int bayer = ((x & 1) << 3) | ((q.y & 1) << 2) | (x & 2) | (q.y >> 1);
    if (t > (float(bayer) + 0.5) / 16.0) c += 1;
  }
  return tez_shadow_split(c, n);
#endif
}

int tez_omni_count() { return TEZ_OMNI_COUNT; }
// The colour a point light brings here, and the unit direction toward it.
vec3 tez_omni_light(int i, vec3 n, out vec3 dir) {
  vec3 d = u_omni_position[i] - v_world_position;
  float dist = length(d);
  dir = d / max(dist, 1e-4);
  float x = clamp(dist / max(u_omni_range[i], 1e-4), 0.0, 1.0);
  float window = (1.0 - x * x) * (1.0 - x * x);
  return u_omni_color[i] * window / (1.0 + dist * dist * 0.25);
}

vec3 tez_facing_normal(vec3 normal) {
  vec3 n = normalize(normal);
  return gl_FrontFacing ? n : -n;
}

vec3 tez_light(vec3 albedo, vec3 normal) {
  vec3 n = tez_facing_normal(normal);
  vec3 total = tez_ambient(n);
  for (int i = 0; i < TEZ_DIR_COUNT; ++i) {
    float d = max(dot(n, -u_dir_direction[i]), 0.0);
    if (d > 0.0) total += u_dir_color[i] * d * tez_shadow(i, n);
  }
  for (int i = 0; i < TEZ_OMNI_COUNT; ++i) {
    vec3 l;
    vec3 c = tez_omni_light(i, n, l);
    total += c * max(dot(n, l), 0.0);
  }
  return albedo * total;
}

vec3 tez_light_toon(vec3 albedo, vec3 normal, float rim, float gloss) {
  vec3 n = tez_facing_normal(normal);
  vec3 to_eye = normalize(u_camera_position - v_world_position);
  vec3 total = tez_ambient(n);
  vec3 highlight = vec3(0.0);
  for (int i = 0; i < TEZ_DIR_COUNT; ++i) {
    float d = dot(n, -u_dir_direction[i]);
    float band = smoothstep(0.0, 0.06, d) * tez_shadow(i, n);
    total += u_dir_color[i] * mix(0.0, 1.0, band);
    if (gloss > 0.0) {
      vec3 h = normalize(to_eye - u_dir_direction[i]);
      float s = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss));
      highlight += u_dir_color[i] * smoothstep(0.45, 0.55, s) * gloss * band;
    }
  }
  for (int i = 0; i < TEZ_OMNI_COUNT; ++i) {
    vec3 l;
    vec3 c = tez_omni_light(i, n, l);
    total += c * smoothstep(0.0, 0.1, dot(n, l));
  }
  float rim_term = rim * smoothstep(0.6, 0.75, 1.0 - max(dot(n, to_eye), 0.0));
  return albedo * total + highlight + albedo * rim_term;
}

vec3 tez_fog(vec3 color) {
#ifdef TEZ_NO_FOG
  return color;
#else
  if (u_fog_enabled == 0) return color;
  vec3 to = v_world_position - u_camera_position;
  float dist = length(to);
  float amount = 1.0 - exp(-u_fog_density * dist);
  vec3 fog = u_fog_color;
#ifndef TEZ_NO_AERIAL
  if (u_sky_enabled != 0 && u_fog_aerial > 0.0) fog = mix(fog, tez_sky_gradient(to / max(dist, 1e-4)), u_fog_aerial);
#endif
  return mix(color, fog, amount);
#endif
}
)";

// Vertex ids 0, 1 and 2 give corners (-1,-1), (3,-1) and (-1,3): one triangle covering the screen,
// with uv running 0 to 1 over the visible part. It reads no attributes; the draw must be three
// vertices starting at 0.
const char* FULLSCREEN_VERTEX = R"(#version 330 core
out vec2 v_screen_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_screen_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// What the bloom passes share: the level they read (u_source, its texel size) at the
// fullscreen triangle's uv, and its four taps o away along the diagonals, summed.
const char* BLOOM_PRELUDE = R"(#version 330 core
in vec2 v_screen_uv;
uniform sampler2D u_source;
uniform vec2 u_source_texel;
out vec4 frag_color;
vec3 diagonal_taps(vec2 o) {
  return texture(u_source, v_screen_uv + vec2(-o.x, -o.y)).rgb + texture(u_source, v_screen_uv + vec2(o.x, -o.y)).rgb +
         texture(u_source, v_screen_uv + vec2(-o.x, o.y)).rgb + texture(u_source, v_screen_uv + vec2(o.x, o.y)).rgb;
})";

}  // namespace

// Picks the smallest bucket that holds the lights: 3 lights give bucket 3 (4 lights), 5 give
// bucket 4 (8 lights). Zero or less gives bucket 0. Counts above 8 stop at bucket 4, which covers
// only 8 of them.
unsigned GlShaderSources::omni_bucket(int lights) {
  unsigned b = 0;
  while (b < 4 && int(omni_bucket_lights(b)) < lights) ++b;
  return b;
}

unsigned GlShaderSources::omni_bucket_lights(unsigned bucket) {
  static const unsigned LIGHTS[5] = {0, 1, 2, 4, 8};
  // A three-bit variant field can hold 5 to 7; those read as the last bucket, within the 8-element
  // u_omni_ arrays.
  return LIGHTS[bucket < 5 ? bucket : 4];
}

namespace {
// The prelude with the variant's defines after its version line.
std::string prelude(unsigned variant) {
  std::string s = COMMON;
  // GLSL allows only comments and white space ahead of #version, so the defines go in at the start
  // of the second line.
  const std::size_t line = s.find('\n') + 1;
  std::string defines;
  // Bits 0 to 2 are flags, 3 and 4 the splits, 5 to 7 the directional lights, 8 to 10 the bucket.
  // For example 824 = 3 << 3 | 1 << 5 | 3 << 8 means 3 splits, 1 directional light and 4 point
  // lights.
  const unsigned splits = (variant >> GlShaderSources::SPLITS_SHIFT) & 3u;
  // Zero splits must also turn shadows off, or TEZ_SHADOW_SPLITS - 1 would index the split arrays
  // at -1.
  if ((variant & GlShaderSources::NO_SHADOWS) || splits == 0) defines += "#define TEZ_NO_SHADOWS\n";
  else defines += "#define TEZ_SHADOW_SPLITS " + std::to_string(splits) + "\n";
  // The field can hold up to 7, but u_dir_direction and u_dir_color have 4 elements.
  defines += "#define TEZ_DIR_COUNT " + std::to_string(std::min((variant >> GlShaderSources::DIR_SHIFT) & 7u, 4u)) + "\n";
  defines += "#define TEZ_OMNI_COUNT " + std::to_string(GlShaderSources::omni_bucket_lights((variant >> GlShaderSources::OMNI_SHIFT) & 7u)) + "\n";
  if (variant & GlShaderSources::NO_FOG) defines += "#define TEZ_NO_FOG\n";
  // Read only inside the fog code, so it changes nothing when NO_FOG is also set.
  if (variant & GlShaderSources::NO_AERIAL) defines += "#define TEZ_NO_AERIAL\n";
  s.insert(line, defines);
  return s;
}
}  // namespace

// The caller's code comes last so that its main() can call tez_vertex, which sets gl_Position and
// the v_ outputs. Code that is not empty must define main() itself, as the default is then left
// out.
std::string GlShaderSources::material_vertex(const std::string& code, unsigned variant) {
  return prelude(variant) + VERTEX + (code.empty() ? std::string(DEFAULT_VERTEX_MAIN) : code);
}

// SKY_FUNCTIONS has to precede FRAGMENT because tez_fog calls tez_sky_gradient. There is no
// default main() for this stage, so the code must define one and write frag_color.
std::string GlShaderSources::material_fragment(const std::string& code, unsigned variant) {
  return prelude(variant) + SKY_FUNCTIONS + FRAGMENT + code;
}

// The position and instance matrix keep the attribute locations they have in VERTEX, so one vertex
// layout serves both.
const char* GlShaderSources::shadow_vertex() {
  return R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 6) in mat4 i_model;
uniform mat4 u_light_view_projection;
void main() { gl_Position = u_light_view_projection * (i_model * vec4(a_position, 1.0)); }
)";
}

// The body is empty because rasterization supplies the depth value, the only output needed.
const char* GlShaderSources::shadow_fragment() {
  return R"(#version 330 core
void main() {}
)";
}

// With z equal to w the triangle lands at depth 1.0, so over a buffer cleared to 1.0 the depth
// test has to accept equal values. Corners are unprojected from the far plane, and the fragment
// stage turns the interpolated point into a view direction. The outputs match the inputs FRAGMENT
// declares, since sky_fragment() includes that block.
std::string GlShaderSources::sky_vertex() {
  return std::string(R"(#version 330 core
uniform mat4 u_inverse_view_projection;
out vec3 v_world_position;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec3 v_local_position;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far_point = u_inverse_view_projection * vec4(p, 1.0, 1.0);
  v_world_position = far_point.xyz / far_point.w;
  v_normal = vec3(0.0, 1.0, 0.0);
  v_color = vec4(1.0);
  v_uv = p * 0.5 + 0.5;
  v_local_position = vec3(p, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)");
}

// The variant's light counts are zero, so the lighting loops are empty; FRAGMENT is needed for its
// inputs, output and fog uniforms. Fog ignores distance here: u_fog_sky_affect alone sets its
// share, 0 for none and 1 for full.
std::string GlShaderSources::sky_fragment() {
  return prelude(GlShaderSources::NO_SHADOWS) + SKY_FUNCTIONS + FRAGMENT + R"(
uniform vec3 u_background;  // clear colour when the sky is off
uniform float u_fog_sky_affect;
void main() {
  vec3 dir = normalize(v_world_position - u_camera_position);
  vec3 color = u_sky_enabled != 0 ? tez_sky_color(dir) : u_background;
  if (u_fog_enabled != 0) {
    vec3 fog = u_fog_color;
    if (u_sky_enabled != 0) fog = mix(fog, tez_sky_gradient(dir), u_fog_aerial);
    color = mix(color, fog, u_fog_sky_affect);
  }
  frag_color = vec4(color, 1.0);
}
)";
}

const char* GlShaderSources::fullscreen_vertex() { return FULLSCREEN_VERTEX; }

// The threshold applies to each tap before averaging, so small highlights survive: with threshold
// 1 and u_bloom 0, taps of 5, 0, 0 and 0 give 4 / 4 = 1, where their mean of 1.25 would leave
// 0.25. u_bloom also passes a share of colour below the threshold.
std::string GlShaderSources::bloom_bright_fragment() {
  return std::string(BLOOM_PRELUDE) + R"(
uniform float u_threshold;
uniform float u_bloom;
vec3 bright(vec2 uv) {
  vec3 c = texture(u_source, uv).rgb;
  return max(c - vec3(u_threshold), vec3(0.0)) + c * u_bloom;
}
void main() {
  // A quarter-size pixel over the scene's 4x4: four bilinear taps, each the mean of 2x2.
  vec2 o = u_source_texel;
  vec3 c = bright(v_screen_uv + vec2(-o.x, -o.y)) + bright(v_screen_uv + vec2(o.x, -o.y)) +
           bright(v_screen_uv + vec2(-o.x, o.y)) + bright(v_screen_uv + vec2(o.x, o.y));
  frag_color = vec4(c * 0.25, 1.0);
}
)";
}

// Each tap weighs a quarter, so an evenly lit level keeps its brightness on the way down.
std::string GlShaderSources::bloom_down_fragment() {
  return std::string(BLOOM_PRELUDE) + R"(
void main() {
  // Four bilinear taps: a 4x4 box of the finer level, softened.
  frag_color = vec4(diagonal_taps(u_source_texel) * 0.25, 1.0);
}
)";
}

// The weights are 4 for the centre, 2 for each side and 1 for each corner, 16 in all, hence the
// division. The finer level is not read here, so adding to it depends on additive blending during
// the draw.
std::string GlShaderSources::bloom_up_fragment() {
  return std::string(BLOOM_PRELUDE) + R"(
void main() {
  // A tent of nine taps over the coarser level, added onto the finer one.
  vec2 o = u_source_texel;
  vec3 c = texture(u_source, v_screen_uv).rgb * 4.0;
  c += (texture(u_source, v_screen_uv + vec2(-o.x, 0.0)).rgb + texture(u_source, v_screen_uv + vec2(o.x, 0.0)).rgb +
        texture(u_source, v_screen_uv + vec2(0.0, -o.y)).rgb + texture(u_source, v_screen_uv + vec2(0.0, o.y)).rgb) * 2.0;
  c += diagonal_taps(o);
  frag_color = vec4(c / 16.0, 1.0);
}
)";
}

// The order matters: colour is un-premultiplied, glow and exposure are applied in linear light,
// then come the tone curve, saturation and last the sRGB encoding. Pixels with zero alpha become
// black before glow, avoiding a division by zero. Dividing by the curve at the white level, at
// least 1, maps that level to 1. The result is already encoded and, when transparent, carries
// straight alpha, so the target must not encode it again.
const char* GlShaderSources::composite_fragment() {
  return R"(#version 330 core
in vec2 v_screen_uv;
uniform sampler2D u_hdr;
uniform sampler2D u_glow;
uniform int u_glow_enabled;
uniform float u_glow_intensity;
uniform float u_exposure;
uniform int u_tonemap;   // 0 linear, 1 filmic
uniform float u_white;
uniform int u_adjust;
uniform float u_saturation;
uniform int u_transparent;
out vec4 frag_color;
vec3 filmic_curve(vec3 x) {
  const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
vec3 linear_to_srgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
  vec4 scene = texture(u_hdr, v_screen_uv);
  vec3 c = scene.rgb;
  float alpha = 1.0;
  if (u_transparent != 0) {
    // Edges resolved against a clear background carry premultiplied colour.
    alpha = clamp(scene.a, 0.0, 1.0);
    c = alpha > 0.0 ? c / alpha : vec3(0.0);
  }
  if (u_glow_enabled != 0) c += texture(u_glow, v_screen_uv).rgb * u_glow_intensity;
  c *= u_exposure;
  if (u_tonemap == 1) {
    const float bias = 2.0;
    float white = max(u_white, 1.0);
    c = filmic_curve(max(c, vec3(0.0)) * bias) / filmic_curve(vec3(white * bias));
  }
  if (u_adjust != 0) {
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, u_saturation);
  }
  frag_color = vec4(linear_to_srgb(c), alpha);
}
)";
}

}  // namespace eng
