// A rectangle shaded by a CanvasShader (a full-screen effect when anchored full rect), with
// float uniforms set by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas_shader.h"
#include "engine/ui/control.h"

namespace eng {

class ShaderRect : public Control {
 public:
  explicit ShaderRect(std::string name = "ShaderRect") : Control(std::move(name)) {
    mouse_filter = MouseFilter::IGNORE;
  }

  void set_shader(std::shared_ptr<const CanvasShader> shader);
  const std::shared_ptr<const CanvasShader>& shader() const { return _shader; }
  // False when the shader names no such uniform.
  bool set_float(const std::string& name, float value);
  float get_float(const std::string& name) const;

 protected:
  void _draw(Canvas& canvas) override;

 private:
  std::shared_ptr<const CanvasShader> _shader;
  std::vector<float> _values;
};

}  // namespace eng
