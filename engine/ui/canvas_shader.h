// A fragment shader for a rectangle of the interface (full-screen effects, vignettes): GLSL
// 3.30 code that defines `vec4 shade(vec2 uv)` (uv 0..1 across the rectangle, y down) and may
// read `u_time` (seconds) and `u_size` (the rectangle's size in pixels), plus float uniforms
// named in `floats` and declared by the drawer. The result is blended over what is under it
// and multiplied by the control's modulate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class CanvasShader {
 public:
  explicit CanvasShader(std::string code, std::vector<std::string> float_names = {})
      : _code(std::move(code)), _floats(std::move(float_names)) {}
  static std::shared_ptr<CanvasShader> make(std::string code, std::vector<std::string> float_names = {}) {
    return std::make_shared<CanvasShader>(std::move(code), std::move(float_names));
  }
  const std::string& code() const { return _code; }
  // The float uniforms' names, in the order a ShaderRect's values follow.
  const std::vector<std::string>& float_names() const { return _floats; }

 private:
  std::string _code;
  std::vector<std::string> _floats;
};

}  // namespace eng
