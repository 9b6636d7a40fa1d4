// Rim icicles on a built world. The summit's keep-out clears the snow drips off the top tier's
// faces, where the icicles hang; until the summit stands, a test takes those drips away and
// lets a second decoration pass hang the icicles.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/node3d.h"
#include "world/biome_decor.h"
#include "world/level_builder.h"

namespace tez::test {

inline std::unique_ptr<BiomeDecor> hang_rim_icicles(LevelBuilder& world) {
  eng::Node3D* decor = world._decor.get();
  std::vector<eng::Node*> drips;
  for (const auto& c : decor->children())
    if (c->name().starts_with("SnowDrip") && static_cast<eng::Node3D*>(c.get())->global_position().y > 150.0f)
      drips.push_back(c.get());
  for (eng::Node* d : drips) decor->remove_child(d);
  auto again = std::make_unique<BiomeDecor>(world);
  again->build();
  return again;
}

}  // namespace tez::test
