// A material: a shader, the values of its named uniforms, and how its pass is drawn (order,
// depth, culling, blending). A material may name a next pass, drawn after it over the same
// geometry: the outline is one (an inverted hull on a front-culled pass).
//
// Materials are shared between meshes through std::shared_ptr; code that changes a material
// at run time takes its own copy with duplicate().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/shader.h"
#include "engine/render/shader_param.h"

namespace eng {

class Material {
 public:
  enum class Cull { BACK, FRONT, DISABLED };
  enum class Blend { OPAQUE, ALPHA, ADDITIVE };

  explicit Material(std::shared_ptr<Shader> shader);
  static std::shared_ptr<Material> make(std::shared_ptr<Shader> shader) {
    return std::make_shared<Material>(std::move(shader));
  }

  const std::shared_ptr<Shader>& shader() const { return _shader; }
  void set_shader(std::shared_ptr<Shader> shader) { _shader = std::move(shader); }

  // Uniform values by name; a name the shader does not declare is ignored when drawing.
  void set_param(const std::string& name, ShaderParam value);
  // nullptr when unset.
  const ShaderParam* param(const std::string& name) const;
  float param_float(const std::string& name, float fallback = 0.0f) const;
  Color param_color(const std::string& name, const Color& fallback = Color()) const;
  const std::vector<std::pair<std::string, ShaderParam>>& params() const { return _params; }

  // Lower priorities draw first within the opaque and within the transparent items.
  int render_priority = 0;
  bool depth_test = true;
  bool depth_write = true;
  Cull cull = Cull::BACK;
  // Alpha and additive blending draw after every opaque item, far to near, without depth writes.
  Blend blend = Blend::OPAQUE;
  // Drawn after this pass over the same geometry.
  std::shared_ptr<Material> next_pass;
  // Above 0: this pass is drawn only for items whose bounds come within this many metres of
  // the camera (an outline that would be thinner than a pixel further away).
  float max_distance = 0.0f;

  void set_double_sided(bool on) { cull = on ? Cull::DISABLED : Cull::BACK; }
  bool is_double_sided() const { return cull == Cull::DISABLED; }
  bool is_transparent() const { return blend != Blend::OPAQUE; }

  // A copy with its own uniform values; the next pass stays shared. The copy is unique:
  // made to be changed at run time, so the renderer never merges it into static batches.
  std::shared_ptr<Material> duplicate() const;
  bool is_unique() const { return _unique; }
  void set_unique(bool unique) { _unique = unique; }
  // Bumped by every set_param.
  std::uint64_t version() const { return _version; }

 private:
  std::shared_ptr<Shader> _shader;
  std::vector<std::pair<std::string, ShaderParam>> _params;
  std::uint64_t _version = 1;
  bool _unique = false;
};

}  // namespace eng
