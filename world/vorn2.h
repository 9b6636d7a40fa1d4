// The second mountain, the needle "ТЕЗ-1 «Игла»" beyond the main summit, reached by a two-leg
// zip crossing from the station on the main summit. Its statics are read across the game: the
// overlay names the peak and its height near it, the level builder picks its axis for points
// near it, the finale and the summit plaque use its title and height.
#pragma once

#include <string_view>

#include "engine/core/transform3d.h"

namespace tez {

class Vorn2 {
 public:
  // The mountain's axis at ground level.
  static constexpr eng::Vector3 CENTER{49.3f, 0.0f, -154.7f};
  // The peak's name; written upper-cased on signs.
  static constexpr std::string_view TITLE = "ТЕЗ-1 «Игла»";
  // Summit height in metres (the sum of its tier heights).
  static constexpr float HEIGHT = 204.0f;
  // Title of the checkpoint at the zip station on the main summit.
  static constexpr std::string_view STATION_TITLE = "Канатная станция у вершины";
  // Horizontal distance from CENTER below which a point counts as near: tier 0's radius + 6 m.
  static constexpr float NEAR_RADIUS = 42.0f;

  // The point lies horizontally within NEAR_RADIUS of the axis.
  static bool is_near(const eng::Vector3& point);
};

}  // namespace tez
