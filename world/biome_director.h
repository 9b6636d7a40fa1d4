// The height-zone director ("BiomeDirector"): the climb passes through four height zones, each
// with its title and subtitle. The zone table and its bounds are read across the game (the
// overlay's altitude line, the climber's effects); the summit finale raises `cinematic` while
// its camera flies.
#pragma once

#include <array>
#include <string_view>

#include "engine/scene/node3d.h"

namespace tez {

class BiomeDirector : public eng::Node3D {
 public:
  struct Zone {
    std::string_view title;
    std::string_view subtitle;
  };
  // The zones from the ground up.
  static constexpr std::array<Zone, 4> ZONES = {{
      {"СОЛНЕЧНОЕ ПОДНОЖИЕ", "сосны, травы и тёплые скалы"},
      {"ШАХТЁРСКИЙ ПОЯС", "облака, штольни и паровые трубы"},
      {"СНЕЖНЫЕ СИНИЕ СКАЛЫ", "водопады, колёса и ветер"},
      {"ЛЕДЯНАЯ ВЕРШИНА", "порывы ветра, гигантские сосульки и обсерватория"},
  }};
  // Lower bounds (m) of zones 1 to 3, each a metre below the top of a main tier.
  static constexpr std::array<float, 3> ZONE_Y = {41.0f, 101.0f, 147.0f};

  // The zone of a height: how many bounds of ZONE_Y lie at or below it (no hysteresis).
  static int zone_at(float height);

  explicit BiomeDirector(std::string name = "BiomeDirector") : eng::Node3D(std::move(name)) {}

  // 0..1: how far a cinematic view is in control (the summit finale sets it).
  float cinematic = 0.0f;
};

}  // namespace tez
