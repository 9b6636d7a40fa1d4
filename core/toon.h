// The few materials every mesh of the game is drawn with: the cel-shaded toon material with
// an optional outline pass, the double-sided vertex-coloured toon material, the unshaded glow
// and the transparent water. Requests with the same rounded parameters share one material
// object; code that changes a material at run time takes its own copy from `unique`.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/render/material.h"

namespace tez {

class Toon {
 public:
  Toon() = delete;

  // The colour of every outline pass.
  static constexpr eng::Color OUTLINE_COLOR{0.13f, 0.09f, 0.12f, 1.0f};
  // Packaged shader assets: uniforms "albedo", "rim_amount", "gloss", "emission_color",
  // "emission_energy" (toon); "outline_color", "outline_width" (outline: metres near the
  // eye, the same thickness on screen beyond 3 m);
  // "albedo", "rim_amount", "gloss", "use_vertex_color" (toon_double).
  static constexpr std::string_view TOON_SHADER = "shaders/toon";
  static constexpr std::string_view OUTLINE_SHADER = "shaders/outline";
  static constexpr std::string_view TOON_DOUBLE_SHADER = "shaders/toon_double";

  // The shared toon material, with an outline pass of that width when outline > 0.
  static std::shared_ptr<eng::Material> material(const eng::Color& color, float outline = 0.0f, float rim = 0.25f,
                                                 float gloss = 0.0f);
  // A material of its own, equal to what `material` gives for the same arguments (the
  // outline pass stays the shared one).
  static std::shared_ptr<eng::Material> unique(const eng::Color& color, float outline = 0.0f, float rim = 0.25f,
                                               float gloss = 0.0f);
  // The shared double-sided toon material that multiplies in the mesh's vertex colours.
  static std::shared_ptr<eng::Material> vertex_colored(const eng::Color& color, float rim = 0.2f, float gloss = 0.0f);
  // The shared unshaded emissive material.
  static std::shared_ptr<eng::Material> glow(const eng::Color& color, float energy = 2.0f);
  // The shared transparent toon water material (the colour's alpha gives the transparency).
  static std::shared_ptr<eng::Material> water(const eng::Color& color);
  // A packaged shader asset by name ("shaders/toon"), loaded once; when it is missing, the
  // engine's plain lit shader (or its outline shader for OUTLINE_SHADER), said once in the log.
  static std::shared_ptr<eng::Shader> shader(std::string_view name);

  // The colour as it enters a cache key: RGBA, each channel clamped to 0..1 and rounded to
  // 8 bits, in hexadecimal ("ff8000ff").
  static std::string color_key(const eng::Color& color);
  // Materials made so far (never trimmed).
  static std::size_t cache_size();

 private:
  static std::shared_ptr<eng::Material> _cached(const std::string& key);
  static void _store(const std::string& key, std::shared_ptr<eng::Material> material);
};

}  // namespace tez
