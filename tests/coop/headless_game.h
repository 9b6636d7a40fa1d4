// The whole game in a tree without window, GL or sound, as the dedicated server and the
// headless network players run it: input, the interface, silent audio and a headless main loop,
// then the scene without the overlay.
#pragma once

#include <memory>

#include "app/main_scene.h"
#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/platform/main_loop.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_service.h"

namespace tez {

// Builds the game into tree and returns its main loop (owned by the tree).
inline eng::MainLoop* build_headless_game(eng::SceneTree& tree) {
  tree.add_service(std::make_unique<eng::Input>(&tree));
  tree.add_service(std::make_unique<eng::UiService>(tree));
  eng::AudioServer::Options audio;
  audio.output = eng::AudioServer::Output::NONE;
  tree.add_service(std::make_unique<eng::AudioServer>(audio));
  eng::MainLoop::Options loop_options;
  loop_options.headless = true;
  auto* loop = tree.add_service(std::make_unique<eng::MainLoop>(tree, loop_options));
  build_main_scene(tree, false);
  return loop;
}

}  // namespace tez
