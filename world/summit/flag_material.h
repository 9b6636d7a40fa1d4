// The cloth of the summit flags: a material on the packaged waving-flag shader with its length,
// wind strength and two colours. Each flag gets its own material, since its wind changes every
// frame. When the shader cannot be loaded the flag is drawn plain in its field colour (the
// shader's loader says so once).
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace tez {

class FlagMaterial {
 public:
  FlagMaterial() = delete;

  static constexpr std::string_view SHADER = "shaders/flag";
  // The observatory's colours: a red field with a white stripe.
  static constexpr eng::Color DEFAULT_FIELD{0.84f, 0.2f, 0.17f, 1.0f};
  static constexpr eng::Color DEFAULT_STRIPE{0.98f, 0.97f, 0.94f, 1.0f};
  // The wind a new flag starts with.
  static constexpr float START_WIND = 0.5f;

  // A double-sided flag material with "length_m", "wind", "field" and "stripe" set.
  static std::shared_ptr<eng::Material> make(float length_m, const eng::Color& field = DEFAULT_FIELD,
                                             const eng::Color& stripe = DEFAULT_STRIPE);
  // The same on a given shader (the packaged one for make); none or another shader gives the
  // plain flag.
  static std::shared_ptr<eng::Material> make(std::shared_ptr<eng::Shader> shader, float length_m,
                                             const eng::Color& field, const eng::Color& stripe);
  // Whether the material draws the waving shader (false: the plain fallback).
  static bool is_waving(const eng::Material& material);
};

}  // namespace tez
