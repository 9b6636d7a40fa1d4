// The double-sided toon material of vertex-coloured meshes: both faces lit as seen, the
// albedo multiplied by the vertex colours while use_vertex_color is set.
@fragment
uniform vec4 albedo;
uniform float rim_amount;
uniform float gloss;
uniform bool use_vertex_color;
void main() {
  vec4 base = use_vertex_color ? albedo * v_color : albedo * vec4(1.0, 1.0, 1.0, v_color.a);
  vec3 lit = tez_light_toon(base.rgb, v_normal, rim_amount, gloss);
  frag_color = vec4(tez_fog(lit), base.a);
}
