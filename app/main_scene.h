// The scene the game starts in.
#pragma once

namespace eng {
class SceneTree;
}

namespace tez {

// Builds the running scene under the tree's root and makes it current; the dedicated server
// leaves out the overlay.
void build_main_scene(eng::SceneTree& tree, bool with_hud = true);

}  // namespace tez
