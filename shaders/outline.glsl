// The outline pass drawn after a toon material: the mesh's hull pushed out along its smoothed
// normals and drawn front-culled, so only its rim shows around the object, in outline_color.
// outline_width is in metres within OUTLINE_NEAR metres of the eye; further away the push
// grows with the distance, so an outline keeps the thickness on screen it has at that range
// instead of thinning to nothing on far holds.
@vertex
uniform float outline_width;
const float OUTLINE_NEAR = 3.0;
void main() {
  vec3 world = (i_model * vec4(a_position, 1.0)).xyz;
  float eye = length(world - u_camera_position);
  tez_vertex(a_position, a_normal, outline_width * max(1.0, eye / OUTLINE_NEAR));
}
@fragment
uniform vec4 outline_color;
void main() { frag_color = vec4(tez_fog(outline_color.rgb), outline_color.a); }
