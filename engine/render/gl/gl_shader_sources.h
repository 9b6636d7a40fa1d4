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
  // More fields of a variant: the shadowed light's splits (0 to 3; it is directional light
  // 0), the directional lights (0 to 4) and the point lights' bucket (see omni_bucket).
  static constexpr unsigned SPLITS_SHIFT = 3;
  static constexpr unsigned DIR_SHIFT = 5;
  static constexpr unsigned OMNI_SHIFT = 8;
  static constexpr unsigned VARIANT_BITS = 11;
  // Point lights come in buckets of 0, 1, 2, 4 or 8 (lights past an item's own are black):
  // the bucket that holds this many, and the lights of a bucket.
  static unsigned omni_bucket(int lights);
  static unsigned omni_bucket_lights(unsigned bucket);
  static std::string material_vertex(const std::string& code, unsigned variant = 0);
  static std::string material_fragment(const std::string& code, unsigned variant = 0);
  static const char* shadow_vertex();
  static const char* shadow_fragment();
  static std::string sky_vertex();
  static std::string sky_fragment();
  static const char* fullscreen_vertex();
  static std::string bloom_bright_fragment();
  static std::string bloom_down_fragment();
  static std::string bloom_up_fragment();
  static const char* composite_fragment();
};

}  // namespace eng
