// A cloth flag that waves in the wind. The mesh is a flat plane in its own xz plane facing +y
// (x along the flag from the pole's edge to the free edge, uv.x 0 at the pole), hung upright
// by its node. The wave grows from nothing at the pole to its full height at the free edge;
// "wind" (0..1) makes it faster, taller and straighter (a calm flag droops), "length_m" is the
// flag's length in metres. The cloth shows its "field" colour with a "stripe" across the middle.
uniform float wind;
uniform float length_m;
@vertex
const float WAVELENGTH = 1.15;  // metres
void main() {
  float w = clamp(wind, 0.0, 1.0);
  float len = max(length_m, 0.1);
  float u = clamp(a_uv.x, 0.0, 1.0);
  float along = u * len;
  float k = 2.0 * TEZ_PI / WAVELENGTH;
  float speed = 3.5 + 9.0 * w;  // radians per second
  float phase = k * along + 0.9 * a_position.z - speed * u_time;
  // Height of the wave at this point: none at the pole, growing toward the free edge.
  float reach = pow(u, 1.3);
  float amp = (0.06 + 0.16 * w) * (len / 1.7);
  float y = amp * reach * sin(phase);
  // The slope of that surface along x and z gives its normal.
  float d_reach = u > 0.0 ? 1.3 * pow(u, 0.3) / len : 0.0;
  float dy_dx = amp * (d_reach * sin(phase) + reach * k * cos(phase));
  float dy_dz = amp * reach * 0.9 * cos(phase);
  // A calm flag sags: the cloth bends down round the hoist, more toward its free edge (+z runs
  // down the flag), so it reaches less far out.
  float bend = (1.0 - w) * 0.6 * u;
  vec3 p = vec3(-0.5 * len + along * cos(bend), y, a_position.z + along * sin(bend));
  vec3 n = normalize(vec3(-dy_dx, 1.0, -dy_dz));
  tez_vertex(p, n, 0.0);
}
@fragment
uniform vec4 field;
uniform vec4 stripe;
uniform float rim_amount;
void main() {
  float v = v_uv.y;
  float band = step(0.36, v) * step(v, 0.64);
  vec3 base = mix(field.rgb, stripe.rgb, band) * v_color.rgb;
  vec3 n = gl_FrontFacing ? v_normal : -v_normal;
  vec3 lit = tez_light_toon(base, n, rim_amount, 0.0);
  frag_color = vec4(tez_fog(lit), 1.0);
}
