// The materials the engine ships, on shaders embedded in the engine: plain lit, unshaded,
// glowing (unshaded with emission), transparent water, vertex-coloured lines, and an outline
// pass (inverted hull pushed out along smoothed normals, width in metres). The game's own
// toon shaders live with the game's assets and follow the same contract (see shader.h).
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/render/material.h"

namespace eng {

class StandardMaterials {
 public:
  // The shaders (built once, shared). Uniforms: "albedo" (colour) on lit, unshaded, glow and
  // water; "emission_energy" on glow; "outline_color", "outline_width" on outline.
  static const std::shared_ptr<Shader>& lit_shader();
  static const std::shared_ptr<Shader>& unshaded_shader();
  static const std::shared_ptr<Shader>& glow_shader();
  static const std::shared_ptr<Shader>& water_shader();
  static const std::shared_ptr<Shader>& outline_shader();

  // Lambert-lit albedo times vertex and instance colour, with fog.
  static std::shared_ptr<Material> lit(const Color& albedo);
  // No lighting: albedo times vertex and instance colour (channels above 1 glow).
  static std::shared_ptr<Material> unshaded(const Color& albedo);
  // Unshaded with emission: albedo plus albedo times energy, so it reads above 1 and glows.
  static std::shared_ptr<Material> glow(const Color& color, float energy);
  // Alpha-blended, lit with a sharp highlight; the colour's alpha gives the transparency.
  static std::shared_ptr<Material> water(const Color& color);
  // Unshaded vertex-coloured lines; see_through draws over everything (debug drawing).
  static std::shared_ptr<Material> lines(bool see_through);
  // A pass to set as another material's next_pass: front-culled hull width metres out.
  static std::shared_ptr<Material> outline(const Color& color, float width);

  // What a mesh instance without a material draws with (lit white).
  static const std::shared_ptr<Material>& default_material();
};

}  // namespace eng
