// Merges a still prop's many small meshes into a few: every toon or glowing mesh under a root
// goes into one mesh per look (outline, rim, gloss, glow, shadow), its colour written into
// the vertices, so a whole building draws in a handful of calls wherever it stands and
// whatever lights reach it. The merged meshes replace the originals under the root; bodies,
// labels and everything else stay where they are.
#pragma once

#include <vector>

#include "engine/scene/node3d.h"

namespace tez {

class PropBaker {
 public:
  PropBaker() = delete;

  // Bakes the meshes under root, leaving out the subtrees in `keep` (the moving pieces). A rim
  // of 0 or more gives every toon piece that rim (one look for a building's big and small
  // parts). Returns how many merged meshes it made.
  static int bake(eng::Node3D* root, const std::vector<const eng::Node*>& keep = {}, float rim = -1.0f);
};

}  // namespace tez
