// The cel-shaded material of every mesh in the world: light in two bands with a hard
// terminator, a rim on the edges turned away from the eye (rim_amount), a banded highlight
// (gloss), and an optional glow of its own (emission_color times emission_energy).
@fragment
uniform vec4 albedo;
uniform float rim_amount;
uniform float gloss;
uniform vec4 emission_color;
uniform float emission_energy;
void main() {
  vec4 base = albedo * v_color;
  vec3 lit = tez_light_toon(base.rgb, v_normal, rim_amount, gloss);
  lit += emission_color.rgb * max(emission_energy, 0.0);
  frag_color = vec4(tez_fog(lit), base.a);
}
