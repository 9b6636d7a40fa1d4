#include "main_scene.h"

#include "engine/audio/audio_server.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/practice_scene.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"

namespace tez {

void build_main_scene(eng::SceneTree& tree) {
  PracticeScene::install_services(tree);
  auto* main = tree.root()->make_child<eng::Node3D>("Main");
  tree.set_current_scene(main);
  const PracticeScene::Built built = PracticeScene::build(main);
  if (auto* audio = tree.service<eng::AudioServer>(); audio && built.player && built.player->camera_rig) {
    audio->set_listener_node(built.player->camera_rig->camera());
  }
}

}  // namespace tez
