// The scene the game starts in.
#pragma once

namespace eng {
class SceneTree;
}

namespace tez {

// Builds the running scene under the tree's root and makes it current.
void build_main_scene(eng::SceneTree& tree);

}  // namespace tez
