// The GLSL the GL backend wraps around material shaders (the shader contract's prelude with
// its shared light, shadow and fog code) and the backend's own passes: depth-only shadows,
// sky, bloom and the final composite.
#pragma once

#include <string>

namespace eng {

struct GlShaderSources {
  // Variants of the material prelude: what a frame leaves out is compiled out (bits).
  enum Variant : unsigned {
    NO_SHADOWS = 1,  // tez_shadow is 1
    NO_FOG = 2,      // tez_fog returns its colour
    NO_AERIAL = 4,   // fog without the sky's colours
  };
  static std::string material_vertex(const std::string& code, unsigned variant = 0);
  static std::string material_fragment(const std::string& code, unsigned variant = 0);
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
