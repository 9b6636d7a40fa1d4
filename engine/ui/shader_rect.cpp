/*
 * Keeps one float per uniform name of the shader, at the same index as the name, and passes shader
 * and values to the canvas together.
 */
#include "engine/ui/shader_rect.h"

#include "engine/ui/canvas.h"

namespace eng {

void ShaderRect::set_shader(std::shared_ptr<const CanvasShader> shader) {
  _shader = std::move(shader);
  // Sized to the new shader's names and zeroed, so floats set earlier are lost and must be set
  // again after a shader change.
  _values.assign(_shader ? _shader->float_names().size() : 0, 0.0f);
}

bool ShaderRect::set_float(const std::string& name, float value) {
  if (!_shader) return false;
  const auto& names = _shader->float_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      _values[i] = value;
      return true;
    }
  return false;
}

float ShaderRect::get_float(const std::string& name) const {
  if (!_shader) return 0.0f;
  const auto& names = _shader->float_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return _values[i];
  return 0.0f;
}

void ShaderRect::_draw(Canvas& canvas) {
  if (_shader) canvas.draw_shader_rect(_shader, Rect2(Vector2(0.0f), size()), _values);
}

}  // namespace eng
