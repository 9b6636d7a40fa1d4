// A shader program's source, written against the engine's shader contract. One text holds
// both stages, each after its marker line:
//
//   @vertex      (optional; without it every vertex goes through tez_vertex unchanged)
//   uniform float outline_width;
//   void main() { tez_vertex(a_position, a_normal, outline_width); }
//   @fragment
//   uniform vec4 albedo;
//   void main() { frag_color = vec4(tez_fog(tez_light(albedo.rgb * v_color.rgb, v_normal)), albedo.a); }
//
// Lines before the first marker go into both stages. `#include "file"` pulls in another
// file (resolved by the loader, relative to the including file).
//
// The vertex stage sees attributes a_position, a_normal, a_smooth_normal (averaged over
// coincident vertices), a_color, a_uv, the instance's i_model (mat4) and i_color, and
// tez_vertex(local position, local normal, push metres) which fills the varyings and
// gl_Position, pushing the vertex out along its world smoothed normal by that many metres.
// The fragment stage sees v_world_position, v_normal, v_color (vertex colour times instance
// colour, linear), v_uv, v_local_position, writes frag_color (linear HDR: channels above 1
// glow), and calls the shared code:
//   tez_light(albedo, normal)       ambient + every directional light (the sun's shadow) +
//                                   the object's point lights, Lambert
//   tez_light_toon(albedo, normal, rim, gloss)   the same in bands with rim and highlight
//   tez_ambient(), tez_directional_count(), tez_directional_dir(i), tez_directional_color(i),
//   tez_shadow(i, normal)           1 lit .. 0 shadowed, for directional light i
//   tez_omni_count(), tez_omni_light(i, normal, out dir)  a point light's colour at this point
//   tez_fog(color)                  exponential fog with aerial perspective
//   tez_srgb_to_linear(rgb)
// Both stages see u_time (seconds), u_camera_position, u_view, u_projection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class Shader {
 public:
  // Splits text into stages. The text must have a @fragment section.
  static std::shared_ptr<Shader> from_source(std::string name, const std::string& text, std::string* error = nullptr);

  const std::string& name() const { return _name; }
  // Stage code after the engine prelude (empty vertex: the default one).
  const std::string& vertex_code() const { return _vertex; }
  const std::string& fragment_code() const { return _fragment; }
  // Whether the fragment stage lights with point lights (calls the engine's lighting).
  bool uses_point_lights() const { return _point_lights; }
  // Unique for the run: backends key their compiled programs by it.
  std::uint64_t id() const { return _id; }

  // Set when the fragment stage only ever uses its "albedo" colour multiplied into v_color:
  // static batches may then bake each member's albedo into its vertex colours and merge
  // materials that differ in nothing else.
  void set_albedo_tints_vertex_color(bool on) { _albedo_tints = on; }
  bool albedo_tints_vertex_color() const { return _albedo_tints; }

 private:
  Shader() = default;
  std::string _name;
  std::string _vertex;
  std::string _fragment;
  std::uint64_t _id = 0;
  bool _albedo_tints = false;
  bool _point_lights = false;
};

}  // namespace eng
