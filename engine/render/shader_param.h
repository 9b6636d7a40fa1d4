// A value of a named shader uniform set on a material: float, int, bool, 2-, 3- and 4-vectors,
// a colour (authored in sRGB, converted to linear on upload) or a texture.
#pragma once

#include <memory>
#include <variant>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/render/texture.h"

namespace eng {

using ShaderParam = std::variant<float, int, bool, Vector2, Vector3, glm::vec4, Color, std::shared_ptr<Texture>>;

}  // namespace eng
