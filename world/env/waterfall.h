// A sheet of falling water over a lip on the wall: a climber in it or just in front of it is
// pushed down and a little off the wall, and every hold inside is soaking wet. It draws the
// lip with its rocks, three sheets of falling water, foam at the foot and rising spray, and
// roars while a player is near.
//
// The waterfall's frame: the origin is the middle of the lip, +y up, +z out of the wall. The
// water falls from y = 0 to y = -height in the plane z = sheet_z.
#pragma once

#include <string_view>

#include "engine/core/color.h"
#include "world/env/env_zone.h"

namespace tez {

class Waterfall : public EnvZone {
 public:
  // The packaged shader of the sheets; uniforms "height_m", "width_m", "seed".
  static constexpr std::string_view SHADER = "shaders/waterfall";
  // Extra push (m/s²) along the waterfall's +z, out from the wall.
  static constexpr float PUSH_OUT = 0.6f;
  static constexpr eng::Color LIP_COLOR{0.12f, 0.13f, 0.17f, 1.0f};
  static constexpr eng::Color FOAM_COLOR{0.95f, 0.98f, 1.0f, 1.0f};

  explicit Waterfall(std::string name = "Waterfall");

  // --- configuration (set before entering the scene) ------------------------------------
  // Width of the falling sheet (m).
  float width = 1.0f;
  // Height of the fall (m).
  float height = 4.0f;
  // Downward push (m/s²).
  float push = 6.0f;
  // Distance of the main sheet from the wall (m).
  float sheet_z = 0.2f;
  eng::Color rock_color{0.4f, 0.36f, 0.36f, 1.0f};
  // Base seed of the sheets' streak pattern.
  float water_seed = 0.0f;

  // The whole fall and the space in front of it where a climber hangs: local x within
  // ±(width/2 + 0.1), y from -(height + 0.15) to 0.15, z from -0.25 to 1.35.
  bool contains(const eng::Vector3& world_point) const override;
  // Straight down by push, plus PUSH_OUT out from the wall.
  eng::Vector3 push_at(const eng::Vector3& world_point) const override;
  float wet_at(const eng::Vector3&) const override { return 1.0f; }

 protected:
  void _ready() override;

 private:
  void _build();
  void _sheet(const eng::Vector2& size, const eng::Transform3D& at, float s);
};

}  // namespace tez
