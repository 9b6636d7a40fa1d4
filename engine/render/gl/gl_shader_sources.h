// The GLSL the GL backend wraps around material shaders (the shader contract's prelude with
// its shared light, shadow and fog code) and the backend's own passes: depth-only shadows,
// sky, bloom and the final composite.
#pragma once

#include <string>

namespace eng {

struct GlShaderSources {
  static std::string material_vertex(const std::string& code);
  static std::string material_fragment(const std::string& code);
  static const char* shadow_vertex();
  static const char* shadow_fragment();
  static std::string sky_vertex();
  static std::string sky_fragment();
  static const char* fullscreen_vertex();
  static const char* bloom_bright_fragment();
  static const char* bloom_down_fragment();
  static const char* bloom_up_fragment();
  static const char* composite_fragment();
};

}  // namespace eng
