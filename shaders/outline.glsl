// The outline pass drawn after a toon material: the mesh's hull pushed out along its smoothed
// normals by outline_width metres and drawn front-culled, so only its rim shows around the
// object, in outline_color.
@vertex
uniform float outline_width;
void main() { tez_vertex(a_position, a_normal, outline_width); }
@fragment
uniform vec4 outline_color;
void main() { frag_color = vec4(tez_fog(outline_color.rgb), outline_color.a); }
