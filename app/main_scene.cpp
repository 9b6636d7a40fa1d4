#include "main_scene.h"

#include <glm/gtc/constants.hpp>

#include "engine/audio/audio_server.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace tez {

void build_main_scene(eng::SceneTree& tree) {
  auto* main = tree.root()->make_child<eng::Node3D>("Main");
  tree.set_current_scene(main);
  if (auto* renderer = tree.service<eng::Renderer>()) {
    renderer->environment().background = eng::Environment::Background::SKY;
  }
  auto* sun = main->make_child<eng::DirectionalLight3D>("Sun");
  sun->set_rotation(eng::Vector3(-0.9f, 0.6f, 0.0f));
  auto* camera = main->make_child<eng::Camera3D>("Camera");
  camera->set_position(eng::Vector3(0.0f, 1.7f, 6.0f));
  camera->make_current();
  if (auto* audio = tree.service<eng::AudioServer>()) audio->set_listener_node(camera);
}

}  // namespace tez
