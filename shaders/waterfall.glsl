// A sheet of falling water: thin bright streaks of different lengths that run down the sheet,
// each column at its own speed and speeding up as it falls, over a see-through blue body that
// turns to white foam near the foot and fades out at the sides. The sheet is a quad with uv
// (0, 0) at its top left; its size in metres and a seed set the pattern.
@fragment
uniform float height_m;
uniform float width_m;
uniform float seed;

float water_hash(float n) { return fract(sin(n) * 43758.5453123); }

void main() {
  float w = max(width_m, 0.01);
  float h = max(height_m, 0.01);
  // Metres across the sheet and down from its top.
  vec2 m = vec2(v_uv.x * w, v_uv.y * h);
  // Columns about 5 cm wide, each with its own speed, phase and streak length.
  float col = floor(m.x / 0.05);
  float r1 = water_hash(col * 12.9898 + seed * 78.233);
  float r2 = water_hash(col * 39.3468 + seed * 11.135 + 1.7);
  float speed = 2.2 + 1.8 * r1;
  // The fall speeds up: a streak covers more of the sheet lower down.
  float along = m.y * (1.0 + 0.25 * m.y / h) - u_time * speed + r2 * 7.0;
  float period = 0.3 + 0.6 * r2;
  float s = fract(along / period);
  // A streak is a bright head with a fading tail.
  float streak = smoothstep(0.0, 0.12, s) * (1.0 - smoothstep(0.12, 0.55 + 0.3 * r1, s));
  // Within a column, a streak is thinner than the column.
  float x_in = fract(m.x / 0.05);
  streak *= 1.0 - smoothstep(0.25, 0.5, abs(x_in - 0.5));

  // Foam gathers over the last 25 % of the fall.
  float foam = smoothstep(0.75, 1.0, v_uv.y);
  vec3 body = vec3(0.42, 0.62, 0.82);
  vec3 white = vec3(0.93, 0.97, 1.0);
  vec3 color = mix(body, white, clamp(0.85 * streak + 0.7 * foam, 0.0, 1.0));
  // Lit softly: most of its brightness is its own, the rest follows the sky's light.
  vec3 lit = color * (vec3(0.6) + 0.5 * tez_ambient(vec3(0.0, 1.0, 0.0)));

  float edge = smoothstep(0.0, 0.12, v_uv.x) * smoothstep(0.0, 0.12, 1.0 - v_uv.x);
  float top = smoothstep(0.0, 0.04, v_uv.y);
  float alpha = (0.38 + 0.5 * streak + 0.35 * foam) * edge * top;
  frag_color = vec4(tez_fog(lit), clamp(alpha, 0.0, 0.95));
}
