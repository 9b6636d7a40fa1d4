/*
 * Holds the GLSL for signed-distance text and builds the 3D label shader from it. The vertex stage
 * places the glyph quads flat or turned to the camera; the fragment stage turns the atlas value
 * into a distance, then into cover, then into alpha. label_shader() joins the pieces with the
 * shared functions ahead of the fragment code that calls them.
 */
#include "engine/text/sdf_text_shader.h"

namespace eng {

namespace {

// aa is how much the distance changes over one screen pixel; its 1e-4 floor keeps the division
// defined where the distance is flat.
const char* FUNCTIONS = R"(
float tez_text_distance(sampler2D atlas, vec2 uv, float edge, float pixel_range) {
  return (texture(atlas, uv).r - edge) * pixel_range;
}
float tez_text_coverage(float distance, float grow, float softness) {
  float aa = max(length(vec2(dFdx(distance), dFdy(distance))), 1e-4);
  float ramp = max(softness, aa);
  return clamp((distance + grow) / ramp + 0.5, 0.0, 1.0);
}
)";

// Mode 2 drops the up part of the direction to the camera and falls back to the model's z axis
// when almost nothing is left, as with a camera straight above. fixed_size scales by view depth,
// which cancels the perspective shrink, and collapses labels behind the camera to a point.
const char* LABEL_VERTEX = R"(
@vertex
uniform int billboard;
uniform int fixed_size;
void main() {
  vec3 center = (i_model * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
  vec3 ax = i_model[0].xyz;
  vec3 ay = i_model[1].xyz;
  vec3 offset;
  vec3 normal;
  if (billboard == 1) {
    vec3 right = vec3(u_view[0][0], u_view[1][0], u_view[2][0]);
    vec3 up = vec3(u_view[0][1], u_view[1][1], u_view[2][1]);
    normal = vec3(u_view[0][2], u_view[1][2], u_view[2][2]);
    offset = right * (a_position.x * length(ax)) + up * (a_position.y * length(ay));
  } else if (billboard == 2) {
    vec3 up = normalize(ay);
    vec3 to_eye = u_camera_position - center;
    to_eye -= up * dot(to_eye, up);
    vec3 forward = dot(to_eye, to_eye) > 1e-8 ? normalize(to_eye) : normalize(i_model[2].xyz);
    vec3 right = cross(up, forward);
    normal = forward;
    offset = right * (a_position.x * length(ax)) + ay * a_position.y;
  } else {
    offset = mat3(i_model) * a_position;
    normal = normalize(mat3(i_model) * vec3(0.0, 0.0, 1.0));
  }
  if (fixed_size != 0) offset *= max(-(u_view * vec4(center, 1.0)).z, 0.0);
  vec4 world = vec4(center + offset, 1.0);
  v_world_position = world.xyz;
  v_local_position = a_position;
  v_normal = normal;
  v_color = vec4(tez_srgb_to_linear(a_color.rgb) * tez_srgb_to_linear(i_color.rgb), a_color.a * i_color.a);
  v_uv = a_uv;
  gl_Position = u_projection * (u_view * world);
}
)";

const char* LABEL_FRAGMENT = R"(
uniform sampler2D text_atlas;
uniform float sdf_edge;
uniform float sdf_range;
uniform vec4 text_color;
uniform float grow;
uniform int fog;
void main() {
  float d = tez_text_distance(text_atlas, v_uv, sdf_edge, sdf_range);
  float a = tez_text_coverage(d, grow, 0.0) * text_color.a * v_color.a;
  if (a <= 0.002) discard;
  vec3 rgb = text_color.rgb * v_color.rgb;
  frag_color = vec4(fog != 0 ? tez_fog(rgb) : rgb, a);
}
)";

}  // namespace

const char* SdfTextShader::glsl_functions() { return FUNCTIONS; }

// Built on the first call and shared by every later one.
const std::shared_ptr<Shader>& SdfTextShader::label_shader() {
  static const std::shared_ptr<Shader> shader =
      Shader::from_source("engine/text/label", std::string(LABEL_VERTEX) + "@fragment\n" + FUNCTIONS + LABEL_FRAGMENT);
  return shader;
}

}  // namespace eng
