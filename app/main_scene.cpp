#include "main_scene.h"

#include "core/juice.h"
#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/game_flow.h"
#include "player/climber.h"
#include "player/input/default_bindings.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "player/player_scene.h"
#include "ui/game_hud.h"
#include "world/level_builder.h"

namespace tez {

void build_main_scene(eng::SceneTree& tree, bool with_hud) {
  if (!tree.service<eng::PhysicsWorld>()) tree.add_service(std::make_unique<eng::PhysicsWorld>());
  if (auto* input = tree.service<eng::Input>(); input && input->map().actions().empty())
    input->set_map(default_bindings());

  // The scene is put together outside the tree and made the running scene before it enters.
  // Every node enters before any is ready, so the game flow sees a real run and loads the save
  // before the world is built, and whatever the world builds already shows it.
  auto main = std::make_unique<eng::Node3D>("Main");
  main->make_child<LevelBuilder>("World");
  std::unique_ptr<PlayerRoot> player = PlayerScene::instantiate("Player");
  Climber* climber = player->get_node_as<Climber>("Climber");
  climber->set_position(GameFlow::BASE_SPAWN);
  climber->facing_yaw = 0.0f;
  PlayerRoot* added = main->add_child(std::move(player));
  if (with_hud) main->make_child<GameHUD>("HUD");
  main->make_child<Juice>("Juice");
  main->make_child<GameFlow>("Game");
  tree.set_current_scene(main.get());
  tree.root()->add_child(std::move(main));
  if (auto* audio = tree.service<eng::AudioServer>(); audio && added->camera_rig)
    audio->set_listener_node(added->camera_rig->camera());
}

}  // namespace tez
